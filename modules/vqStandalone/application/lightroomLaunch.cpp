/*
 * Handles a start made by the catalogue host: start() chooses between batch mode, one preset for
 * several files, and the normal main window, and returns an init code. Batch mode takes separate
 * launches that share a session id: one stores the chosen preset under the id, another reads it
 * back and processes one file. Both ways of processing files go through applyPresetAndSave(),
 * which checks the target before it touches the engine.
 */
#include "lightroomLaunch.h"

#include "Application.h"
#include "appExitCode.h"

#include <batchProcessing/pluginBatchDlg.h>

#include <correctionEngine/CELoader.h>
#include <correctionEngine/presetDictionary.h>
#include <interfaces/IApplication.h>
#include <interfaces/IUsageStatistics.h>
#include <keys/commandLineOptions.h>
#include <keys/textHelpers.h>
#include <loggerSupport/qovLog.h>
#include <mainWindow/hostSaveFile.h>
#include <mainWindow/saveRules.h>
#include <processEngine/IProcessEngine.h>
#include <processEngine/savedImageFacts.h>
#include <utilsWidgets/widgets/messageBox.h>
#include <vqPresets/presetUtils.h>

#include <Qov/FileFormat.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

namespace LightroomLaunch {

namespace {

// The start-up's init codes of this launch module (appExitCode.h maps them to
// exit codes: 2 gives 0, 3 gives 1, 4 gives 2, 7 gives -1).
constexpr int kProcessed = 2;
// These numbers must stay in step with the cases of exitCodeFromInitCode(): 3 matches
// kPresetChosen there and gives exit code 1.
constexpr int kPresetRecorded = 3;
// Has no case of its own there, so it falls to the default and gives exit code 2.
constexpr int kNothingChosen = 4;

// Free functions have no tr() of their own, so the texts are looked up in the "CApplication"
// context.
QString tr(const char* text)
{
    return QCoreApplication::translate("CApplication", text);
}

QString option(const QHash<QString, QString>& options, const char* name)
{
    return options.value(QString::fromLatin1(name));
}

// The format is judged from the path alone. The folder is tested rather than the file, which need
// not exist yet.
bool isWritableTarget(const QString& target)
{
    if (!SaveRules::isSaveableFormat(Qov::GetFileFormatFromPath(target.toStdString()))) {
        LOG_E("Not written: " << target << " is neither JPEG nor TIFF");
        return false;
    }
    const QFileInfo folder(QFileInfo(target).absolutePath());
    if (!folder.isDir() || !folder.isWritable()) {
        LOG_E("Not written: the folder of " << target << " takes no file");
        return false;
    }
    return true;
}

// A run of the catalogue host's batch modes as a session of the usage
// statistics: such a run has no window, whose first showing and whose quit
// report the session otherwise. The session ends on every way out of the run,
// with the events under way given their bounded time to leave.
class CHostSession
{
public:
    explicit CHostSession(CApplication& app)
        : m_app(app)
    {
        if (IUsageStatistics* statistics = m_app.usageStatistics())
            statistics->sessionStarted();
    }
    ~CHostSession()
    {
        if (IUsageStatistics* statistics = m_app.usageStatistics()) {
            // The duration counts from the application's start, not from this object's
            // construction, so it includes the start-up. The end is reported before
            // finishPendingEvents(), so that it can still leave with the other events.
            statistics->sessionEnded(m_app.startTime().secsTo(QDateTime::currentDateTime()));
            statistics->finishPendingEvents();
        }
    }
    CHostSession(const CHostSession&) = delete;
    CHostSession& operator=(const CHostSession&) = delete;

private:
    // Held by reference, so the application must outlive the session object.
    CApplication& m_app;
};

// The preset chosen in the dialog, or empty when it was cancelled.
QString choosePreset()
{
    CPluginBatchDlg dialog;
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedPresetId();
}

// Applies one chosen preset to each path and saves over the input file. A missing engine does not
// end the run: each file then counts as failed, and the result box reports it.
int multipleSelection(CApplication& app, const QStringList& paths)
{
    LOG_D("Lightroom edit in... for multiple files");
    IProcessEngine* engine = app.ensureProcessEngine();
    // Created before the dialog, so a cancelled choice is reported as a session too.
    const CHostSession session(app);
    const QString presetId = choosePreset();
    if (presetId.isEmpty())
        return kNothingChosen;
    int written = 0;
    for (const QString& path : paths) {
        LOG_D("Edit in... " << path);
        if (engine && applyPresetAndSave(*engine, path, presetId, path))
            ++written;
    }
    // With 5 paths and 3 written, 2 count as failed; the second sentence of the result text
    // appears only above 0.
    const int failed = int(paths.size()) - written;
    if (IUsageStatistics* statistics = app.usageStatistics())
        statistics->batchDone(false, paths.size(), written, failed, presetId);
    LOG_D("uNumOKProcFiles = " << written);
    LOG_D("uNumBadlyProcFiles = " << failed);
    const QString highlight = QStringLiteral("<span style=\"color:#a13f1b;\">%1</span>");
    const auto count = [&](int n) { return highlight.arg(tr("%1 image(s)").arg(n)); };
    QString text = tr("%1 were successfully processed").arg(count(written));
    if (failed > 0)
        text += QStringLiteral(".<br>") + tr("%1 could not be processed.").arg(count(failed));
    QOV_ztnv7::CMessageBox::information(nullptr, tr("Batch processing results"), text, QMessageBox::Ok);
    // The init code is the same however many files failed; the counts go to the log, the
    // statistics and the box.
    return kProcessed;
}

// Stores the choice under the session id, where processStep() of a later launch finds it. Without
// an id or a preset nothing is stored.
int selectPresetStep(const QString& session)
{
    LOG_D("Select preset mode is on");
    const QString presetId = choosePreset();
    if (session.isEmpty() || presetId.isEmpty())
        return kNothingChosen;
    CPresetUtils::setSessionPreset(session, presetId);
    return kPresetRecorded;
}

// Processes the one file named by fileToOpen(). A missing preset, input or engine, an input that
// cannot be loaded and a failed save all return kStartFailed, which becomes exit code -1.
int processStep(CApplication& app, const QString& presetId, const QString& output)
{
    LOG_D("Select preset mode is off");
    const QString input = app.fileToOpen();
    if (presetId.isEmpty() || input.isEmpty())
        return AppInitCode::kStartFailed;
    // Tested before the engine is requested, so an unsupported input ends the run early.
    if (!CeUtils::isSupportedForLoading(input, 1))
        return AppInitCode::kStartFailed;
    LOG_D("Process file in batch mode: " << input);
    IProcessEngine* engine = app.ensureProcessEngine();
    if (!engine)
        return AppInitCode::kStartFailed;
    // Without an output path the result replaces the input.
    const bool saved = applyPresetAndSave(*engine, input, presetId, output.isEmpty() ? input : output);
    return saved ? kProcessed : AppInitCode::kStartFailed;
}

int batchMode(CApplication& app, const QHash<QString, QString>& options)
{
    LOG_D("Batch mode is on");
    const QString session = option(options, CommandLineOptions::kSession);
    // Any text asks for the choice, "false" as well.
    if (!option(options, CommandLineOptions::kSelectPreset).isEmpty())
        return selectPresetStep(session);
    // Created after the preset step has returned, so a launch that just chooses a preset reports
    // no session. The variable `session` is the host's id, not this object.
    const CHostSession usageSession(app);
    return processStep(app, CPresetUtils::sessionPreset(session), option(options, CommandLineOptions::kSaveImage));
}

} // namespace

bool applyPresetAndSave(IProcessEngine& engine, const QString& input, const QString& presetId, const QString& target)
{
    // Checked before anything is opened: nothing is written where it cannot be.
    if (!isWritableTarget(target))
        return false;
    // A missing lookup yields an empty dictionary and so ends in the same error as an unknown
    // preset.
    const IPresetLookup* presets = presetLookup();
    const Qov::Dictionary dictionary = presets ? presets->dictionaryForPreset(presetId) : Qov::Dictionary();
    if (dictionary.IsEmpty()) {
        LOG_E("No preset " << presetId);
        return false;
    }
    // multipleSelection() reuses one engine for file after file, so it is reset before each open.
    // This also covers a previous call that returned early on a failed open.
    engine.resetBeforeOpen();
    if (!engine.openFile(input, true, Qov::Dictionary(), nullptr)) {
        LOG_E("Cannot open " << input);
        return false;
    }
    engine.clearAfterImageParams(true);
    engine.addCEDictionaryParameters(dictionary);
    const int quality = SaveRules::effectiveJpegQuality(SaveRules::kDefaultJpegQuality, LaunchMode::Lightroom);
    // The engine writes to the temporary path it is handed, not to the target, which may be the
    // very file opened as input.
    const bool saved = HostSaveFile::writeThroughTemporary(target, [&](const QString& temporary) {
        return engine.saveOpenedFileSync(temporary, quality, false, false, Qov::kFileFormatUnknown, false);
    });
    auto* app = dynamic_cast<IApplication*>(QCoreApplication::instance());
    // Must come before the reset below, because the facts and parameters are read from the engine
    // while the image is still open. Failed saves are not reported.
    if (IUsageStatistics* statistics = app ? app->usageStatistics() : nullptr; statistics && saved)
        statistics->imageSaved(savedImageFacts(engine, Qov::GetFileFormatFromPath(target.toStdString()), presetId),
                               engine.getCurrentParameters());
    engine.resetBeforeOpen();
    return saved;
}

// The order of the tests decides: batch mode wins even when several paths are given, and it does
// not look at them. Two or more paths go to multipleSelection(). A single path is used only when
// no file to open was set before, so it never replaces that one.
int start(CApplication& app, const QHash<QString, QString>& options, const QStringList& positional)
{
    if (stringToBool(option(options, CommandLineOptions::kBatchMode)))
        return batchMode(app, options);
    if (positional.size() >= 2)
        return multipleSelection(app, positional);
    if (app.fileToOpen().isEmpty() && positional.size() == 1)
        app.setFileToOpen(positional.first());
    return app.startApp() ? AppInitCode::kMainWindowStarted : AppInitCode::kStartFailed;
}

} // namespace LightroomLaunch
