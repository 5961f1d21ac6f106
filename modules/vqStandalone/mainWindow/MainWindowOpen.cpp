// Opening a photo, taking it out of the window, and the recent menus.

#include "MainWindow.h"

#include "FilesNavigator.h"
#include "FolderFileListing.h"
#include "MainWindowImageInitializer.h"
#include "closeQuestion.h"
#include "commandGate.h"
#include "mainWindowTexts.h"
#include "ui_QovMainWindow.h"

#include <FilmStrip/FilmModel.h>
#include <FilmStrip/FilmWidget.h>
#include <correctionEngine/cameraFilmSimulation.h>
#include <correctionEngine/CELoader.h>
#include <correctionEngine/commonTexts.h>
#include <correctionEngine/imageExtensions.h>
#include <dataModels/presetInfo/presetInfoWidget.h>
#include <fileBrowser/views/FileBrowserView.h>
#include <graphicScene/graphicScene.h>
#include <previewViews/HistogramWidget.h>
#include <luminosityMask/LuminosityWidget.h>
#include <loggerSupport/qovLog.h>
#include <utilsDll/memory/outOfMemoryHandler.h>
#include <utilsDll/platform/fileManagement.h>
#include <onlineServices/performanceLogger.h>
#include <snapshot/SnapshotWidget.h>
#include <processEngine/ProcessEngine.h>
#include <settingWidget/SettingsWidget.h>
#include <shellServices/RecentFiles.h>
#include <undo/UndoController.h>
#include <utilsWidgets/widgets/messageBox.h>
#include <vqPresets/presetUtils.h>
#include <correctionEngine/presetDictionary.h>
#include <vqZoomController/ZoomController.h>

#include <Qov/FileFormat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QTimer>

namespace {

// How often an open asked for while another photo is read looks again.
constexpr int kOpenRetryMs = 100;

// "Image files (*.jpg *.nef ...)" over every extension the engine loads.
QString openDialogFilter()
{
    static const QString filter = QObject::tr("Image files") + QStringLiteral(" (")
                                  + imageExtensionPatterns(allExtensionsForLoading()) + QLatin1Char(')');
    return filter;
}

// Lets the camera's film (empty: none) replace the preset or join the
// parameters the open carries; true when it became the preset.
bool takeCameraFilm(const QString& cameraFilm, OpenFileExInfo& info)
{
    auto params = info.presetParams.isEmpty() ? QSharedPointer<StringsMap>()
                                              : QSharedPointer<StringsMap>::create(info.presetParams);
    const bool replaced = applyFujiRenderingOnOpen(cameraFilm, info.presetId, params);
    info.presetParams = params ? *params : StringsMap();
    return replaced;
}

} // namespace

Qov::Dictionary CMainWindow::startingParameters(const OpenFileExInfo& openInfo) const
{
    // A carried preset over the base preset, or the previous photo's own
    // settings over it (white balance included: the initializer's copy
    // drops it only for the panel).
    bool isColor = true;
    if (openInfo.presetParams.isEmpty()) {
        const QString id = openInfo.presetId.isEmpty() ? CMainWindowImageInitializer::defaultPresetId()
                                                       : openInfo.presetId;
        return CPresetUtils::presetDictionary(id, &isColor);
    }
    StringsMap defaults;
    CPresetUtils::findPresetParams(CMainWindowImageInitializer::defaultPresetId(), defaults);
    return CPresetDictionary::convertPresetParamsToDictionary(defaults, openInfo.presetParams, &isColor);
}

void CMainWindow::showWarning(const QString& text)
{
    QOV_ztnv7::CMessageBox::warning(isVisible() ? this : nullptr, MainWindowTexts::productTitle(), text);
}

bool CMainWindow::askToSaveChanges(bool closing)
{
    // A save of the changes as they are is under way: nothing is left to ask about.
    if (!CUndoController::instance().isPictureChanged() || isSaveOfCurrentChangesUnderWay())
        return true;
    const QMessageBox::StandardButton answer = QOV_ztnv7::CMessageBox::saveDiscardCancelMessage(
        this, MainWindowTexts::productTitle(), CloseQuestion::saveChangesText());
    switch (answer) {
    case QMessageBox::Save:
        // What a tool still open on the picture shows is part of what the
        // window saves before it goes.
        if (closing)
            applyCurrentTool();
        if (launchMode() == LaunchMode::Photoshop)
            return handBackToPhotoshop(false);
        if (launchMode() == LaunchMode::Lightroom)
            return saveForCatalogueHost(m_options.saveImagePath.isEmpty() ? m_openedPath : m_options.saveImagePath);
        // A Save As that the user leaves keeps the photo and its changes.
        if (!m_options.saveImagePath.isEmpty())
            return saveTo(m_options.saveImagePath);
        // Before the window goes the file is written here: a save left to the
        // background saver would be dropped with the window.
        return closing ? saveAsChosenFile(true) : saveAs();
    case QMessageBox::Discard:
        m_pictureEditedInThisRun = false;
        if (isHostMode())
            if (auto* app = dynamic_cast<IApplication*>(QCoreApplication::instance()))
                app->setImageModified(false);
        return true;
    default:
        return false;
    }
}

void CMainWindow::onOpen(const QString& fileToOpen)
{
    if (m_holdCommands || !askToSaveChanges())
        return;
    QString path = fileToOpen;
    if (path.isEmpty()) {
        // The folder the browser shows last (the opened photo's, once one is
        // open), or a readable picture folder in its place.
        path = m_dialogs->openFileName(this, tr("Open Image"), CFileBrowserView::lastDirectoryPath(true),
                                       openDialogFilter());
    }
    path = QDir::toNativeSeparators(path);
    LOG_D("filePath == " << path);
    if (path.isEmpty()) {
        activateWindow();
        return;
    }
    if (QOV_ztnv7::hasUndecodableName(path)) {
        showWarning(commonTexts().undecodableFileName.arg(QFileInfo(path).fileName()));
        return;
    }
    if (!CeUtils::isSupportedForLoading(path, 1)) {
        showWarning(MainWindowTexts::notLoadableFileText(path));
        return;
    }
    openFile(path, true);
    if (isMinimized())
        showNormal();
    activateWindow();
}

bool CMainWindow::openFile(const QString& path, bool addToRecentFiles)
{
    return openFileEx(path, OpenFileExInfo(), addToRecentFiles);
}

bool CMainWindow::openFileEx(const QString& path, const OpenFileExInfo& openInfo, bool addToRecentList)
{
    LOG_D("Attempt to load of " << path);
    if (m_engine && m_engine->isOpeningFile()) {
        // The window keeps running while a photo is read (another instance
        // may hand a file over meanwhile): this one opens once that is done.
        QTimer::singleShot(kOpenRetryMs, this, [this, path, openInfo, addToRecentList] {
            openFileEx(path, openInfo, addToRecentList);
        });
        return false;
    }
    // Every photo the user opens may leave its own out-of-memory line in the
    // log: the handler logs once per arming.
    QOV_ztnv7::enableOutOfMemoryLogging();
    QString error;
    bool opened = false;
    if (!m_engine) {
        // Without an engine nothing opens: say so rather than succeed.
        LOG_E("No document engine to open " << path);
    } else if (QOV_ztnv7::hasUndecodableName(path)) {
        error = commonTexts().undecodableFileName.arg(QFileInfo(path).fileName());
    } else if (!CeUtils::isSupportedForLoading(path, 1)) {
        error = MainWindowTexts::notLoadableFileText(path);
    } else if (QString refusal; !m_engine->readFileForOpen(path, &refusal)) {
        // A file that does not read (damaged, cut short) is refused before
        // anything of the photo being edited is let go: the user keeps it,
        // and learns which file it was.
        LOG_W("Refused " << path << ": " << refusal);
        showWarning(MainWindowTexts::refusedFileText(path, refusal));
        return false;
    } else {
        // The camera's own film simulation may take the place of what the
        // open carries.
        OpenFileExInfo start = openInfo;
        const QString cameraFilm = fujiRenderingPresetIdForImage(path);
        unsigned mode = openInfo.keepPresetInfo ? unsigned(CMainWindowImageInitializer::KeepPresetInfo) : 0u;
        if (takeCameraFilm(cameraFilm, start))
            mode |= CMainWindowImageInitializer::CameraRenderingApplied;
        m_imageInitializer = std::make_unique<CMainWindowImageInitializer>(start.presetId, cameraFilm, mode,
                                                                           start.presetParams, start.heldBackParams);
        LOG_D("filePath == " << path);
        LOG_D("Try to read file");
        LOG_D("close previous image and free memory");
        closeImage(nullptr);
        opened = m_engine->openFile(path, isHostMode(), startingParameters(start), &error);
        if (!opened)
            m_imageInitializer.reset();
        if (opened) {
            if (!m_firstImageOpened) {
                m_firstImageOpened = true;
                m_filmWidget->fillFilmModel();
            }
            // The strip labels the camera's film "(Camera matching)" by its name.
            const FilmModel* films = m_filmWidget->filmModel();
            emit cameraMatchingPresetChanged(cameraFilm.isEmpty() || !films
                                                 ? QString()
                                                 : films->indexOfId(cameraFilm).data(Qt::DisplayRole).toString());
            emit cameraMatchingFilmChanged(cameraFilm);
            if (m_settingsWidget)
                m_settingsWidget->updateAutoSettingsPaletteAfterImageOpen();
            initToolsAfterOpenFile(path, addToRecentList);
            warnIfDamaged(path);
            return true;
        }
    }
    if (!error.isEmpty()) {
        // The window leaves the image for the browser before it tells why:
        // after a refused open the previous photo is already gone, so its
        // title, its commands and the editing page must go too.
        if (!isFileBrowserShown())
            onClose(QString());
        showWarning(error);
    }
    return false;
}

void CMainWindow::warnIfDamaged(const QString& path)
{
    if (!m_engine || !m_engine->isInputImageDamaged())
        return;
    LOG_W(path << " is damaged: part of its picture is missing");
    // Told once the photo shows (a photo given at launch opens before the
    // window does), and only while it is still the one open.
    QTimer::singleShot(0, this, [this, path] {
        if (m_openedPath == path)
            showWarning(MainWindowTexts::damagedFileText(path));
    });
}

void CMainWindow::setPerformanceLogger(QOV_ztnv7::CPerformanceLogger* logger)
{
    m_performanceLogger = logger;
}

void CMainWindow::initToolsAfterOpenFile(const QString& path, bool addToRecentList)
{
    switchToFilesBrowser(false, QString());
    m_openedPath = path;
    m_filesNavigator->setOpenedImagePath(path);
    if (m_performanceLogger)
        m_performanceLogger->setPictureName(path);
    // A save folder chosen for this folder's photos is kept while the user
    // stays in it, also into the next run: the navigator knows the folder of
    // the photo opened before (the previous photo is closed by now).
    if (!m_lastSaveDir.isEmpty()
        && (!QOV_ztnv7::isEqualFileOrDirNames(QFileInfo(path).absolutePath(), m_filesNavigator->previousFolder(),
                                              QOV_ztnv7::FileManagement::FullPath)
            || !QFileInfo(m_lastSaveDir).isWritable()))
        m_lastSaveDir.clear();
    updateTitle();
    updateImageActions();
    // A new photo shows all its channels, whichever one the last showed.
    onChannelChanged(CHistogramWidget::AllChannels);
    if (addToRecentList && !isHostMode()) {
        m_recentFiles->addFile(path);
        // The photo's folder is where the browser comes back to, and a recent folder.
        const QString folder = QFileInfo(path).absolutePath();
        if (CFileBrowserView::saveLastDirectoryPath(folder) && m_recentFolders)
            m_recentFolders->addFile(folder);
        LOG_D("m_lastUsedPictureDir == " << folder);
    }
}

void CMainWindow::closeImage(const CMainWindowImageInitializer* initializer)
{
    emit cameraMatchingPresetChanged(QString());
    emit cameraMatchingFilmChanged(QString());
    m_filmWidget->onImageClosed();
    resetForNewImage(initializer);
    m_openedPath.clear();
    m_openedFileShowsState.reset();
    m_pictureEditedInThisRun = false;
    m_hostImageOpened = false;
    m_filesNavigator->setOpenedImagePath(QString());
    emit imageDeleted();
}

void CMainWindow::resetForNewImage(const CMainWindowImageInitializer* initializer)
{
    if (!initializer)
        initializer = m_imageInitializer.get();
    const CUndoSuspension noSteps;
    // The renders of the photo that goes report nothing more: the commands
    // they held back are let go (and not given to the next photo).
    m_engineWork->release();
    // The preset information panel stays only for a carried preset whose
    // description was open; a new preset's page never stays over the next photo.
    if (PresetInfoWidget* info = presetInfoWidget()) {
        const bool keep = initializer && initializer->keepPresetInfo() && !initializer->presetId().isEmpty()
                          && initializer->presetId() != CMainWindowImageInitializer::defaultPresetId()
                          && info->currentMode() == PresetInfoWidget::InfoMode;
        if (!keep)
            info->closeAllModes();
    }
    stopPicking();
    m_hiResRegionTimer.stop();
    m_ui->stackedWidget->setCurrentIndex(PageSingle);
    CZoomController::instance().resetZoom();
    CZoomController::instance().setCurrentViewGroup(PageSingle);
    m_beforePixmap = QPixmap();
    m_afterPixmap = QPixmap();
    hideCanvasToolBeforeOpen();
    m_beforeScene->clearImage();
    m_afterScene->clearImage();
    rebuildCanvasToolItems();
    clearPanelWidgets();
    m_initialFitDone = false;
    m_stripPreviewSet = false;
    m_rotationInProgress = false;
    if (initializer)
        initializer->applyOnClose(m_settingsWidget, m_filmWidget);
    // The masks were painted on the picture that goes; nothing to announce.
    if (m_settingsWidget && m_settingsWidget->luminosityWidget()->getMasksCount() > 0) {
        const QSignalBlocker quiet(m_settingsWidget);
        m_settingsWidget->resetLuminosityMasks();
    }
    if (m_engine)
        m_engine->resetBeforeOpen();
    // The snapshots belonged to the photo that goes.
    if (m_snapshotWidget)
        m_snapshotWidget->resetAndHide();
    CUndoController::instance().resetUndoStack();
}

void CMainWindow::onClose(const QString& folder)
{
    if (m_holdCommands || !askToSaveChanges())
        return;
    m_imageInitializer.reset();
    // A fresh start: the panel and the strip go back to the base preset.
    const CMainWindowImageInitializer fresh;
    closeImage(&fresh);
    updateTitle();
    updateImageActions();
    if (!isHostMode())
        switchToFilesBrowser(true, folder);
}

void CMainWindow::onRecentFileClick(const QString& path)
{
    ASSERT_X_RETURN(!path.isEmpty(), "Bug!!!");
    if (!CeUtils::isSupportedForLoading(path, 1)) {
        // The file changed or went since it was listed: say so.
        showWarning(MainWindowTexts::notLoadableFileText(path));
        return;
    }
    if (!askToSaveChanges())
        return;
    // The menu keeps its own order.
    openFile(path, false);
    if (isMinimized())
        showNormal();
}

void CMainWindow::onRecentFolderClick(const QString& folder)
{
    ASSERT_X_RETURN(!folder.isEmpty(), "Bug!!!");
    if (isMinimized())
        showNormal();
    if (isFileBrowserShown())
        switchToFilesBrowser(true, folder);
    else
        onClose(folder);
}
