#include <modalAnswerer.h>
#include "fakeMainWindow.h"

#include <logCapture.h>

#include <qovTestSupport.h>
#include <referenceTimer.h>

#include <vqStandalone/application/Application.h>
#include <vqStandalone/application/QtLockedFile.h>
#include <vqStandalone/application/QtLocalPeer.h>
#include <vqStandalone/application/appExitCode.h>
#include <vqStandalone/application/launchPaths.h>

#include <correctionEngine/commonTexts.h>
#include <keys/xmlVocabulary.h>
#include <processEngine/IProcessEngine.h>
#include <storageLocation/storageLocation.h>
#include <vqPresets/presetUtils.h>

#include <keys/settingsKeys.h>
#include <utilsDll/settings/settings.h>

#include <Qov/SaveRecord.h>

#include <QAbstractButton>
#include <QSslConfiguration>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// A correction engine whose start succeeds or fails as the test says.
class CFakeEngine final : public ICorrectionEngine
{
public:
    static inline bool s_startSucceeds = true;
    static inline int s_starts = 0;
    QString frameworkVersion() const override { return QStringLiteral("fake"); }
    bool start() override
    {
        ++s_starts;
        return s_startSucceeds;
    }
    void release() override {}
};

class CFakeProcessEngine final : public IProcessEngine
{
public:
    QByteArray serialize() const override { return {}; }
    void deserialize(const QByteArray&, bool, const QString&) override {}
    bool equal(const QByteArray& a, const QByteArray& b) const override { return a == b; }
    QString id() const override { return QStringLiteral("fake"); }
    bool isPictureLoaded() const override { return false; }
    bool isImageProcessingNeeded(const QByteArray&, const QByteArray&) const override { return false; }
};


// Start-up services that count their calls.
class CFakeHooks final : public CStartupHooks
{
public:
    static inline int s_aboutShown = 0;
    static inline int s_lightroomStarts = 0;
    static inline int s_photoshopStarts = 0;
    static inline QString s_crashKey;
    // What the last main window was made with.
    static inline bool s_showFileBrowser = false;
    static inline bool s_saveWithoutDialog = false;
    static inline QString s_saveImagePath;
    // Whether the windows made from now on open their photos.
    static inline bool s_openSucceeds = true;

    QString startCrashWatcherModule(const QString& key) override
    {
        s_crashKey = key;
        return QStringLiteral("finished");
    }
    int showAboutDialog(Qt::WindowFlags) override
    {
        ++s_aboutShown;
        return QDialog::Accepted;
    }
    IProcessEngine* createProcessEngine() override { return new CFakeProcessEngine; }
    QWidget* createMainWindow(CApplication&, IProcessEngine*, bool showFileBrowser, bool saveWithoutDialog,
                              const QString& saveImagePath) override
    {
        s_showFileBrowser = showFileBrowser;
        s_saveWithoutDialog = saveWithoutDialog;
        s_saveImagePath = saveImagePath;
        auto* window = new CFakeMainWindow;
        window->openSucceeds = s_openSucceeds;
        return window;
    }
    int startLightroom(CApplication&, const QHash<QString, QString>&, const QStringList&) override
    {
        ++s_lightroomStarts;
        return AppInitCode::kBatchDialogCancelled;
    }
    int startPhotoshop(CApplication&, bool) override
    {
        ++s_photoshopStarts;
        return AppInitCode::kRunEventLoop;
    }
};

CApplication& app()
{
    return *CApplication::instance();
}

CFakeMainWindow* fakeWindow()
{
    return dynamic_cast<CFakeMainWindow*>(app().mainWindow());
}

QString optionsText(const CApplication::Options& options)
{
    QStringList pairs;
    for (auto it = options.constBegin(); it != options.constEnd(); ++it)
        pairs.append(it.key() + QLatin1Char('=') + it.value());
    pairs.sort();
    return pairs.join(QLatin1Char(';'));
}

// While it lives, what the process writes to standard error goes into a file of its own.
class CStandardErrorCapture
{
public:
    CStandardErrorCapture()
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        if (m_file.open())
            ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~CStandardErrorCapture() { restore(); }
    // What was written since the capture began; standard error is the terminal's again.
    QString text()
    {
        restore();
        m_file.seek(0);
        return QString::fromLocal8Bit(m_file.readAll());
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

// Makes a small file; gives its absolute path, empty when it could not be written.
QString touch(const QString& path)
{
    return QovTest::writeFile(path, "x") ? QFileInfo(path).absoluteFilePath() : QString();
}

} // namespace

class CApplicationTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void parseCmdParams_data();
    void parseCmdParams();
    void crashWatcherKeyFollowsLaunchMode_data();
    void crashWatcherKeyFollowsLaunchMode();
    // These run while another instance holds the lock, so before any start-up
    // of this process takes it.
    void startWhileAnotherInstanceRuns_data();
    void startWhileAnotherInstanceRuns();
    void initCodes_data();
    void initCodes();
    void startAppOpensTheFileThenShowsTheWindow_data();
    void startAppOpensTheFileThenShowsTheWindow();
    void crashTestSwitchAndResultPaths_data();
    void crashTestSwitchAndResultPaths();
    void exceptionFromAnEventIsCaught();
    void launchedInstanceName_data();
    void launchedInstanceName();
    void isUIRequested_data();
    void isUIRequested();
    void sessionsFileIsRewrittenOrKept();
    void launchFilesOpenFolderImageOrBatch_data();
    void launchFilesOpenFolderImageOrBatch();
    void refusedLaunchFilesAreNamed_data();
    void refusedLaunchFilesAreNamed();
    void forwardedMessageOpensWhatExists_data();
    void forwardedMessageOpensWhatExists();
    void messageDuringModalDialogIsQueued();
    void startRemovesWhatKilledSavesLeft();
    void noLineNamesItsFunctionTwice();

private:
    QStringList m_boxTexts;
    QovTest::CModalAnswerer m_boxAnswerer;
    QovTest::CLogCapture m_log{QStringLiteral("tst_application")};
    QTemporaryDir m_files;
};

void CApplicationTest::initTestCase()
{
    m_log.start();
    CApplication::setCorrectionEngine(std::make_unique<CFakeEngine>());
    app().setStartupHooks(std::make_unique<CFakeHooks>());
    // Answers every message box with its first button and keeps its text; the test's own dialogs stay open.
    m_boxAnswerer.setFallback([this](QDialog* dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            m_boxTexts.append(box->text());
            box->buttons().first()->click();
        }
    });
}

void CApplicationTest::init()
{
    CApplication::releaseEngine();
    CFakeEngine::s_startSucceeds = true;
    CFakeEngine::s_starts = 0;
    CFakeHooks::s_aboutShown = 0;
    CFakeHooks::s_lightroomStarts = 0;
    CFakeHooks::s_photoshopStarts = 0;
    CFakeHooks::s_openSucceeds = true;
    m_boxTexts.clear();
}

void CApplicationTest::parseCmdParams_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QStringList>("positional");

    const auto row = [](const char* name, const QStringList& args, const char* options, const QStringList& positional) {
        QTest::newRow(name) << args << QString::fromUtf8(options) << positional;
    };
    row("name then value", {"--plugin-name", "photoshop"}, "plugin-name=photoshop", {});
    row("name=value", {"--plugin-name=photoshop"}, "plugin-name=photoshop", {});
    row("pending name at the end is dropped", {"--session"}, "", {});
    row("pending name replaced by the next name", {"--session", "--terminate-app", "true"}, "terminate-app=true", {});
    row("value ends at the second =", {"--select-preset=a=b"}, "select-preset=a", {});
    row("name= stores an empty value", {"--exit-code-file-path="}, "exit-code-file-path=", {});
    row("empty and blank values taken as they stand", {"--session", "", "--script", " x "}, "script= x ;session=", {});
    row("capitals are unknown, value becomes positional", {"--Plugin-Name", "photoshop"}, "",
        {"--Plugin-Name", "photoshop"});
    row("unknown name drops the pending one", {"--session", "--bogus", "v"}, "", {"--bogus", "v"});
    row("unknown name=value is positional", {"--bogus=1"}, "", {"--bogus=1"});
    row("file after the options is positional", {"--session", "s1", "/p/a.jpg"}, "session=s1", {"/p/a.jpg"});
    row("later occurrence wins", {"--session", "a", "--session", "b"}, "session=b", {});
    row("single hyphen is positional", {"-x"}, "", {"-x"});
    row("show-about alone still counts", {"--show-about"}, "show-about=", {});
    row("show-about before another name", {"--show-about", "--session", "s"}, "session=s;show-about=", {});
    row("-- ends the options", {"--session", "s", "--", "-dash.jpg", "--terminate-app", "true"}, "session=s",
        {"-dash.jpg", "--terminate-app", "true"});
    row("a name pending before -- is dropped", {"--session", "--", "a.jpg"}, "", {"a.jpg"});
}

void CApplicationTest::parseCmdParams()
{
    // Options and positional arguments of one command line; the program path is never parsed.
    QFETCH(QStringList, arguments);
    QFETCH(QString, options);
    QFETCH(QStringList, positional);

    CApplication::Options parsed;
    QStringList rest{QStringLiteral("stale")};
    QVERIFY(CApplication::parseCmdParams(QStringList{QStringLiteral("--terminate-app")} + arguments, &parsed, &rest));
    QCOMPARE(optionsText(parsed), options);
    QCOMPARE(rest, positional);
    QVERIFY(CApplication::parseCmdParams(QStringList{QStringLiteral("ztnv7")} + arguments, &parsed, nullptr));
}

void CApplicationTest::crashWatcherKeyFollowsLaunchMode_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("key");
    QTest::newRow("stand-alone") << QString() << 1 << "appStandaloneCrashFlag";
    QTest::newRow("photoshop") << "photoshop" << 2 << "appPSCrashFlag";
    QTest::newRow("lightroom") << "lightroom" << 3 << "appLRCrashFlag";
    QTest::newRow("capital P") << "Photoshop" << 4 << QString();
    QTest::newRow("trailing blank") << "lightroom " << 4 << QString();
}

void CApplicationTest::crashWatcherKeyFollowsLaunchMode()
{
    // The module name maps exactly (case-sensitive) to the launch mode and its crash-flag key.
    QFETCH(QString, module);
    QFETCH(int, mode);
    QFETCH(QString, key);
    QCOMPARE(static_cast<int>(CApplication::launchModeFor(module)), mode);
    QCOMPARE(CApplication::crashWatcherKey(module), key);
}

void CApplicationTest::startWhileAnotherInstanceRuns_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("aboutShown");
    QTest::newRow("terminate-app TRUE ends first") << QStringList{"--terminate-app=TRUE"} << 8 << 0;
    QTest::newRow("terminate-app yes goes on") << QStringList{"--terminate-app", "yes", "a.jpg"} << 9 << 0;
    QTest::newRow("two paths are forwarded") << QStringList{"a.jpg", "b.jpg"} << 9 << 0;
    QTest::newRow("show-about forwards and shows nothing") << QStringList{"--show-about"} << 9 << 0;
    QTest::newRow("plugin-name never forwards") << QStringList{"--plugin-name=lightroom"} << 2 << 0;
}

void CApplicationTest::startWhileAnotherInstanceRuns()
{
    // Another process holds the single-instance lock.
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(int, aboutShown);

    QtLockedFile otherInstance(app().peer()->lockFilePath());
    QVERIFY(otherInstance.open(QIODevice::ReadWrite));
    QVERIFY(otherInstance.lock());

    QCOMPARE(app().initialize(QStringList{QStringLiteral("ztnv7")} + arguments), code);
    QCOMPARE(CFakeHooks::s_aboutShown, aboutShown);
    QCOMPARE(app().handOverDelivered(), false); // nobody listens on the socket
    QCOMPARE(CFakeHooks::s_lightroomStarts, code == 2 ? 1 : 0);
    otherInstance.unlock();
}

void CApplicationTest::initCodes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("engineStarts");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("engineStartCalls");
    QTest::addColumn<int>("aboutShown");
    QTest::addColumn<QString>("box");

    QTest::newRow("show-about with false still shows it")
        << QStringList{"--show-about=false"} << true << 10 << 0 << 1 << QString();
    QTest::newRow("engine fails") << QStringList{} << false << 7 << 1 << 0 << "Initializing CE";
    QTest::newRow("unknown module after the engine")
        << QStringList{"--plugin-name", "Photoshop"} << true << 7 << 1 << 0 << QString();
    QTest::newRow("lightroom module") << QStringList{"--plugin-name", "lightroom"} << true << 2 << 1 << 0 << QString();
    QTest::newRow("stand-alone starts the main window") << QStringList{} << true << 5 << 1 << 0 << QString();
    // A name whose bytes are no UTF-8 text reaches the program with U+FFFD in
    // it, and no file by that name.
    QTest::newRow("a file name that is no UTF-8 text is named")
        << QStringList{QStringLiteral("/tmp/caf\uFFFD.jpg")} << true << 7 << 1 << 0
        << QStringLiteral("The name of the file \"caf\uFFFD.jpg\" holds bytes that are not UTF-8 text, so the file "
                          "cannot be opened by that name. Rename the file and open it again.");
    // Refused on the terminal (tst_singleInstance reads it there): no box holds the launch.
    QTest::newRow("an unknown option is refused, nothing opens")
        << QStringList{"--bogus-option", "x"} << true << 7 << 0 << 0 << QString();
}

void CApplicationTest::initCodes()
{
    // The init code of the start-up, how often the engine was started and which box was shown.
    QFETCH(QStringList, arguments);
    QFETCH(bool, engineStarts);
    QFETCH(int, code);
    QFETCH(int, engineStartCalls);
    QFETCH(int, aboutShown);
    QFETCH(QString, box);

    delete app().mainWindow();
    CFakeEngine::s_startSucceeds = engineStarts;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    QSslConfiguration::setDefaultConfiguration(tls);
    QCOMPARE(app().initialize(QStringList{QStringLiteral("ztnv7")} + arguments), code);
    // Every start that gets past the instance check verifies TLS peers (a
    // command line refused for its options ends before it).
    const bool refusedCommandLine = code == AppInitCode::kStartFailed && engineStartCalls == 0;
    QCOMPARE(QSslConfiguration::defaultConfiguration().peerVerifyMode(),
             refusedCommandLine ? QSslSocket::VerifyNone : QSslSocket::VerifyPeer);
    QCOMPARE(CFakeEngine::s_starts, engineStartCalls);
    QCOMPARE(CFakeHooks::s_aboutShown, aboutShown);
    QCOMPARE(m_boxTexts, box.isEmpty() ? QStringList() : QStringList{box});
    QCOMPARE(CApplication::isEngineStarted(), engineStarts && engineStartCalls > 0);
    // A plain start offers the welcome pages once, as a start with files does.
    if (code == AppInitCode::kMainWindowStarted)
        QCOMPARE(fakeWindow()->onboardingOffers, 1);
}

void CApplicationTest::startAppOpensTheFileThenShowsTheWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("withFile"); // a file for the window to open (the catalogue host's)
    QTest::addColumn<bool>("openSucceeds");
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("fileBrowser");
    QTest::addColumn<bool>("saveWithoutDialog");
    QTest::addColumn<QString>("logLine");
    const QString standalone = QStringLiteral("application started in standalone  mode");
    const QString plugin = QStringLiteral("application started in plugin mode");
    QTest::newRow("stand-alone") << QStringList{} << false << true << true << true << false << standalone;
    QTest::newRow("stand-alone, no-save-dialog TRUE")
        << QStringList{"--no-save-dialog=TRUE"} << false << true << true << true << true << standalone;
    QTest::newRow("catalogue host's photo")
        << QStringList{"--plugin-name", "lightroom", "--save-image", "/out/x.jpg"} << true << true << true << false
        << false << plugin;
    QTest::newRow("catalogue host without a photo")
        << QStringList{"--plugin-name", "lightroom", "--no-save-dialog", "yes"} << false << true << true << false
        << false << plugin;
    QTest::newRow("photo that does not open")
        << QStringList{"--plugin-name", "lightroom"} << true << false << false << false << false << plugin;
}

void CApplicationTest::startAppOpensTheFileThenShowsTheWindow()
{
    // The start of the editor window: its log line, the window made for the
    // launch mode, the photo opened (outside the recent images) before the
    // window shows, and a second start that only opens and shows.
    QFETCH(QStringList, arguments);
    QFETCH(bool, withFile);
    QFETCH(bool, openSucceeds);
    QFETCH(bool, started);
    QFETCH(bool, fileBrowser);
    QFETCH(bool, saveWithoutDialog);
    QFETCH(QString, logLine);

    delete app().mainWindow();
    // The host's own start is the fake's; the options and the mode are the test's.
    app().initialize(QStringList{QStringLiteral("ztnv7"), QStringLiteral("--terminate-app=true")} + arguments);
    delete app().mainWindow();
    const QString photo = withFile ? touch(m_files.filePath(QStringLiteral("host.jpg"))) : QString();
    app().setFileToOpen(photo);
    m_log.newLines();
    CFakeHooks::s_openSucceeds = openSucceeds;
    QCOMPARE(app().startApp(), started);
    QCOMPARE(m_log.countNew(QStringLiteral("CApplication::startApp: ") + logLine), 1);
    CFakeMainWindow* window = fakeWindow();
    QVERIFY(window);
    QCOMPARE(CFakeHooks::s_showFileBrowser, fileBrowser);
    QCOMPARE(CFakeHooks::s_saveWithoutDialog, saveWithoutDialog);
    QCOMPARE(CFakeHooks::s_saveImagePath, app().optionValue("save-image"));
    QCOMPARE(window->opened, withFile ? QStringList{photo} : QStringList());
    QCOMPARE(window->addedToRecent, withFile ? QList<bool>{false} : QList<bool>());
    QCOMPARE(window->shownWhenOpened, withFile ? QList<bool>{false} : QList<bool>());
    // A photo that does not open leaves the window made and hidden.
    QCOMPARE(window->isVisible(), started);
    if (!started)
        return;
    QCOMPARE(window->onboardingOffers, 1);

    // Again with the window there: it is kept, the photo opens again, the window shows.
    window->hide();
    QVERIFY(app().startApp());
    QCOMPARE(fakeWindow(), window);
    QCOMPARE(window->opened.size(), withFile ? 2 : 0);
    QVERIFY(window->isVisible());
}

void CApplicationTest::crashTestSwitchAndResultPaths_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("setting"); // empty: absent
    QTest::addColumn<bool>("crashTest");
    QTest::newRow("mkcrm true") << QStringList{"--mkcrm", "TRUE"} << QString() << true;
    QTest::newRow("mkcrm false, setting true") << QStringList{"--mkcrm=false"} << "true" << true;
    QTest::newRow("setting 1 is not true") << QStringList{} << "1" << false;
    QTest::newRow("neither") << QStringList{} << QString() << false;
}

void CApplicationTest::crashTestSwitchAndResultPaths()
{
    // The crash-test entries follow "mkcrm", else the stored switch; the result-file paths are taken.
    QFETCH(QStringList, arguments);
    QFETCH(QString, setting);
    QFETCH(bool, crashTest);
    QOV_ztnv7::CSettings settings;
    const QString key = QString::fromLatin1(CommonSettingsKeys::kCrashForceRegister);
    if (setting.isEmpty())
        settings.remove(key);
    else
        settings.setValue(key, setting);

    const QStringList common{QStringLiteral("ztnv7"), QStringLiteral("--plugin-name=lightroom"),
                             QStringLiteral("--exit-code-file-path"), QStringLiteral("/r/code"),
                             QStringLiteral("--app-result-xml-file-path=/r/result.xml")};
    QCOMPARE(app().initialize(common + arguments), int(AppInitCode::kBatchDialogCancelled));
    QCOMPARE(app().crashTestEntriesEnabled(), crashTest);
    QCOMPARE(app().exitCodeFilePath(), QStringLiteral("/r/code"));
    QCOMPARE(app().exitCodeXmlFilePath(), QStringLiteral("/r/result.xml"));
}

void CApplicationTest::exceptionFromAnEventIsCaught()
{
    // An exception thrown while an event is delivered is logged and the event loop goes on.
    bool after = false;
    QMetaObject::invokeMethod(
        &app(), [] { throw std::runtime_error("thrown by a slot"); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        &app(), [&after] { after = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(after);
}

void CApplicationTest::launchedInstanceName_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("hostName");
    QTest::addColumn<QString>("name");
    QTest::newRow("stand-alone") << QString() << QString() << "Standalone";
    QTest::newRow("lightroom") << "lightroom" << QString() << "Lightroom";
    QTest::newRow("photoshop without host name") << "photoshop" << QString() << QString();
    QTest::newRow("photoshop ELEMENTS") << "photoshop"
                                        << "Adobe ELEMENTS 2024"
                                        << "Elements";
    QTest::newRow("photoshop other host") << "photoshop"
                                          << "Host CC"
                                          << "Photoshop";
    QTest::newRow("unknown module") << "other" << QString() << QString();
}

void CApplicationTest::launchedInstanceName()
{
    // The host name reported for each launch mode; the photo host's comes from its record.
    QFETCH(QString, module);
    QFETCH(QString, hostName);
    QFETCH(QString, name);

    QStringList arguments{QStringLiteral("ztnv7"), QStringLiteral("--terminate-app=true")};
    if (!module.isEmpty())
        arguments << QStringLiteral("--plugin-name") << module;
    QCOMPARE(app().initialize(arguments), 8);
    app().photoshopData()->clear();
    if (!hostName.isEmpty())
        app().photoshopData()->setString("HostAppName", hostName.toStdString());
    QCOMPARE(app().launchedInstanceName(), name);
    QCOMPARE(app().previousSessionState(), QStringLiteral("finished"));
}

void CApplicationTest::isUIRequested_data()
{
    QTest::addColumn<int>("kind"); // -1: no entry, 0: 32-bit integer, 1: text
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("requested");
    QTest::newRow("absent") << -1 << 0 << true;
    QTest::newRow("int 0") << 0 << 0 << true;
    QTest::newRow("int 1") << 0 << 1 << false;
    QTest::newRow("string 1") << 1 << 1 << true;
}

void CApplicationTest::isUIRequested()
{
    // "showUI" hides the window only when it is a 32-bit integer other than 0.
    QFETCH(int, kind);
    QFETCH(int, number);
    QFETCH(bool, requested);
    QOV_ztnv7::PhotoshopClientDataStructure record;
    if (kind == 0)
        record.setInt32("showUI", number);
    else if (kind == 1)
        record.setString("showUI", std::to_string(number));
    QCOMPARE(record.showUI(), requested);
}

void CApplicationTest::sessionsFileIsRewrittenOrKept()
{
    // The start-up rewrites a readable sessions file without its expired
    // sessions, as the preset library writes it; an unreadable one is kept
    // aside as it was.
    const QString path = QOV_ztnv7::CStorageLocation::getPresetDir() + QString::fromLatin1(SessionsXml::kFileName);
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray broken("<Sessions><Session id=\"s1\" time=\"t\" preset_id=\"p1\"/><Sess");
    QFile::remove(path + QStringLiteral(".unreadable"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(broken);
    }
    QCOMPARE(app().initialize({QStringLiteral("ztnv7"), QStringLiteral("--terminate-app=true")}), 8);
    {
        QFile file(path + QStringLiteral(".unreadable"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), broken);
    }

    const auto timeAgo = [](int seconds) {
        return QDateTime::currentDateTime().addSecs(-seconds).toString(Qt::TextDate).toUtf8();
    };
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?><Sessions><Session id=\"s1\" time=\"" + timeAgo(7200)
                   + "\" preset_id=\"p1\"/><Session id=\"s2\" time=\"" + timeAgo(10)
                   + "\" preset_id=\"p2\"/></Sessions>");
    }
    QCOMPARE(app().initialize({QStringLiteral("ztnv7"), QStringLiteral("--terminate-app=true")}), 8);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray rewritten = file.readAll();
    QVERIFY2(rewritten.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><!DOCTYPE Qov_Sessions>"),
             rewritten.constData());
    QVERIFY2(!rewritten.contains("id=\"s1\""), rewritten.constData());
    QCOMPARE(CPresetUtils::sessionPreset(QStringLiteral("s2")), QStringLiteral("p2"));
}

void CApplicationTest::launchFilesOpenFolderImageOrBatch_data()
{
    QTest::addColumn<QStringList>("names"); // relative to the temporary folder; "/" ends a folder
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("foldersBrowsed");
    QTest::addColumn<int>("imagesOpened");
    QTest::addColumn<int>("batchSize");
    QTest::addColumn<int>("boxes");
    QTest::newRow("folder and image: only the folder") << QStringList{"f1/", "a.jpg"} << 1 << 1 << 0 << 0 << 0;
    QTest::newRow("one image") << QStringList{"a.jpg"} << 1 << 0 << 1 << 0 << 0;
    QTest::newRow("two images: a batch") << QStringList{"a.jpg", "b.tif"} << 1 << 0 << 0 << 2 << 0;
    // The batch names what it cannot take, with its reason: none is left out without a word.
    QTest::newRow("two images and a name that is no UTF-8 text: all to the batch")
        << QStringList{"a.jpg", "b.tif", "missing-caf\uFFFD.jpg", "notes.txt"} << 1 << 0 << 0 << 4 << 0;
    QTest::newRow("nothing usable") << QStringList{"notes.txt", "missing.jpg"} << 7 << 0 << 0 << 0 << 1;
}

void CApplicationTest::launchFilesOpenFolderImageOrBatch()
{
    // Paths given to a first stand-alone launch.
    QFETCH(QStringList, names);
    QFETCH(int, code);
    QFETCH(int, foldersBrowsed);
    QFETCH(int, imagesOpened);
    QFETCH(int, batchSize);
    QFETCH(int, boxes);

    delete app().mainWindow();
    QStringList arguments{QStringLiteral("ztnv7")};
    for (const QString& name : names) {
        const QString path = m_files.filePath(name);
        if (name.endsWith(QLatin1Char('/')))
            QDir().mkpath(path);
        else if (!name.startsWith(QLatin1String("missing")))
            touch(path);
        arguments.append(path);
    }
    QCOMPARE(app().initialize(arguments), code);
    QVERIFY(app().launchedWithFiles());
    QCOMPARE(m_boxTexts.size(), boxes);
    if (code != 1)
        return;
    CFakeMainWindow* window = fakeWindow();
    QVERIFY(window);
    QCOMPARE(window->browsedFolders.size(), foldersBrowsed);
    QCOMPARE(window->opened.size(), imagesOpened);
    QCOMPARE(window->onboardingOffers, 1);
    QVERIFY(window->batches.isEmpty()); // the batch starts from the event loop
    QCoreApplication::processEvents();
    QCOMPARE(window->batches.isEmpty() ? 0 : window->batches.first().size(), batchSize);
}

void CApplicationTest::refusedLaunchFilesAreNamed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("windowRefuses");
    QTest::addColumn<QString>("reason"); // in the box and on standard error; empty: the window tells it
    QTest::newRow("a missing file") << "gone.jpg" << false << false << commonTexts().fileNotFound;
    QTest::newRow("a file of no type it opens") << "notes.txt" << true << false << commonTexts().unsupportedFileType;
    QTest::newRow("a photo the window refuses") << "broken.jpg" << true << true << QString();
}

void CApplicationTest::refusedLaunchFilesAreNamed()
{
    // A file given at launch that cannot be opened: the box names it and says why, and the terminal
    // the launch was typed in names it too; the start fails.
    QFETCH(QString, name);
    QFETCH(bool, exists);
    QFETCH(bool, windowRefuses);
    QFETCH(QString, reason);
    delete app().mainWindow();
    const QString path = m_files.filePath(name);
    if (exists)
        QVERIFY(QovTest::writeFile(path, "no picture here"));
    CFakeHooks::s_openSucceeds = !windowRefuses;
    // The window the refused start made goes with it: the next start makes its own.
    const auto noWindow = qScopeGuard([] { delete app().mainWindow(); });
    CStandardErrorCapture captured;
    QCOMPARE(app().initialize({QStringLiteral("ztnv7"), path}), int(AppInitCode::kStartFailed));
    const QString terminal = captured.text();
    const QString named = QLatin1Char('"') + name + QLatin1Char('"');
    QVERIFY2(terminal.contains(named), qPrintable(terminal));
    if (windowRefuses) {
        QVERIFY(m_boxTexts.isEmpty()); // the window's own message
        return;
    }
    QCOMPARE(m_boxTexts.size(), 1);
    QVERIFY2(m_boxTexts.first().contains(named) && m_boxTexts.first().contains(reason), qPrintable(m_boxTexts.first()));
    QVERIFY2(terminal.contains(reason), qPrintable(terminal));
}

void CApplicationTest::forwardedMessageOpensWhatExists_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<int>("batchSize");
    QTest::addColumn<int>("boxes");
    QTest::newRow("empty message only raises") << QStringList{} << QString() << QStringList{} << 0 << 0;
    QTest::newRow("two folders and an image") << QStringList{"f1/", "f2/", "a.jpg"} << "f1" << QStringList{} << 0 << 0;
    QTest::newRow("path with the separator stays whole")
        << QStringList{"x,y.jpg"} << QString() << QStringList{"x,y.jpg"} << 0 << 0;
    QTest::newRow("three images start one batch")
        << QStringList{"a.jpg", "b.jpg", "c.tif"} << QString() << QStringList{} << 3 << 0;
    QTest::newRow("two images and a name that is no UTF-8 text: all to the batch")
        << QStringList{"a.jpg", "b.jpg", "missing-caf\uFFFD.jpg"} << QString() << QStringList{} << 3 << 0;
    QTest::newRow("missing and unsupported paths")
        << QStringList{"missing.jpg", "notes.txt"} << QString() << QStringList{} << 0 << 1;
}

void CApplicationTest::forwardedMessageOpensWhatExists()
{
    // A later launch's message: checked paths, then a folder, an image or a batch.
    QFETCH(QStringList, names);
    QFETCH(QString, folder);
    QFETCH(QStringList, opened);
    QFETCH(int, batchSize);
    QFETCH(int, boxes);

    QCOMPARE(app().initialize({QStringLiteral("ztnv7")}), 5);
    CFakeMainWindow* window = fakeWindow();
    QVERIFY(window);
    window->opened.clear();
    window->browsedFolders.clear();
    window->batches.clear();

    QStringList paths;
    for (const QString& name : names) {
        const QString path = m_files.filePath(name);
        if (name.endsWith(QLatin1Char('/')))
            QDir().mkpath(path);
        else if (!name.startsWith(QLatin1String("missing")))
            touch(path);
        paths.append(path);
    }
    window->hide();
    emit app().messageReceived(paths.join(QLatin1Char(',')));
    QVERIFY(window->isVisible());
    QCOMPARE(m_boxTexts.size(), boxes);
    QStringList expectedOpened;
    for (const QString& name : opened)
        expectedOpened.append(m_files.filePath(name));
    QCOMPARE(window->opened, expectedOpened);
    QCOMPARE(window->browsedFolders,
             folder.isEmpty() ? QStringList() : QStringList{QFileInfo(m_files.filePath(folder)).canonicalFilePath()});
    QVERIFY(window->batches.isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(window->batches.isEmpty() ? 0 : window->batches.first().size(), batchSize);
}

void CApplicationTest::messageDuringModalDialogIsQueued()
{
    // A message that arrives while a modal dialog is open is opened once the dialog closes.
    QCOMPARE(app().initialize({QStringLiteral("ztnv7")}), 5);
    CFakeMainWindow* window = fakeWindow();
    QVERIFY(window);
    window->opened.clear();
    const QString image = touch(m_files.filePath(QStringLiteral("queued.jpg")));

    // The held-back messages are looked at every few milliseconds here, not every quarter second.
    constexpr std::chrono::milliseconds recheck(5);
    app().setPendingMessageInterval(recheck);
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    QTRY_VERIFY(QApplication::activeModalWidget() == &dialog);
    emit app().messageReceived(image);
    QovTest::waitPastTimersOf(recheck); // looked at while the dialog is open
    QVERIFY(window->opened.isEmpty());

    dialog.close();
    QTRY_COMPARE(window->opened, QStringList{image});
}

void CApplicationTest::startRemovesWhatKilledSavesLeft()
{
    // A save whose process was killed left its partial file beside the photo
    // and its note in the record; the next start removes the file, wherever
    // it is, and the note.
    QTemporaryDir record;
    QTemporaryDir photos;
    Qov::SetSaveRecordFolder(record.path().toStdString());
    const pid_t writer = ::fork();
    if (writer == 0)
        ::_exit(0);
    ::waitpid(writer, nullptr, 0);
    const QString partial = photos.filePath(QStringLiteral(".a.jpg.qovsave-%1-AbC123.jpg").arg(writer));
    QVERIFY(QovTest::writeFile(partial, "half a photo"));
    QVERIFY(QovTest::writeFile(record.filePath(QStringLiteral("%1-1-0.pending").arg(writer)),
                               photos.filePath(QStringLiteral(".a.jpg.qovsave-%1-").arg(writer)).toUtf8() + "\n"));

    delete app().mainWindow();
    QCOMPARE(app().initialize({QStringLiteral("ztnv7")}), int(AppInitCode::kMainWindowStarted));

    QTRY_VERIFY(!QFile::exists(partial));
    QTRY_COMPARE(QDir(record.path()).entryList(QDir::Files), QStringList());
    Qov::SetSaveRecordFolder(std::string());
}

// Every line the start-ups above logged names its function once.
void CApplicationTest::noLineNamesItsFunctionTwice()
{
    const QStringList twice = m_log.linesNamingTheirFunctionTwice();
    QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QLatin1Char('\n'))));
}

QOV_TEST_MAIN_IMPL(CApplicationTest, CApplication)
#include "tst_application.moc"
