#pragma once

// The catalogue host's preset choice: one preset for the photos it handed
// over together (or for the session of its batch worker). "Process" is
// enabled only while a preset row is current.

#include <utilsWidgets/widgets/baseDialog.h>

class CTreeComboBox;
class QPushButton;

class CPluginBatchDlg : public QOV_ztnv7::CBaseDialog
{
    Q_OBJECT
public:
    CPluginBatchDlg();

    // The id of the current row; empty for a group row or none.
    QString selectedPresetId() const;
    CTreeComboBox* presetCombo() const { return m_comboBox; }
    QPushButton* processButton() const { return m_processButton; }

private:
    void onCurrentIndexChanged();

    CTreeComboBox* m_comboBox = nullptr;
    QPushButton* m_processButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
