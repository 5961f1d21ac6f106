// The background image saver. Started by the main program with the session
// token and the main program's port in its environment; connects back,
// proves the token, and saves the files it is sent until it is told to quit
// or the main program goes away.

#include "helperMain.h"
#include "saverSession.h"

#include <storageLocation/processStart.h>
#include <correctionEngine/CEEngine.h>
#include <interprocessApi/linkConstants.h>
#include <interprocessApi/saverProcessFiles.h>
#include <interprocessApi/tcpTransport.h>
#include <loggerSupport/logFileStart.h>
#include <loggerSupport/loggerInterface.h>
#include <loggerSupport/qovLog.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/crashReport/crashWatcher.h>

#include <QCoreApplication>

#include <memory>

#include <unistd.h>

namespace {

// What the files running at once may be expected to need; a measurement
// may set another cap through the environment.
constexpr qint64 kMemoryCapBytes = 1024ll * 1024 * 1024;
constexpr char kMemoryCapVariable[] = "QOV_SAVER_MEMORY_CAP_MIB";

qint64 memoryCapBytes()
{
    bool ok = false;
    const qint64 mebibytes = qEnvironmentVariableIntValue(kMemoryCapVariable, &ok);
    return ok && mebibytes > 0 ? mebibytes * 1024 * 1024 : kMemoryCapBytes;
}

} // namespace

int main(int argc, char* argv[])
{
    if (!QOV_ztnv7::ProcessStart::prepare("ztnv7_saver"))
        return 2;
    // The saver shows nothing and renders no preview: a save needs no GUI application, whose
    // platform plug-in would take longer to start and end than a small photo's save.
    const QByteArray token = qgetenv(IPC::kTokenEnvironmentVariable);
    const int mainPort = qEnvironmentVariableIntValue(IPC::kPortEnvironmentVariable);
    // Nothing this program starts inherits the token.
    qunsetenv(IPC::kTokenEnvironmentVariable);
    QCoreApplication app(argc, argv);

    const QString preferencesFile = QOV_ztnv7::CStorageLocation::getDefaultPreferencesFilePath();
    QOV_ztnv7::CStorageLocation::initializeFromPreferencesFile(preferencesFile);
    const QString helpersLog = IPC::kSaverProgramName + QStringLiteral("_helper");
    if (app.arguments().contains(QLatin1String(kHelperModeOption))) {
        // The helpers of a batch share one log file, which their saver claimed.
        QOV_ztnv7::initLoggerAddingToFile(helpersLog);
        return runHelper(app);
    }
    QOV_ztnv7::initLogger(IPC::kSaverProgramName, QOV_ztnv7::LoggerType::File);
    QOV_ztnv7::claimLogFile(helpersLog);
    if (token.isEmpty() || mainPort <= 0 || mainPort > 65535) {
        LOG_E("ztnv7_saver: started without the session token or the main program's port");
        return 2;
    }
    // A group of its own, which its helpers join: when the saver ends
    // abnormally the main program finds them by it and waits until they are
    // gone before it clears what they wrote.
    if (::setpgid(0, 0) != 0)
        LOG_W("ztnv7_saver: no process group of its own");
    IPC::writeSaverPidFile();
    // The main program reads the state when the saver has gone: "finished"
    // once this watcher is destroyed, "crashed" from its crash handler.
    QOV_ztnv7::CCrashWatcher::setPreferencesFilePath(preferencesFile);
    QOV_ztnv7::CCrashWatcher crashWatcher(IPC::kSaverProgramName);
    crashWatcher.startModule(IPC::kImageSaverCrashKey);
    if (!CeUtils::initializeQovEngine())
        LOG_E("ztnv7_saver: the engine did not start; every file will fail");

    IPC::CTcpTransport transport(IPC::kImageSaverId, token);
    QString error;
    if (!transport.open(&error)) {
        LOG_E("ztnv7_saver: cannot listen: " << error);
        IPC::removeSaverPidFile();
        return 3;
    }
    transport.setReceiverPort(IPC::kMainProgramId, static_cast<quint16>(mainPort));
    auto session = std::make_unique<CSaverSession>(transport, memoryCapBytes());
    QObject::connect(session.get(), &CSaverSession::ended, &app, [&app](int exitCode) { app.exit(exitCode); });
    transport.connectToReceiver(IPC::kMainProgramId);

    const int exitCode = app.exec();
    // The last reports of files are on their way before the link goes.
    transport.flush();
    // The files' engines go before the engine they render with.
    session.reset();
    CeUtils::releaseQovEngine();
    IPC::removeSaverPidFile();
    LOG_I("ztnv7_saver: ended with " << exitCode);
    return exitCode;
}
