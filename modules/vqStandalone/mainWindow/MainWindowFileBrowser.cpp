// The window's half of the file browser: the page switch, the browsing and
// batch commands and what is handed to the browser and the batch dialog
// (fileBrowserSeams.h). Without a page or a batch their commands are
// disabled and the window stays on its editing page.

#include "MainWindow.h"

#include <backgroundSaver/backgroundSaver.h>
#include <backgroundSaver/progressStrip.h>

#include "FilesNavigator.h"
#include "IFolderListing.h"
#include "MainMenuButton.h"
#include "fileBrowserSeams.h"
#include "fileBrowserToolbarResizeWidget.h"
#include "ui_QovMainWindow.h"

#include <caf/CAFModulesManager.h>
#include <fileBrowser/views/FileBrowserView.h>
#include <fileBrowserInfoWidget/fileBrowserInfoWidget.h>
#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <onlineServices/performanceLogger.h>
#include <shellServices/RecentFiles.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/settings/settings.h>

#include <QFileInfo>
#include <QHBoxLayout>
#include <QStandardPaths>

void CMainWindow::onOpenFolder()
{
    // From the folder the browser shows, through the window's dialogs, under
    // the command's own name ("Open folder").
    const QString title = m_ui->actionOpen_folder->text().section(QStringLiteral("..."), 0, 0);
    const QString folder = m_dialogs->existingFolder(this, title, CFileBrowserView::lastDirectoryPath(true));
    if (folder.isEmpty())
        return;
    if (hasImage())
        onClose(folder);
    else
        switchToFilesBrowser(true, folder);
}

void CMainWindow::onRecentFilesUpdated()
{
    if (m_fileBrowserPage && m_recentFiles)
        m_fileBrowserPage->recentFilesUpdated(m_recentFiles->files());
}

void CMainWindow::updateFileBrowserCommands()
{
    Ui::QovClass& ui = *m_ui;
    const bool browsing = m_fileBrowserPage && !isHostMode();
    ui.actionReturnToFileBrowser->setEnabled(browsing);
    ui.actionOpen_folder->setEnabled(browsing);
    // One run of the background saver at a time: a batch waits for its saves.
    const bool saverBusy = m_backgroundSaver && m_backgroundSaver->isProcessing();
    ui.actionBatchProcessing->setEnabled(m_batchProcessing && !isHostMode() && !saverBusy);
}

bool CMainWindow::hasFileBrowserPage() const
{
    return m_fileBrowserPage != nullptr;
}

bool CMainWindow::hasBatchProcessing() const
{
    return m_batchProcessing != nullptr;
}

void CMainWindow::switchToFilesBrowser(bool show, const QString& folder)
{
    // A host decides what the window shows; without a page the editing
    // page (the empty editor without a photo) stays.
    if (isHostMode() || !m_fileBrowserPage)
        show = false;
    Ui::QovClass& ui = *m_ui;
    const bool shown = isFileBrowserShown();
    if (show) {
        stopPicking();
        offerLearningPanel();
        ui.mainStackedWidget->setCurrentWidget(ui.fileBrowserUi);
        ui.fileBrowserUi->setEnabled(true);
        m_fileBrowserPage->enter(QFileInfo(folder).isReadable() ? folder : QString());
        // Loading the browser's folder counts as a processing run for a
        // performance measure, also when the browser showed already.
        if (m_performanceLogger)
            m_performanceLogger->onProcessingFinished();
    } else {
        if (shown)
            m_fileBrowserPage->leave();
        ui.mainStackedWidget->setCurrentWidget(ui.workUi);
        ui.fileBrowserUi->setEnabled(false);
    }
    m_mainMenu->showForFileBrowser(show, m_toolBarWidget);
    // The top bar's areas act on an open photo: the browser page shows only
    // the main menu button there.
    if (QWidget* editing = m_toolBarWidget
                               ? m_toolBarWidget->findChild<QWidget*>(QStringLiteral("mainPopupToolbarContentsWidget"))
                               : nullptr)
        editing->setVisible(!show);
}

void CMainWindow::onBrowserFolderLost(const QString& folder, bool withVolume)
{
    // A folder removed is gone for good; one on a card taken out comes back with the card.
    if (!withVolume && m_recentFolders)
        m_recentFolders->removeFile(folder);
    if (!isFileBrowserShown())
        return;
    showWarning(tr("The current folder is no longer reachable."));
    QStringList candidates{QOV_ztnv7::CStorageLocation::getSamplePicturesLocation()};
    candidates << QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (!candidate.isEmpty() && info.isDir() && info.isReadable()) {
            switchToFilesBrowser(true, candidate);
            return;
        }
    }
}

QHBoxLayout* CMainWindow::fileBrowserRow()
{
    // The learning panel, then the browser page.
    if (!m_fileBrowserRow) {
        m_fileBrowserRow = new QHBoxLayout;
        m_fileBrowserRow->setSpacing(0);
        m_fileBrowserRow->setContentsMargins(0, 0, 0, 0);
        qobject_cast<QBoxLayout*>(m_ui->fileBrowserUi->layout())->addLayout(m_fileBrowserRow, 1);
        m_learningPanel = new CFileBrowserInfoWidget(m_ui->fileBrowserUi);
        m_learningPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
        m_learningPanel->setMinimumSize(CFileBrowserInfoWidget::kPanelWidth, 0);
        m_learningPanel->setMaximumSize(CFileBrowserInfoWidget::kPanelWidth, QWIDGETSIZE_MAX);
        m_learningPanel->hide();
        m_fileBrowserRow->addWidget(m_learningPanel);
        m_learningPanelRoom = new CFileBrowserToolbarResizeWidget(m_ui->fileBrowserUi);
        connect(m_learningPanel, &CFileBrowserInfoWidget::visibilityChanged, m_learningPanelRoom,
                &CFileBrowserToolbarResizeWidget::changeSize);
    }
    return m_fileBrowserRow;
}

void CMainWindow::offerLearningPanel()
{
    // Shown at the browser's first opening in a session unless the user
    // closed it once; hidden at later openings.
    fileBrowserRow();
    const bool wanted = !m_learningPanelOffered
                        && QOV_ztnv7::CSettings()
                               .value(QLatin1String(ApplicationSettingsKeys::kShowFileBrowserSidebar),
                                      ApplicationSettingsKeys::kShowFileBrowserSidebarDefault)
                               .toBool();
    m_learningPanelOffered = true;
    m_learningPanel->setVisible(wanted);
}

bool CMainWindow::isFileBrowserShown() const
{
    return m_ui->mainStackedWidget->currentWidget() == m_ui->fileBrowserUi;
}

void CMainWindow::startBatchProcessing(const QStringList& paths)
{
    if (!m_batchProcessing) {
        LOG_I("Batch processing is not available in this build; " << paths.size() << " files not processed");
        return;
    }
    if (m_batchProcessing->isRunning())
        return;
    // One run of the background saver at a time: its strip tells of it.
    if (m_backgroundSaver && m_backgroundSaver->isProcessing()) {
        LOG_I("A batch waits until the background saves have ended; " << paths.size() << " files not processed");
        return;
    }
    QStringList files = paths;
    if (files.isEmpty() && m_fileBrowserPage && isFileBrowserShown())
        files = m_fileBrowserPage->selectedFiles();
    // The batch's progress dialog follows the run; the strip stays out of it.
    if (m_progressStrip)
        m_progressStrip->setProgressEnabled(false);
    m_batchProcessing->run(this, files);
    if (m_progressStrip)
        m_progressStrip->setProgressEnabled(true);
    activateWindow();
}
