#pragma once

// CImportPresetResultDialog: tells the user how many of the files chosen for
// a preset import could not be imported, and lists them.

#include <utilsWidgets/widgets/baseDialog.h>

#include <QStringList>

class QLabel;
class QListView;
class QPushButton;
class QStringListModel;

class CImportPresetResultDialog : public QOV_ztnv7::CBaseDialog
{
    Q_OBJECT
public:
    CImportPresetResultDialog(const QStringList& failedFiles, unsigned totalFiles, QWidget* parent = nullptr);
    ~CImportPresetResultDialog() override;

    QLabel* labelPresets() const { return m_labelPresets; }
    QListView* listView() const { return m_listView; }
    QPushButton* pushButton() const { return m_pushButton; }

private:
    void setupUi();
    void retranslateUi();

    QLabel* m_labelPresets = nullptr;
    QListView* m_listView = nullptr;
    QPushButton* m_pushButton = nullptr;
    QStringListModel* m_model = nullptr;
};
