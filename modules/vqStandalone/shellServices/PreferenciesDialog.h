#pragma once

// The modal preferences dialog: "General" (language, preview background grey,
// update check, crash-report consent) and "Processing" (saved-file suffix,
// JPEG quality, side bars, navigation, film-simulation rendering, raw-plus-JPEG
// pairs). Values are read when the dialog is built and all written back by
// "Save"; "Cancel" writes nothing.

#include <utilsWidgets/widgets/baseDialog.h>

class CIntegerSlider;
class IApplication;

namespace QOV_ztnv7 {
class CCheckForUpdateManager;
class ProgressPainter;
} // namespace QOV_ztnv7
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TabWidget;

// The suffix added to the names of saved files; empty when not set.
QString preferencesSaveFileSuffix();

class CPreferenciesDialog final : public QOV_ztnv7::CBaseDialog
{
    Q_OBJECT
public:
    CPreferenciesDialog(IApplication* application, QObject* mainWindowData, QWidget* parent = nullptr);
    ~CPreferenciesDialog() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The "Check for Update" link asks the manager for a check; the busy
    // indicator shows while it runs, until its result is about to show;
    // closing the dialog, either way, abandons a check still running.
    void followUpdateCheck(QOV_ztnv7::CCheckForUpdateManager* manager);
    bool isUpdateCheckBusy() const { return m_updateCheckBusy; }

signals:
    void about();
    void checkUpdates();

public slots:
    void accept() override;
    void onColorSliderChanged(int value);
    void startUpdateCheckAnimation();
    void stopUpdateCheckAnimation();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();

    IApplication* m_application = nullptr;
    TabWidget* m_tabs = nullptr;
    QComboBox* m_language = nullptr;
    QLabel* m_colorLabel = nullptr;
    CIntegerSlider* m_colorSlider = nullptr;
    QLabel* m_colorSwatch = nullptr;
    QCheckBox* m_autoUpdate = nullptr;
    QLabel* m_checkUpdatesLink = nullptr;
    QCheckBox* m_sendCrashLog = nullptr;
    QCheckBox* m_sendStatistics = nullptr;
    QLineEdit* m_suffix = nullptr;
    QCheckBox* m_jpegDefault = nullptr;
    CIntegerSlider* m_jpegSlider = nullptr;
    QCheckBox* m_showFileBrowserSideBar = nullptr;
    QCheckBox* m_showPresetSideCard = nullptr;
    QCheckBox* m_showHistorySideCard = nullptr;
    QCheckBox* m_keepImageSettings = nullptr;
    QCheckBox* m_filmSimulation = nullptr;
    QCheckBox* m_separateJpeg = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    QOV_ztnv7::ProgressPainter* m_updateCheckProgress = nullptr;
    bool m_updateCheckBusy = false;
};
