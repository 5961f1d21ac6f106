// The preferences command: the preferences dialog, one at a time, and what
// the window takes from it at once (the preview's background grey). The
// dialog itself switches the crash watcher through the application; the
// saving rules read their suffix and JPEG quality when a save starts.

#include "MainWindow.h"

#include "fileBrowserSeams.h"
#include "ui_QovMainWindow.h"

#include <interfaces/IApplication.h>
#include <keys/settingsKeys.h>
#include <processEngine/ProcessEngine.h>
#include <previewViews/SplittedPicture.h>
#include <onlineServices/checkForUpdateManager.h>
#include <shellServices/PreferenciesDialog.h>
#include <utilsDll/settings/settings.h>

#include <QCoreApplication>

void CMainWindow::onSettings()
{
    // A second request while the dialog is open (its shortcut, say) opens nothing.
    static bool open = false;
    if (open)
        return;
    open = true;
    {
        CPreferenciesDialog dialog(dynamic_cast<IApplication*>(QCoreApplication::instance()), m_engine, this);
        connect(&dialog, &CPreferenciesDialog::about, this, &CMainWindow::onAbout);
        if (auto* updates = findChild<QOV_ztnv7::CCheckForUpdateManager*>())
            dialog.followUpdateCheck(updates);
        dialog.exec();
    }
    // Whatever the answer: what the dialog stored is what the preview shows.
    loadPreviewBackgroundColor();
    if (m_fileBrowserPage)
        m_fileBrowserPage->refilter();
    open = false;
}

void CMainWindow::loadPreviewBackgroundColor()
{
    const int grey = QOV_ztnv7::CSettings()
                         .value(QLatin1String(CommonSettingsKeys::kSceneBackgroundColor),
                                CommonSettingsKeys::kSceneBackgroundColorDefault)
                         .toInt();
    Ui::QovClass& ui = *m_ui;
    ui.stackedWidget->setBackgroundLevel(grey);
    ui.stackedWidget->update();
    ui.splittedPicture->setBackgroundLevel(grey);
    ui.splittedPicture->update();
}

int CMainWindow::previewBackgroundLevel() const
{
    return m_ui->stackedWidget->backgroundLevel();
}
