// Saving: Save writes the opened photo's target, Save As asks for one; both
// hand the photo with its current settings to the document engine, which
// writes JPEG or TIFF, through the background saver program when the window
// has one (the user works on meanwhile). Closing asks first about images
// still waiting in the background saver, then about unsaved changes (a save
// of them under way counts as saved), and a save chosen there is written in
// this process before the window goes.

#include "MainWindow.h"

#include "closeQuestion.h"
#include "fileBrowserSeams.h"
#include "hostSaveFile.h"
#include "mainWindowTexts.h"
#include "saveRules.h"
#include "ui_QovMainWindow.h"

#include <backgroundSaver/backgroundSaver.h>
#include <utilsWidgets/widgets/noticePainter.h>
#include <backgroundSaver/progressStrip.h>
#include <correctionEngine/imageExtensions.h>
#include <interfaces/IApplication.h>
#include <interprocessApi/saveTargetCheck.h>
#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <processEngine/ProcessEngine.h>
#include <shellServices/vqUtils.h>
#include <undo/UndoController.h>
#include <utilsDll/settings/settings.h>
#include <utilsWidgets/widgets/messageBox.h>

#include <algorithm>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

namespace {

// The options a save without its dialog uses: the JPEG quality of the
// settings, uncompressed TIFF in the picture's depth.
SaveRules::SaveOptions defaultSaveOptions()
{
    SaveRules::SaveOptions options;
    QOV_ztnv7::CSettings settings;
    if (!settings
             .value(QLatin1String(ApplicationSettingsKeys::kUseDefaultJpegQuality),
                    ApplicationSettingsKeys::kUseDefaultJpegQualityDefault)
             .toBool())
        return options;
    options.jpegQuality = std::clamp(settings
                                         .value(QLatin1String(ApplicationSettingsKeys::kUserJpegQuality),
                                                ApplicationSettingsKeys::kUserJpegQualityDefault)
                                         .toInt(),
                                     1, 100);
    return options;
}

// What another program did to `path` since the photo was opened; nothing without a photo.
Qov::ESourceChange changeSinceOpened(const CProcessEngine* engine, const QString& path)
{
    return engine ? engine->openedFile().changeAt(path) : Qov::ESourceChange::None;
}

} // namespace

void CMainWindow::onSaveAs()
{
    saveAs();
}

void CMainWindow::onSave()
{
    save();
}

bool CMainWindow::save()
{
    if (!hasImage() || m_holdCommands)
        return false;
    if (launchMode() == LaunchMode::Photoshop)
        return handBackToPhotoshop(true);
    if (launchMode() == LaunchMode::Lightroom) {
        // The run ends with the save; a failed one keeps the window open.
        if (!saveForCatalogueHost(m_options.saveImagePath.isEmpty() ? m_openedPath : m_options.saveImagePath))
            return false;
        m_closeAccepted = true;
        close();
        return true;
    }
    // With the background saver the user works on while the file is written.
    const bool synchronous = !m_backgroundSaver;
    if (!m_options.saveImagePath.isEmpty())
        return saveTo(m_options.saveImagePath, synchronous);
    // Rewriting a file that already shows the picture would only lose detail
    // to one more encoding.
    if (openedFileShowsThePicture()) {
        LOG_I("Not saved: " << m_openedPath << " already shows the picture");
        m_noticePainter->showNotice(tr("No changes to save: the file is left as it is."), zoomOverlayTop());
        return true;
    }
    return saveTo(m_openedPath, synchronous);
}

bool CMainWindow::openedFileShowsThePicture() const
{
    const CUndoController& undo = CUndoController::instance();
    if (m_openedFileShowsState && !undo.isPictureChangedFrom(*m_openedFileShowsState))
        return true;
    // A save of this very picture into the opened file is already on its way
    // (the background saver writes it while the user works on).
    const auto writesThePicture = [&](const SQueuedSave& queued) {
        return queued.path == m_openedPath && !undo.isPictureChangedFrom(queued.changeState);
    };
    return (m_activeSave == m_openedPath && writesThePicture(m_activeSaveRequest))
           || std::any_of(m_saveQueue.cbegin(), m_saveQueue.cend(), writesThePicture);
}

bool CMainWindow::saveAs()
{
    return saveAsChosenFile(!m_backgroundSaver);
}

bool CMainWindow::saveAsChosenFile(bool synchronous)
{
    if (!hasImage() || m_holdCommands)
        return false;
    const QString proposal = SaveRules::saveAsProposal(m_openedPath, m_lastSaveDir, SaveRules::saveSuffixFromSettings(),
                                                       QDir::homePath());
    const QString jpegFilter = QObject::tr("JPEG Image files") + QStringLiteral(" (")
                               + imageExtensionPatterns(jpegExtensionsForExport()) + QLatin1Char(')');
    const QString tiffFilter = QObject::tr("TIFF Image files") + QStringLiteral(" (")
                               + imageExtensionPatterns(tiffExtensionsForExport()) + QLatin1Char(')');
    const QString filter = SaveRules::proposalPrefersTiff(proposal) ? tiffFilter + QStringLiteral(";;") + jpegFilter
                                                                    : jpegFilter + QStringLiteral(";;") + tiffFilter;
    const QString chosen = m_dialogs->saveFileName(this, tr("Save As"), proposal, filter);
    if (chosen.isEmpty())
        return false;
    const SaveRules::SaveAsTarget target = SaveRules::saveAsTarget(QDir::fromNativeSeparators(chosen));
    if (const std::optional<bool> asked = askAboutReplacedFile(target.path, true, synchronous))
        return *asked;
    SaveRules::SaveOptions options;
    // Sixteen bits only where the source holds more than eight (a raw, a
    // deep TIFF, a host's deep picture): a JPEG written as a 16-bit TIFF
    // gains nothing but size.
    bool allow16Bits = false;
    if (m_engine && m_engine->isPictureLoaded())
        allow16Bits = m_openedPath.isEmpty() ? m_engine->inputImageSampleType() != Qov::kSampleTypeUInt8
                                             : is16BitTiffSaveOptionSupported(m_openedPath);
    if (SaveRules::askSaveOptions(target.format, allow16Bits, options, this) != SaveRules::OptionsResult::Accepted)
        return false;
    m_lastSaveDir = QFileInfo(target.path).absolutePath();
    return saveWithFormat(target.path, target.format, options, synchronous);
}

bool CMainWindow::saveTo(const QString& path, bool synchronous)
{
    const Qov::FileFormat format = Qov::GetFileFormatFromPath(path.toStdString());
    if (!SaveRules::isSaveableFormat(format)) {
        // Nothing is written with options nobody chose.
        LOG_W("Not saved: " << path << " is neither JPEG nor TIFF");
        showWarning(tr("This file type cannot be saved. Please choose JPEG or TIFF."));
        return false;
    }
    if (const std::optional<bool> asked = askAboutReplacedFile(path, false, synchronous))
        return *asked;
    return saveWithFormat(path, format, defaultSaveOptions(), synchronous);
}

std::optional<bool> CMainWindow::askAboutReplacedFile(const QString& path, bool chosenInDialog, bool synchronous)
{
    const Qov::ESourceChange change = changeSinceOpened(m_engine, path);
    if (change == Qov::ESourceChange::None)
        return std::nullopt;
    const bool gone = change == Qov::ESourceChange::FileGone;
    // A name the user chose in the dialog where nothing is any more replaces nothing.
    if (gone && chosenInDialog)
        return std::nullopt;
    LOG_W("Not saved over " << path << ": another program " << (gone ? "removed" : "changed")
                            << " it since it was opened");
    const QString name = QFileInfo(path).fileName();
    if (isHostMode()) {
        showWarning(gone ? tr("The image could not be saved: %1 was moved or deleted by another program since it "
                              "was opened.")
                               .arg(name)
                         : tr("The image could not be saved: %1 was changed by another program since it was "
                              "opened.")
                               .arg(name));
        return false;
    }
    const QString text = gone ? tr("%1 was moved or deleted by another program since it was opened.\n"
                                   "Save your picture under another name?")
                                    .arg(name)
                              : tr("%1 was changed by another program since it was opened.\n"
                                   "Save your picture under another name to keep both?")
                                    .arg(name);
    if (QOV_ztnv7::CMessageBox::saveAsCancelMessage(this, MainWindowTexts::productTitle(), text) != QMessageBox::Save)
        return false;
    return saveAsChosenFile(synchronous);
}

bool CMainWindow::saveWithFormat(const QString& path, Qov::FileFormat format, const SaveRules::SaveOptions& options,
                                 bool synchronous)
{
    if (!hasImage() || !m_engine)
        return false;
    // The browser shows the written file's new look, and brings it into view.
    if (m_fileBrowserPage)
        m_fileBrowserPage->imageWritten(QFileInfo(path));
    SQueuedSave request = saveRequest(path, format, options);
    request.changeState = CUndoController::instance().pictureChangeState();
    request.source = m_engine->saveSource();
    if (!synchronous) {
        m_saveQueue.append(request);
        startNextQueuedSave();
        return true;
    }
    waitForQueuedSaves();
    m_activeSave = path;
    m_activeSaveRequest = request;
    m_holdCommands = true;
    const auto write = [&](const QString& target) {
        return m_engine->saveOpenedFileSync(target, options.jpegQuality, options.tiffCompress,
                                            options.tiffConvertTo8Bits, format, false);
    };
    // The catalogue host's file is its working copy: it is replaced whole or not at all.
    const bool saved = launchMode() == LaunchMode::Lightroom ? HostSaveFile::writeThroughTemporary(path, write)
                                                             : write(path);
    m_holdCommands = false;
    // Ended either way, also when nothing was written and so nothing reported.
    if (m_activeSave == path)
        m_activeSave.clear();
    if (saved)
        savedPictureChanges(path, request.changeState);
    return saved;
}

void CMainWindow::savedPictureChanges(const QString& path, const QList<int>& changeState)
{
    CUndoController::instance().setPictureChangesAreCommited(changeState);
    if (!path.isEmpty() && path == m_openedPath)
        m_openedFileShowsState = changeState;
}

void CMainWindow::startNextQueuedSave()
{
    if (!m_activeSave.isEmpty() || m_saveQueue.isEmpty())
        return;
    const SQueuedSave next = m_saveQueue.takeFirst();
    m_activeSave = next.path;
    m_activeSaveRequest = next;
    m_engine->saveOpenedFile(next.source, next.path, next.options.jpegQuality, next.options.tiffCompress,
                             next.options.tiffConvertTo8Bits, next.format, m_backgroundSaver.data());
}

void CMainWindow::saveInProcess(const QString& target)
{
    if (target != m_activeSave || !m_engine)
        return;
    LOG_W("The image saver cannot take the save of " << target << "; saving it here");
    const SQueuedSave& request = m_activeSaveRequest;
    m_engine->saveOpenedFile(request.source, request.path, request.options.jpegQuality, request.options.tiffCompress,
                             request.options.tiffConvertTo8Bits, request.format, nullptr);
}

void CMainWindow::onSaveWrittenHereFailed(const QString& path)
{
    // Whichever process wrote it, a failed save shows where the user looks
    // for saves, with the reason the saver would give, under the photo's name.
    if (!m_progressStrip)
        return;
    const ApplicationCommand::SaveErrorCode code = codeForFailedWrite(path);
    LOG_W("The save of " << path << " written here failed; shown with code " << int(code));
    m_progressStrip->onImageSaveError(QFileInfo(m_openedPath.isEmpty() ? path : m_openedPath), code);
}

void CMainWindow::waitForQueuedSaves()
{
    if (m_activeSave.isEmpty() && m_saveQueue.isEmpty())
        return;
    QEventLoop loop;
    const QMetaObject::Connection reported = connect(this, &CMainWindow::imageSaved, &loop, [this, &loop] {
        if (m_activeSave.isEmpty() && m_saveQueue.isEmpty())
            loop.quit();
    });
    m_holdCommands = true;
    loop.exec();
    m_holdCommands = false;
    disconnect(reported);
}

void CMainWindow::onFileSaveCompleted(bool success, Qov::FileFormat /*format*/)
{
    const QString path = m_activeSave;
    m_activeSave.clear();
    if (!success)
        LOG_E("The save of " << path << " failed");
    else if (!path.isEmpty()) // not the photo host's render
        reportImageSaved(m_activeSaveRequest);
    // What the save held is saved; changes made while it ran are not.
    if (success)
        savedPictureChanges(path, m_activeSaveRequest.changeState);
    startNextQueuedSave();
    emit imageSaved(path, success);
}

CloseQuestion::CloseState CMainWindow::closeState() const
{
    CloseQuestion::CloseState state;
    state.busyClosing = m_closeAccepted;
    state.backgroundSaving = !m_saveQueue.isEmpty() || (m_backgroundSaver && m_backgroundSaver->isProcessing());
    state.pictureChanged = hasImage() && CUndoController::instance().isPictureChanged()
                           && !isSaveOfCurrentChangesUnderWay();
    state.noSaveDialog = m_options.saveWithoutDialog;
    const IApplication* app = dynamic_cast<const IApplication*>(QCoreApplication::instance());
    state.programApplication = app != nullptr;
    state.imageModifiedFlag = !app || app->isImageModified() || m_pictureEditedInThisRun;
    state.mode = launchMode();
    state.saveImagePath = m_options.saveImagePath;
    state.openedFile = m_openedPath;
    return state;
}

bool CMainWindow::isSaveOfCurrentChangesUnderWay() const
{
    const CUndoController& undo = CUndoController::instance();
    if (!m_activeSave.isEmpty() && !undo.isPictureChangedFrom(m_activeSaveRequest.changeState))
        return true;
    return std::any_of(m_saveQueue.cbegin(), m_saveQueue.cend(),
                       [&undo](const SQueuedSave& queued) { return !undo.isPictureChangedFrom(queued.changeState); });
}

bool CMainWindow::askToQuitWhileSaving()
{
    ASSERT_X(!m_options.saveWithoutDialog, "background saves of a run that saves without asking");
    ASSERT_X(!isHostMode(), "background saves in a host's run");
    const int queued = (m_backgroundSaver ? m_backgroundSaver->pendingFileCount() : 0) + int(m_saveQueue.size());
    // The question stops being true when the last save it asks about ends:
    // it closes then, and the close goes on.
    const auto closeWhenSaved = [this](const std::function<void()>& closeQuestion) {
        const auto check = [this, closeQuestion] {
            if (!closeState().backgroundSaving)
                closeQuestion();
        };
        QList<QMetaObject::Connection> connections{connect(this, &CMainWindow::imageSaved, this, check)};
        if (m_backgroundSaver) {
            connections << connect(m_backgroundSaver.data(), &CBackgroundSaver::backgroundProcessingFinished, this,
                                   check)
                        << connect(m_backgroundSaver.data(), &CBackgroundSaver::imageSaveComplete, this, check)
                        << connect(m_backgroundSaver.data(), &CBackgroundSaver::imageSaveError, this, check);
        }
        // A save that ended before the question showed.
        QTimer::singleShot(0, this, check);
        return connections;
    };
    const QMessageBox::StandardButton answer = QOV_ztnv7::CMessageBox::backgroundProcessingCancelMessage(
        this, CloseQuestion::title(), CloseQuestion::backgroundSavesText(queued), closeWhenSaved);
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::Ignore) {
        LOG_I("The saves the close asked about have ended: closing");
        return true;
    }
    // What waits is dropped; a file the saver is writing lands all the same.
    LOG_I("Closing with " << queued << " images not saved yet: they are canceled");
    m_saveQueue.clear();
    if (m_backgroundSaver)
        m_backgroundSaver->cancelPendingTasks();
    return true;
}

void CMainWindow::closeEvent(QCloseEvent* event)
{
    if (m_holdCommands) {
        event->ignore();
        return;
    }
    const CloseQuestion::CloseState state = closeState();
    const CloseQuestion::CloseDecision decision = CloseQuestion::decideClose(state);
    if (decision.acceptAtOnce) {
        event->accept();
        return;
    }
    if (decision.askAboutBackgroundSaves && !askToQuitWhileSaving()) {
        m_closeAccepted = false;
        event->ignore();
        return;
    }
    bool canClose = true;
    switch (decision.changes) {
    case CloseQuestion::ChangesOnClose::Nothing:
        break;
    case CloseQuestion::ChangesOnClose::SaveToSaveImagePath:
        canClose = isHostMode() ? saveUnattendedForHost(m_options.saveImagePath) || askToSaveChanges(true)
                                : saveTo(m_options.saveImagePath, true);
        break;
    case CloseQuestion::ChangesOnClose::SaveOverOpenedFile:
        canClose = saveUnattendedForHost(m_openedPath) || askToSaveChanges(true);
        break;
    case CloseQuestion::ChangesOnClose::SaveEditedCopy:
        canClose = writeCopyBeforeClosing();
        break;
    case CloseQuestion::ChangesOnClose::Ask:
        canClose = askToSaveChanges(true);
        break;
    }
    if (!canClose) {
        m_closeAccepted = false;
        event->ignore();
        return;
    }
    m_closeAccepted = true;
    storePlacement();
    event->accept();
}

bool CMainWindow::saveUnattendedForHost(const QString& target)
{
    const Qov::FileFormat format = Qov::GetFileFormatFromPath(target.toStdString());
    if (!SaveRules::isSaveableFormat(format)) {
        LOG_W("Not saved on close: " << target << " is neither JPEG nor TIFF");
        return false;
    }
    // A file another program replaced is kept, without a box of its own here: the user is asked
    // about the changes next, and is told why a Save of them cannot land there.
    if (changeSinceOpened(m_engine, target) != Qov::ESourceChange::None) {
        LOG_W("Not saved on close over " << target << ": another program changed or removed it since it was opened");
        return false;
    }
    const bool saved = saveTo(target, true);
    if (!saved)
        LOG_W("The save on close to " << target << " failed; the user is asked");
    else if (auto* app = dynamic_cast<IApplication*>(QCoreApplication::instance()))
        app->setImageModified(true);
    return saved;
}

bool CMainWindow::writeCopyBeforeClosing()
{
    // Synchronous: the copy is written before the window goes.
    return saveTo(SaveRules::editedCopyPath(m_openedPath), true);
}
