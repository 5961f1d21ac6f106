/*
 * Runs the desktop program from launch to exit code: parses the command line, decides between
 * stand-alone and host launches, starts the correction engine, opens what the launch named and
 * answers the host. The caller runs initialize() first and then, depending on the code it returns,
 * run(). Steps that other modules supply go through m_hooks, and the main window is reached only
 * through IShellMainWindow. Later launches do not open a second program: their paths arrive as
 * messages and follow the same path classification as the launch's own. The engine-started and
 * picture-changed flags belong to the process, not to the object.
 */
#include "Application.h"

#include "PSHelper.h"
#include "QtLocalPeer.h"
#include "appExitCode.h"
#include "commandLineHelp.h"
#include "launchPaths.h"
#include "metaTypes.h"
#include "photoshopLaunch.h"

#include <keys/commandLineOptions.h>
#include <mainWindow/mainWindowTexts.h>
#include <keys/exchangeKeys.h>
#include <keys/interfaceConstants.h>
#include <keys/settingsKeys.h>
#include <keys/textHelpers.h>
#include <loggerSupport/logFileStart.h>
#include <loggerSupport/qovLog.h>
#include <processEngine/IProcessEngine.h>
#include <undo/UndoController.h>

#include <Qov/FileFormat.h>
#include <Qov/ImageStatus.h>
#include <Qov/Metadata.h>
#include <Qov/SaveRecord.h>
#include <utilsWidgets/appSetup/sharedUtils.h>
#include <utilsDll/language/languageManager.h>
#include <utilsDll/launchFlags.h>
#include <utilsDll/qovConstants.h>
#include <utilsDll/settings/settings.h>
#include <utilsWidgets/widgets/customQovAppStyle.h>
#include <utilsWidgets/widgets/interfaceHooksInstall.h>
#include <utilsWidgets/widgets/messageBox.h>
#include <vqPresets/presetUtils.h>
#include <correctionEngine/commonTexts.h>
#include <utilsDll/platform/fileManagement.h>
#include <shellServices/vqUtils.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMetaObject>
#include <QSslConfiguration>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <exception>

namespace {

// Process-wide, since the static accessors below must work without an application object.
// s_engineStarted pairs start() with release(); s_pictureChanged feeds the exit code in run() and
// runPhotoshop().
bool s_engineStarted = false;
bool s_pictureChanged = false;
// Longest wait, in milliseconds, for the running instance to take a message, so a hung instance
// delays this launch by about five seconds and no more.
constexpr int kSendMessageTimeoutMs = 5000;
// How often messages held back by a modal dialog are looked at again.
constexpr std::chrono::milliseconds kDefaultPendingMessageInterval(250);
constexpr char kOrganizationDomain[] = "tintora.example";

// Holds the engine in a function-local static, built on first use. It starts out as the
// unavailable engine and setCorrectionEngine() ignores null, so callers may dereference the result
// without a check.
std::unique_ptr<ICorrectionEngine>& correctionEngine()
{
    static std::unique_ptr<ICorrectionEngine> engine = std::make_unique<CUnavailableCorrectionEngine>();
    return engine;
}

// True when the name, without its leading dashes, is in CommandLineOptions::kAll. The comparison
// is exact and case-sensitive.
bool isAcceptedOption(const QString& name)
{
    // toLatin1() replaces characters it cannot represent, so the name is converted back and
    // compared: a name outside Latin-1 is turned down here instead of matching by its replacement
    // characters.
    const QByteArray latin = name.toLatin1();
    if (QString::fromLatin1(latin) != name)
        return false;
    for (std::string_view accepted : CommandLineOptions::kAll) {
        if (accepted == std::string_view(latin.constData(), static_cast<size_t>(latin.size())))
            return true;
    }
    return false;
}

} // namespace

CApplication::CApplication(int& argc, char** argv)
    : StandaloneApplicationPlatform(argc, argv)
    , m_startTime(QDateTime::currentDateTime())
    , m_hooks(std::make_unique<CStartupHooks>())
    , m_pendingMessageInterval(kDefaultPendingMessageInterval)
{
    // Qt derives the default places of settings and application data from these names, so they are
    // set before anything reads a setting or asks for a standard path.
    setOrganizationName(QOV_ztnv7::kOrganizationName);
    setOrganizationDomain(QString::fromLatin1(kOrganizationDomain));
    setApplicationName(QOV_ztnv7::kApplicationName);
    QOV_ztnv7::installInterfaceHooks();
    QOV_ztnv7::addApplicationFonts();
    QOV_ztnv7::setupApplicationIcon();
    // platform() may be null, here and wherever it is used below. Its hook comes last, when names,
    // fonts and icon are already in place.
    if (platform())
        platform()->onApplicationConstructed(argc, argv);
}

CApplication::~CApplication()
{
    QFontDatabase::removeAllApplicationFonts();
    QOV_ztnv7::setNotFirstLaunch();
    // The window goes before the process engine because it was built with a raw pointer to that
    // engine. Deleting is harmless when the window is already gone, as the pointer is then null.
    // The hooks release their singletons only after both.
    delete m_mainWindow.data();
    m_processEngine.reset();
    m_hooks->releaseSingletons();
    if (platform())
        platform()->onApplicationAboutToBeDestroyed();
}

CApplication* CApplication::instance()
{
    // Null when there is no application object or when it is of another class; showAboutDialog()
    // relies on this.
    return qobject_cast<CApplication*>(QCoreApplication::instance());
}

// Replaces the default hooks. Null is ignored, so m_hooks can be used everywhere without a check.
// To take part in the whole start-up, hooks must be set before initialize(), which calls them from
// its first steps on.
void CApplication::setStartupHooks(std::unique_ptr<CStartupHooks> hooks)
{
    if (hooks)
        m_hooks = std::move(hooks);
}

// Set the engine before startEngine(): s_engineStarted is not reset here, so an engine swapped in
// later would count as started and be released without its start() having run.
void CApplication::setCorrectionEngine(std::unique_ptr<ICorrectionEngine> engine)
{
    if (engine)
        correctionEngine() = std::move(engine);
}

// ---- Engine and process-wide flags ----

bool CApplication::startEngine()
{
    // Repeated calls succeed at once, without a second start() or a second clean-up task.
    if (s_engineStarted)
        return true;
    // The flag takes the result of start(), so after a failure it stays false, releaseEngine()
    // does nothing and a later call tries again.
    s_engineStarted = correctionEngine()->start();
    if (!s_engineStarted) {
        QOV_ztnv7::CMessageBox::warning(nullptr, tr("Warning"), QStringLiteral("Initializing CE"), QMessageBox::Ok);
        return false;
    }
    // What saves of an earlier run left half-written when they were killed;
    // reading the folders they wrote to is no work for the interface.
    QThreadPool::globalInstance()->start([] {
        // Runs on a pool thread, so nothing here may touch widgets or members of the application.
        // The lambda captures nothing for that reason.
        if (const int removed = Qov::RemoveAbandonedSaves(); removed > 0)
            LOG_I("Removed " << removed << " partial files of saves that never ended");
    });
    return s_engineStarted;
}

bool CApplication::isEngineStarted()
{
    return s_engineStarted;
}

// Releases only what startEngine() started, and clears the flag so that a second call does
// nothing. The engine object itself stays and can be started again.
void CApplication::releaseEngine()
{
    if (!s_engineStarted)
        return;
    correctionEngine()->release();
    s_engineStarted = false;
}

// Marks that the picture goes back to the caller. initialize() clears the mark, and run() turns it
// into exit code 0 rather than 3.
void CApplication::setPictureChanged(bool changed)
{
    s_pictureChanged = changed;
}

bool CApplication::isPictureChanged()
{
    return s_pictureChanged;
}

// ---- Command line ----

bool CApplication::parseCmdParams(QStringList arguments, Options* options, QStringList* positional,
                                  QStringList* unknownOptions)
{
    // Each output pointer may be null when the caller does not need that result. The two lists are
    // emptied here, but the options are only added to, so the caller clears them, as initialize()
    // does.
    if (positional)
        positional->clear();
    if (unknownOptions)
        unknownOptions->clear();
    // Collects the arguments that belong to no option. They become the positional list, which is
    // later read as paths.
    const auto unknown = [positional](const QString& argument) {
        LOG_D("Unknown argument name: " << argument);
        if (positional)
            positional->append(argument);
    };
    // An unknown option lands in both lists, whole and with its dashes. Its place in the second
    // list is what lets initialize() refuse the launch before the positional list is opened as
    // files.
    const auto unknownOption = [&unknown, unknownOptions](const QString& argument) {
        unknown(argument);
        if (unknownOptions)
            unknownOptions->append(argument);
    };
    const auto store = [options](const QString& name, const QString& value) {
        if (options)
            options->insert(name, value);
    };
    // A name left without a value is dropped, except "show-about", whose
    // value is never read: given alone it still asks for the about box.
    QString pending;
    // Called wherever a waiting name can no longer get a value: at the next option, at the
    // end-of-options mark and after the last argument.
    const auto dropPending = [&pending, &store] {
        if (pending == QLatin1String(CommandLineOptions::kShowAbout))
            store(pending, QString());
        pending.clear();
    };

    bool optionsEnded = false;
    // Starts at 1 because argument 0 is the program itself. An accepted option takes its value
    // either after "=" or from the next word. With an accepted name N, "--N a b" stores a under N
    // and leaves b positional, while "--N --M c" drops N and stores c under M.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (optionsEnded) {
            unknown(argument);
        } else if (argument == QLatin1String(CommandLineHelp::kEndOfOptions)) {
            // What follows is a file, whatever its name starts with.
            dropPending();
            optionsEnded = true;
        } else if (argument.startsWith(QLatin1String("--"))) {
            // A new option ends the wait of the previous one, so a word starting with two dashes
            // is not taken as a value. Such a value has to be written with "=".
            dropPending();
            const QString body = argument.mid(2);
            if (body.contains(QLatin1Char('='))) {
                const QStringList parts = body.split(QLatin1Char('='));
                if (isAcceptedOption(parts.at(0)))
                    store(parts.at(0), parts.at(1));
                else
                    unknownOption(argument);
            } else if (isAcceptedOption(body)) {
                // The name waits here without being stored yet; the next plain word becomes its
                // value.
                pending = body;
            } else {
                unknownOption(argument);
            }
        } else if (!pending.isEmpty()) {
            // A later value for the same name replaces the earlier one, since the options are
            // inserted by name.
            store(pending, argument);
            pending.clear();
        } else {
            unknown(argument);
        }
    }
    // The last argument may have been a name still waiting for its value.
    dropPending();
    return true;
}

void CApplication::addArgsToLog(const QStringList& arguments)
{
    // The program name is not counted, and qMax keeps an empty list at 0 instead of -1.
    LOG_D(QStringLiteral("Num args: %1").arg(qMax<qsizetype>(arguments.size() - 1, 0)));
    for (qsizetype i = 1; i < arguments.size(); ++i)
        LOG_D("arg " << i << ": " << arguments.at(i));
}

bool CApplication::hasOption(const char* name) const
{
    return m_options.contains(QString::fromLatin1(name));
}

// Gives an empty string both for a missing option and for one with an empty value; use hasOption()
// where the difference matters.
QString CApplication::optionValue(const char* name) const
{
    return m_options.value(QString::fromLatin1(name));
}

// ---- Launch mode ----

LaunchMode CApplication::launchModeFor(const QString& launchModule)
{
    // An empty module name means that no host started the program. Any other name must match a
    // known one exactly, including case, or it counts as unknown.
    if (launchModule.isEmpty())
        return LaunchMode::Standalone;
    if (launchModule == QLatin1String(CommandLineOptions::kPluginPhotoshop))
        return LaunchMode::Photoshop;
    if (launchModule == QLatin1String(CommandLineOptions::kPluginLightroom))
        return LaunchMode::Lightroom;
    return LaunchMode::UnknownModule;
}

// Gives each launch mode its own crash flag, so a crash under one host is not taken for one of the
// stand-alone program. An unknown module yields an empty key.
QString CApplication::crashWatcherKey(const QString& launchModule)
{
    switch (launchModeFor(launchModule)) {
    case LaunchMode::Standalone:
        return QString::fromLatin1(CrashFlagKeys::kStandalone);
    case LaunchMode::Photoshop:
        return QString::fromLatin1(CrashFlagKeys::kPhotoshop);
    case LaunchMode::Lightroom:
        return QString::fromLatin1(CrashFlagKeys::kLightroom);
    case LaunchMode::UnknownModule:
        break;
    }
    ASSERT_X(false, "");
    return {};
}

QString CApplication::launchedInstanceName() const
{
    switch (launchMode()) {
    case LaunchMode::Standalone:
        return QStringLiteral("Standalone");
    case LaunchMode::Lightroom:
        return QStringLiteral("Lightroom");
    case LaunchMode::Photoshop: {
        // One launch module serves both editions of the host, so the name in the exchange record
        // tells them apart: any name containing "element", in any case, gives "Elements", and
        // other names give "Photoshop". With no name in the record the result is empty.
        const QString host = QString::fromStdString(m_photoshopData.bytes(PhotoshopDataKeys::kHostAppName));
        if (host.isEmpty())
            return {};
        return host.contains(QLatin1String("element"), Qt::CaseInsensitive) ? QStringLiteral("Elements")
                                                                            : QStringLiteral("Photoshop");
    }
    case LaunchMode::UnknownModule:
        break;
    }
    ASSERT_X_RETURN_VALUE(false, "Bug!!!", QString());
    return {};
}

// An unknown module does not count as a host, although it came from a plug-in option.
bool CApplication::isHostLaunch() const
{
    const LaunchMode mode = launchMode();
    return mode == LaunchMode::Photoshop || mode == LaunchMode::Lightroom;
}

bool CApplication::presetCardIdAvailable(const QString& presetId)
{
    return m_hooks->hasPresetInfo(presetId);
}

// ---- Start-up ----

int CApplication::initialize()
{
    return initialize(arguments());
}

int CApplication::initialize(const QStringList& commandLine)
{
    // 1, 2: engine version, command line.
    LOG_D("CE version: " << correctionEngine()->frameworkVersion());
    // Everything an earlier call may have left is reset first, so the results below depend only on
    // this command line.
    m_options.clear();
    m_exitCodeFilePath.clear();
    m_handOverDelivered = false;
    m_windowStateStoredForPS = false;
    m_crashTestEntriesEnabled = false;
    m_launchedWithFiles = false;
    parseCmdParams(commandLine, &m_options, &m_positional, &m_unknownOptions);
    // 3: the old documents folder, once.
    moveDocumentsProductFolderToStorageLocation();
    // 4, 5: launch module and the crash watcher's session.
    m_launchModule = optionValue(CommandLineOptions::kPluginName);
    // The key depends on the launch module, so the module must be read first. Starting the watcher
    // this early puts the rest of the start-up inside the watched session, and the state of the
    // previous session is kept for later.
    m_previousSessionState = m_hooks->startCrashWatcherModule(crashWatcherKey(m_launchModule));
    // 6, 7: print link (stand-alone only) and statistics.
    if (launchMode() == LaunchMode::Standalone)
        m_hooks->createPrintLink(*this);
    m_hooks->createStatisticsHandler(*this);
    // 8, 9: language and shared texts.
    QOV_ztnv7::CLanguageManager::getInstance().loadLanguageForApp();
    commonTexts();
    // 10: the sessions file, rewritten whole without its expired sessions;
    // an unreadable one is kept aside. The document engine finds presets
    // through the preset library.
    CPresetUtils::installPresetLibraryLookup();
    CPresetUtils::removeExpiredSessions();
    // 11, 12, 13, 14: messages of later launches, arguments, metatypes.
    connect(this, &QtSingleApplication::messageReceived, this, &CApplication::onSingleApplicationMessageReceived,
            Qt::UniqueConnection);
    addArgsToLog(commandLine);
    registerMetaTypes();
    s_pictureChanged = false;
    // 15: style.
    setStyle(new QOV_ztnv7::CustomQovAppStyle());

    // 16: terminate at once.
    if (stringToBool(optionValue(CommandLineOptions::kTerminateApp)))
        return AppInitCode::kTerminateApp;
    // A user's command line with an option the program does not know is
    // refused by that option's name: its words are no files to open. Before
    // the hand-over, so a running instance is given nothing; and on the
    // terminal it was typed in, as any command refuses a bad option: a box
    // would hold that terminal until someone found and closed it.
    if (!hasOption(CommandLineOptions::kPluginName) && !m_unknownOptions.isEmpty()) {
        // The instance lock has not been looked at yet, so it is not known whether another process
        // writes the log. The log is therefore opened in the same way as for a hand-over below.
        QOV_ztnv7::startLogFile(false);
        const QString text = tr("The command line holds an option the program does not know: %1. The options "
                                "it takes are listed by --help.")
                                 .arg(m_unknownOptions.join(QStringLiteral(", ")));
        LOG_W(text);
        printRefusal(text);
        return AppInitCode::kStartFailed;
    }

    // 17: a launch by a host never forwards; otherwise a running instance
    // takes this launch's paths.
    if (!hasOption(CommandLineOptions::kPluginName)) {
        // The three outcomes differ in who may go on: the holder of the lock continues with the
        // start, a launch that finds it held elsewhere hands over its paths and ends, and without
        // a usable lock the start is refused.
        switch (peer()->lockStatus()) {
        case QtLocalPeer::LockStatus::HeldByThisProcess:
            QOV_ztnv7::startLogFile(true);
            break;
        case QtLocalPeer::LockStatus::HeldByOtherProcess: {
            // The running instance writes the log file: this launch adds its
            // few lines to it and leaves it where it is.
            QOV_ztnv7::startLogFile(false);
            // The working directory goes along because relative paths are meant from this launch's
            // directory, not from that of the running instance.
            const QString message = forwardedMessage(m_positional, QDir::currentPath());
            m_handOverDelivered = sendMessage(message, kSendMessageTimeoutMs);
            LOG_D(
                "Arguments handed to the running instance: " << (m_handOverDelivered ? "delivered" : "not delivered"));
            // The same code is returned whether or not the message arrived; m_handOverDelivered
            // holds the difference.
            return AppInitCode::kSentToRunningInstance;
        }
        case QtLocalPeer::LockStatus::Unavailable: {
            QOV_ztnv7::startLogFile(false);
            // Without the lock we can neither run as the first instance nor
            // reach one: say so instead of ending as if all went well.
            const QString text = tr("The program cannot start because its instance lock at %1 cannot be taken.")
                                     .arg(peer()->lockFilePath());
            LOG_E(text);
            QOV_ztnv7::CMessageBox::critical(nullptr, QString::fromLatin1(InterfaceConstants::kProductTitle), text);
            return AppInitCode::kStartFailed;
        }
        }
    } else {
        // A host's launch runs beside any other instance: it starts a file of
        // its own only when no other process writes the log.
        QOV_ztnv7::startLogFile(true);
    }

    // 18: the host's exchange record.
    if (launchMode() == LaunchMode::Photoshop) {
        // The same option means different things per host: for Photoshop it names the exchange
        // record, for Lightroom, further down, the photo to open.
        const QString record = QDir::toNativeSeparators(optionValue(CommandLineOptions::kProcessImage));
        if (!record.isEmpty())
            m_photoshopData.setFilePath(QFile::encodeName(record).toStdString());
        else
            ASSERT_X(false, "");
    }

    // 19: certificates are always verified.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Set on the default configuration, so it reaches every later connection that brings no
    // configuration of its own.
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    QSslConfiguration::setDefaultConfiguration(tls);

    // 20, 21: hardware collector, about box.
    m_hooks->startHardwareCollector(*this);
    // Handled before the correction engine starts, so the about box also appears where that engine
    // cannot run.
    if (hasOption(CommandLineOptions::kShowAbout)) {
        m_hooks->showAboutDialog(Qt::Popup | Qt::WindowStaysOnTopHint);
        return AppInitCode::kAboutBoxShown;
    }

    // 22: the correction engine.
    if (!startEngine())
        return AppInitCode::kStartFailed;

    // 23, 24, 25: exit-code file, crash-test entries, crash sender.
    m_exitCodeFilePath = optionValue(CommandLineOptions::kExitCodeFilePath);
    // Only a true value on the command line decides by itself. Without the option, or with a false
    // value, the stored setting is asked, so "false" here does not override a setting that is
    // true.
    if (hasOption(CommandLineOptions::kMakeCrashMenu)
        && stringToBool(optionValue(CommandLineOptions::kMakeCrashMenu))) {
        m_crashTestEntriesEnabled = true;
    } else {
        QOV_ztnv7::CSettings settings;
        const QString key = QString::fromLatin1(CommonSettingsKeys::kCrashForceRegister);
        m_crashTestEntriesEnabled = settings.contains(key) && stringToBool(settings.value(key).toString());
    }
    m_hooks->rebuildCrashSenderArguments();

    // 26, 27: the launch module.
    if (hasOption(CommandLineOptions::kPluginName)) {
        // An option given with an empty value gets here too: hasOption() is true while the mode is
        // Standalone. It falls to the default branch and is refused like an unknown module.
        switch (launchMode()) {
        case LaunchMode::Lightroom:
            QOV_ztnv7::setLastLaunchMode(QString::fromLatin1(LaunchModeNames::kLightroom));
            m_exitCodeXmlFilePath = optionValue(CommandLineOptions::kAppResultXmlFilePath);
            // A file that was set beforehand takes precedence over the one on the command line.
            if (m_fileToOpen.isEmpty())
                m_fileToOpen = QDir::toNativeSeparators(optionValue(CommandLineOptions::kProcessImage));
            ensureProcessEngine();
            return m_hooks->startLightroom(*this, m_options, m_positional);
        case LaunchMode::Photoshop:
            QOV_ztnv7::setLastLaunchMode(QString::fromLatin1(LaunchModeNames::kPhotoshop));
            // The record and its pixels are loaded before the hook runs, because showUI(), read
            // from that record, tells the hook whether a window is wanted.
            loadDataFromPS();
            return m_hooks->startPhotoshop(*this, m_photoshopData.showUI());
        default:
            LOG_E("unknown launch module " << m_launchModule);
            return AppInitCode::kStartFailed;
        }
    }
    QOV_ztnv7::setLastLaunchMode(QString::fromLatin1(LaunchModeNames::kStandalone));
    if (!m_positional.isEmpty()) {
        m_launchedWithFiles = true;
        return openLaunchFiles(m_positional);
    }
    return startApp() ? AppInitCode::kMainWindowStarted : AppInitCode::kStartFailed;
}

// Creates the process engine on first need and hands out the same one afterwards. The application
// owns it. Null means the hook made none; the next call then asks again, so callers check the
// result.
IProcessEngine* CApplication::ensureProcessEngine()
{
    if (!m_processEngine) {
        m_processEngine.reset(m_hooks->createProcessEngine());
        if (m_processEngine) {
            // The engine is already stored at this point, so a hook that calls
            // ensureProcessEngine() gets this engine instead of creating another.
            m_hooks->processEngineCreated(*this, m_processEngine.get());
            m_hooks->initializeCafManager(*this);
        }
    }
    return m_processEngine.get();
}

QWidget* CApplication::createMainWindowOnce(bool showFileBrowser, bool saveWithoutDialog, const QString& saveImagePath)
{
    // The window there is kept.
    ASSERT_X_RETURN_VALUE(!m_mainWindow, "Attempts to create main window twice", m_mainWindow.data());
    // The process engine passed on may be null. A null window is returned as it is, and the
    // callers treat it as a failed start.
    m_mainWindow =
        m_hooks->createMainWindow(*this, m_processEngine.get(), showFileBrowser, saveWithoutDialog, saveImagePath);
    ASSERT_X(!m_mainWindow || dynamic_cast<IShellMainWindow*>(m_mainWindow.data()),
             "The main window does not implement IShellMainWindow");
    return m_mainWindow.data();
}

IShellMainWindow* CApplication::shellWindow() const
{
    // A cross-cast from the widget to its interface. The result is null both when there is no
    // window and when the window lacks the interface, so one check covers both cases.
    return dynamic_cast<IShellMainWindow*>(m_mainWindow.data());
}

void CApplication::queueBatchProcessing(const QStringList& images)
{
    // Once the event loop runs, and only if the main window is still there.
    const QPointer<QWidget> window = m_mainWindow;
    // The lambda holds its own copy of the image list and a guarded pointer, which turns null if
    // the window is destroyed before the queued call runs.
    QMetaObject::invokeMethod(
        this,
        [window, images] {
            if (auto* shell = dynamic_cast<IShellMainWindow*>(window.data()))
                shell->startBatchProcessing(images);
        },
        Qt::QueuedConnection);
}

void CApplication::showMainWindow()
{
    IShellMainWindow* window = shellWindow();
    ASSERT_X_RETURN(window, "Bug!!!");
    // Shown first, then the pane width and the welcome pages, which thus work on a visible window.
    m_mainWindow->show();
    window->initSettingsPaneWidth();
    window->showOnboardingIfNeeded();
}

bool CApplication::startApp()
{
    const LaunchMode mode = launchMode();
    const bool standalone = mode == LaunchMode::Standalone || mode == LaunchMode::UnknownModule;
    LOG_D("application started in " << (standalone ? "standalone " : "plugin") << " mode");
    // A window that already exists is reused, and the engine, prefetch and window options below
    // are skipped with it.
    if (!m_mainWindow) {
        ensureProcessEngine();
        // The photo is read while the window is built.
        if (m_processEngine && !m_fileToOpen.isEmpty())
            m_processEngine->prefetchFile(m_fileToOpen);
        // Photoshop takes the picture back through the exchange record, so its window saves
        // without asking for a file; other launches do so only when the option says so.
        const bool saveWithoutDialog =
            mode == LaunchMode::Photoshop || stringToBool(optionValue(CommandLineOptions::kNoSaveDialog));
        if (!createMainWindowOnce(standalone, saveWithoutDialog, optionValue(CommandLineOptions::kSaveImage)))
            return false;
    }
    // The host's photo is no photo of the user's own: it stays out of the
    // recent images. The window shows with the photo already opening.
    if (!m_fileToOpen.isEmpty() && (!shellWindow() || !shellWindow()->openFile(m_fileToOpen, false)))
        return false;
    // Where a platform object exists, it shows the window in its own way; otherwise the widget is
    // shown directly.
    if (platform())
        platform()->showPlatformMainWindow(m_mainWindow.data());
    else
        m_mainWindow->show();
    // The welcome pages, on a plain start too; with a photo they follow its
    // first preview.
    if (IShellMainWindow* window = shellWindow())
        window->showOnboardingIfNeeded();
    return true;
}

// Returns the exit code of the process: 0 when a picture was changed, 3 when it was not. A
// Photoshop launch has an answer of its own, see runPhotoshop().
int CApplication::run()
{
    if (launchMode() == LaunchMode::Photoshop)
        return runPhotoshop();
    exec();
    // The catalogue host is told 0 only when its file was written.
    if (launchMode() == LaunchMode::Lightroom)
        return s_pictureChanged ? 0 : 3;
    // The "or" binds tighter than the "?", so either source of change gives 0: a picture marked as
    // changed, or changes held by the undo controller.
    return s_pictureChanged || Singleton<CUndoController>::instance().isPictureChanged() ? 0 : 3;
}

// Answers the host after the window closes, or at once when the record asks for no window. Returns
// -1 when there is no source image, no rendered picture or the save fails, 3 when the user left
// without saving for the host, and otherwise the exit code in the record.
int CApplication::runPhotoshop()
{
    if (!m_spImage) {
        LOG_D("m_spImage is nullptr");
        return -1;
    }
    const bool interactive = m_photoshopData.showUI();
    if (interactive)
        exec();
    // Only the window's save for the host marks the picture as going back;
    // a run without a window always renders.
    if (interactive && !s_pictureChanged) {
        // The record keeps the connector's "no answer" code: nothing is rewritten.
        LOG_D("The picture was not changed: no answer for the host");
        m_spImage.reset();
        return 3;
    }
    // A picture rendered earlier is used as it is. In an interactive run nothing is rendered here,
    // since the result must already exist when the window closes.
    if (!interactive && !m_renderedPSImage)
        renderImageForPS();
    int result = -1;
    if (!m_renderedPSImage) {
        LOG_D("m_renderedPSImage is nullptr");
        // The host's data is still passed to save(), with an empty picture, and the result stays
        // -1.
        PSHelper::save(PixelDataPtr(), m_photoshopData);
    } else if (PSHelper::save(m_renderedPSImage, m_photoshopData)) {
        result = m_photoshopData.exitCode();
    }
    // Counted as saved only once the host has the picture.
    if (result == 0 && m_windowStateStoredForPS)
        PhotoshopLaunch::reportHandBack(*this, m_psDictionary);
    // Both pictures are let go as soon as the answer is written; a second call would find no
    // source image and return -1.
    m_renderedPSImage = PixelDataPtr();
    m_spImage.reset();
    LOG_D("The host's answer: " << result << (m_windowStateStoredForPS ? " with the window state" : ""));
    return result;
}

void CApplication::loadDataFromPS()
{
    // Cleared before anything can fail, so after an early return runPhotoshop() finds no image and
    // answers -1 instead of sending back an old one.
    m_spImage.reset();
    m_psFileFormat = -1;
    if (!m_photoshopData.load())
        LOG_E("The host's record cannot be read: " << QString::fromStdString(m_photoshopData.filePath()));
    if (!m_photoshopData.loadProblem().empty())
        LOG_E("The host's exchange files are skipped: " << QString::fromStdString(m_photoshopData.loadProblem()));
    // A record that failed to load is logged above and does not stop here; only missing pixels end
    // the function.
    const QovImageProxyPtr image = PSHelper::load(m_photoshopData);
    ASSERT_X_RETURN(image, "No data is taken from Photoshop");
    std::shared_ptr<const Qov::Metadata::Metadata> metadata;
    const QString documentPath = QString::fromStdString(m_photoshopData.originalImageFilePath());
    // A document that was never saved has no file on disk. The file format then stays -1 and the
    // metadata comes from the record instead.
    if (!documentPath.isEmpty() && QFileInfo(documentPath).isFile()) {
        LOG_D("Load exif from image file path: " << documentPath);
        Qov::ImageStatus status;
        metadata = Qov::Metadata::LoadMetadata(documentPath.toStdString(), status);
        if (!metadata)
            LOG_E("Error loading metadata from file: " << documentPath << "\n"
                                                       << QString::fromStdString(status.GetMessage()));
        m_psFileFormat = Qov::GetFileFormat(documentPath.toStdString());
    }
    // Also reached when the file exists but its metadata could not be read; the file format found
    // above is kept in that case.
    if (!metadata) {
        LOG_D("Image file path is unkown. Exif is extracted from XMP.");
        metadata = PSHelper::createMetadataFromPhotoshopData(m_photoshopData);
    }
    if (metadata)
        image->setMetadata(metadata);
    m_spImage = image;
}

// Without a process engine nothing changes and m_renderedPSImage stays as it was, which
// runPhotoshop() reports as -1 if it is empty. The parameters are taken right after the render, so
// they describe the picture that is handed back.
void CApplication::renderImageForPS()
{
    if (!m_processEngine)
        return;
    m_renderedPSImage = m_processEngine->processOpenedImageForPS();
    m_psDictionary = m_processEngine->getCurrentParameters();
    LOG_D("m_renderedPSImage=" << static_cast<const void*>(m_renderedPSImage.data()));
}

// Reads back what storeWindowStateForPhotoshop() wrote: Base64 text around a 32-bit count and then
// the entries. The result is all or nothing: a damaged entry discards those read before it, so the
// window is never restored from half a state.
QList<QByteArray> CApplication::windowStateForPhotoshop() const
{
    if (launchMode() != LaunchMode::Photoshop)
        return {};
    const std::string stored = m_photoshopData.pluginData();
    if (stored.empty())
        return {};
    const QByteArray decoded = QByteArray::fromBase64(QByteArray(stored.data(), static_cast<qsizetype>(stored.size())));
    QDataStream stream(decoded);
    quint32 count = 0;
    // Two entries of 3 and 5 bytes take 4 + 7 + 9 = 20 bytes, so counts up to 20 / 4 = 5 pass the
    // check below and 2 is accepted. A count of a million in the same 20 bytes is refused before
    // the loop.
    stream >> count;
    // Each entry takes at least its four length bytes: a count the data
    // cannot hold is a damaged state.
    if (stream.status() != QDataStream::Ok || count > quint32(decoded.size() / 4))
        return {};
    QList<QByteArray> state;
    for (quint32 i = 0; i < count; ++i) {
        QByteArray entry;
        stream >> entry;
        if (stream.status() != QDataStream::Ok)
            return {};
        state.append(entry);
    }
    return state;
}

// Keeps the window state in the record's plug-in data, where the next launch for the host can find
// it. Other launch modes have no record and are left alone.
void CApplication::storeWindowStateForPhotoshop(const QList<QByteArray>& state)
{
    if (launchMode() != LaunchMode::Photoshop)
        return;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The count is written even for an empty list, so an empty state is stored as well and reads
    // back as an empty list.
    stream << quint32(state.size());
    for (const QByteArray& entry : state)
        stream << entry;
    // Base64 turns the binary stream into plain ASCII for the record.
    const QByteArray text = bytes.toBase64();
    if (text.isEmpty())
        return;
    m_photoshopData.setByteArray("pPluginData", std::string(text.constData(), static_cast<size_t>(text.size())));
    // From here on, runPhotoshop() reports the hand-back with its parameters, provided the host
    // accepted the picture.
    m_windowStateStoredForPS = true;
}

int CApplication::showAboutDialog(Qt::WindowFlags flags)
{
    CApplication* app = instance();
    // Also works before the application object exists: a temporary set of default hooks then shows
    // the box.
    return app ? app->m_hooks->showAboutDialog(flags) : CStartupHooks().showAboutDialog(flags);
}

// ---- Files given at launch and by later launches ----

void CApplication::warnUnsupportedFiles(const QStringList& paths, bool givenOnTheCommandLine)
{
    const CommonTexts& texts = commonTexts();
    // One file is named with its reason; of several, each is named.
    QStringList names;
    for (const QString& path : paths)
        names << QFileInfo(path).fileName();
    QString text = paths.size() == 1 ? MainWindowTexts::notLoadableFileText(paths.first())
                                     : texts.unsupportedFileTypes + QLatin1Char('\n') + names.join(QStringLiteral(", "));
    // A name that could not be read is what stops the file, not its type.
    for (const QString& path : paths) {
        // The first such name replaces the whole message, even when several files were refused.
        if (QOV_ztnv7::hasUndecodableName(path)) {
            text = texts.undecodableFileName.arg(QFileInfo(path).fileName());
            break;
        }
    }
    LOG_W(text);
    // Typed in a terminal, the refusal is there too, each file on a line.
    if (givenOnTheCommandLine) {
        for (const QString& path : paths) {
            const QString line = QOV_ztnv7::hasUndecodableName(path)
                                     ? texts.undecodableFileName.arg(QFileInfo(path).fileName())
                                     : MainWindowTexts::notLoadableFileText(path);
            printRefusal(line);
        }
    }
    QOV_ztnv7::CMessageBox::warning(nullptr, QString::fromLatin1(InterfaceConstants::kProductTitle), text,
                                    QMessageBox::Ok);
}

void CApplication::printRefusal(const QString& text)
{
    QString line = text;
    // Line breaks become blanks so that each refusal takes exactly one line on the terminal.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Written in the local 8-bit encoding, which the terminal expects, and flushed so the text is
    // out even if the process ends soon after.
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

int CApplication::openLaunchFiles(const QStringList& paths)
{
    // The kinds are tried in a fixed order: folders, then images, then preset files. With a folder
    // among the paths, only the first folder is opened and the files beside it are not.
    const CLaunchPaths found = classifyLaunchPaths(paths);
    if (!found.accepted()) {
        warnUnsupportedFiles(paths, true);
        return AppInitCode::kStartFailed;
    }
    ensureProcessEngine();

    if (!found.folders.isEmpty()) {
        if (!createMainWindowOnce(true, false, QString()))
            return AppInitCode::kStartFailed;
        openFolderByDropOnBinaryApp(found.folders.first());
        showMainWindow();
        return AppInitCode::kRunEventLoop;
    }
    if (found.hasImages) {
        if (found.images.size() == 1) {
            // The photo is read while the window is built.
            if (m_processEngine)
                m_processEngine->prefetchFile(found.images.first());
            // A single photo opens in the editor, so the window is built without the file browser;
            // a folder or several images get the browser.
            if (!createMainWindowOnce(false, false, QString()) || !shellWindow())
                return AppInitCode::kStartFailed;
            // The window is shown only after the file opened, so a refused photo ends the launch
            // without an empty window appearing.
            if (!shellWindow()->openFile(found.images.first(), true)) {
                // The window said why; the terminal the file was named in learns which.
                printRefusal(MainWindowTexts::refusedFileText(found.images.first(), QString()));
                return AppInitCode::kStartFailed;
            }
            showMainWindow();
            return AppInitCode::kRunEventLoop;
        }
        if (!createMainWindowOnce(true, false, QString()) || !shellWindow())
            return AppInitCode::kStartFailed;
        showMainWindow();
        // Lets the window just shown handle its waiting events before the batch is queued.
        QCoreApplication::processEvents();
        // The refused paths go along with the images, so the batch receives everything the user
        // named, the images first.
        queueBatchProcessing(found.images + found.refused);
        return AppInitCode::kRunEventLoop;
    }

    // Preset files.
    if (!createMainWindowOnce(m_fileToOpen.isEmpty(), false, QString()) || !shellWindow())
        return AppInitCode::kStartFailed;
    showMainWindow();
    if (!found.images.isEmpty()) {
        // Gives the new window a moment to appear before the import starts.
        QOV_ztnv7::waitWithProcessingEvents(10);
        // In this branch hasImages is false, and the list named images holds the preset files.
        m_hooks->importPresets(found.images);
        if (IShellMainWindow* window = shellWindow())
            window->setExportAllPresetsEnabled(CPresetUtils::hasCustomPresets());
    }
    return AppInitCode::kRunEventLoop;
}

void CApplication::openImageByDropOnBinaryApp(const QString& path)
{
    IShellMainWindow* window = shellWindow();
    ASSERT_X_RETURN(window, "Bug!!!");
    ASSERT_X_RETURN(m_processEngine, "Bug!!!");
    // Opens directly when no edit can be lost: either the browser is shown or the undo controller
    // knows of no change. Otherwise the path goes to the window's onOpen(), and only while the
    // window is enabled.
    if (window->isFileBrowserShown() || !Singleton<CUndoController>::instance().isPictureChanged()) {
        window->openFile(path, true);
        return;
    }
    if (m_mainWindow->isEnabled())
        window->onOpen(path);
}

void CApplication::openFolderByDropOnBinaryApp(const QString& path)
{
    IShellMainWindow* window = shellWindow();
    ASSERT_X_RETURN(window, "Bug!!!");
    ASSERT_X_RETURN(m_processEngine, "Bug!!!");
    // With a changed picture in the editor, the folder is passed to onClose(), so the window deals
    // with that picture before the folder is shown.
    if (!window->isFileBrowserShown() && Singleton<CUndoController>::instance().isPictureChanged()) {
        window->onClose(path);
        return;
    }
    window->switchToFilesBrowser(true, path);
    m_mainWindow->setWindowTitle(QString::fromLatin1(InterfaceConstants::kProductTitle));
}

void CApplication::onSingleApplicationMessageReceived(const QString& message)
{
    ASSERT_X_RETURN(m_mainWindow, "Bug!!!");
    // The window comes to the front before the message is looked at, so starting the program again
    // without files still brings up the running one.
    if (m_mainWindow->isMinimized())
        m_mainWindow->showNormal();
    m_mainWindow->raise();
    m_mainWindow->show();
    m_mainWindow->activateWindow();
    if (message.isEmpty())
        return;
    // Messages already waiting make a new one wait too, even when no dialog is open, since it
    // would otherwise overtake them.
    if (QApplication::activeModalWidget() || !m_pendingMessages.isEmpty()) {
        // Opened once the dialog is gone, in arrival order.
        m_pendingMessages.append(message);
        if (!m_pendingTimer) {
            m_pendingTimer = new QTimer(this);
            m_pendingTimer->setInterval(m_pendingMessageInterval);
            connect(m_pendingTimer, &QTimer::timeout, this, &CApplication::processPendingMessages);
        }
        m_pendingTimer->start();
        return;
    }
    handleForwardedMessage(message);
}

// Applies at once to an existing timer; otherwise the value is used when the first message has to
// wait.
void CApplication::setPendingMessageInterval(std::chrono::milliseconds interval)
{
    m_pendingMessageInterval = interval;
    if (m_pendingTimer)
        m_pendingTimer->setInterval(interval);
}

void CApplication::processPendingMessages()
{
    // The timer keeps running, so the next tick looks again.
    if (QApplication::activeModalWidget())
        return;
    // Stopped before the loop because handling a message may open a dialog with an event loop of
    // its own, in which a tick would enter this function again.
    m_pendingTimer->stop();
    // Each message leaves the list before it is handled, so a nested call cannot handle it twice.
    // The dialog check is repeated per message: if the first of three opens a dialog that stays,
    // the other two wait for the restarted timer.
    while (!m_pendingMessages.isEmpty() && !QApplication::activeModalWidget())
        handleForwardedMessage(m_pendingMessages.takeFirst());
    if (!m_pendingMessages.isEmpty())
        m_pendingTimer->start();
}

void CApplication::handleForwardedMessage(const QString& message)
{
    // Takes apart what forwardedMessage() packed in the other process. After that the paths are
    // classified as at launch, but the window already exists and refusals go to a message box
    // only, since no terminal here belongs to that launch.
    const QStringList paths = splitForwardedMessage(message);
    const CLaunchPaths found = classifyLaunchPaths(paths);
    if (!found.accepted()) {
        warnUnsupportedFiles(paths, false);
        return;
    }
    if (!found.folders.isEmpty()) {
        openFolderByDropOnBinaryApp(found.folders.first());
    } else if (found.hasImages) {
        if (found.images.size() == 1) {
            openImageByDropOnBinaryApp(found.images.first());
        } else {
            queueBatchProcessing(found.images + found.refused);
        }
    }
}

// ---- Events ----

bool CApplication::event(QEvent* event)
{
    return QApplication::event(event);
}

bool CApplication::notify(QObject* receiver, QEvent* event)
{
    // Qt does not support exceptions passing through its event loop, so they are caught at this
    // one point through which events are delivered. The event then counts as not handled. Only
    // types derived from std::exception are caught.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ASSERT_X(false, error.what());
        return false;
    }
}
