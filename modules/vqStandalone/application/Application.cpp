#include "Application.h"

#include "QtLocalPeer.h"
#include "appExitCode.h"
#include "metaTypes.h"

#include <keys/commandLineOptions.h>
#include <keys/interfaceConstants.h>
#include <loggerSupport/qovLog.h>
#include <undo/UndoController.h>
#include <utilsDll/appSetup/sharedUtils.h>
#include <utilsDll/qovConstants.h>
#include <utilsDll/widgets/messageBox.h>

#include <QWidget>

namespace {

bool engineStartedFlag = false;
constexpr int kSendMessageTimeoutMs = 5000;

} // namespace

CApplication::CApplication(int& argc, char** argv)
    : StandaloneApplicationPlatform(argc, argv)
    , m_startTime(QDateTime::currentDateTime())
{
    setOrganizationName(QOV_ztnv7::kOrganizationName);
    setApplicationName(QOV_ztnv7::kApplicationName);
    QOV_ztnv7::addApplicationFonts();
    QOV_ztnv7::setupApplicationIcon();
    platform()->onApplicationConstructed(argc, argv);
}

CApplication::~CApplication() = default;

CApplication* CApplication::instance()
{
    return qobject_cast<CApplication*>(QCoreApplication::instance());
}

bool CApplication::isEngineStarted()
{
    return engineStartedFlag;
}

void CApplication::releaseEngine()
{
    if (!engineStartedFlag)
        return;
    LOG_D("Releasing the correction engine");
    engineStartedFlag = false;
}

bool CApplication::hasOption(const char* name) const
{
    return m_options.contains(QString::fromLatin1(name));
}

QString CApplication::optionValue(const char* name) const
{
    return m_options.value(QString::fromLatin1(name));
}

QString CApplication::launchedInstanceName() const
{
    switch (m_launchMode) {
    case LaunchMode::Photoshop:
        return QString::fromLatin1(LaunchModeNames::kPhotoshop);
    case LaunchMode::Lightroom:
        return QString::fromLatin1(LaunchModeNames::kLightroom);
    default:
        return QString::fromLatin1(LaunchModeNames::kStandalone);
    }
}

void CApplication::parseCommandLine()
{
    const QStringList args = arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (!arg.startsWith(QLatin1String("--"))) {
            m_positional.append(arg);
            continue;
        }
        const qsizetype equals = arg.indexOf(QLatin1Char('='));
        if (equals > 0) {
            m_options.insert(arg.mid(2, equals - 2), arg.mid(equals + 1));
        } else if (i + 1 < args.size() && !args.at(i + 1).startsWith(QLatin1String("--"))) {
            m_options.insert(arg.mid(2), args.at(i + 1));
            ++i;
        } else {
            m_options.insert(arg.mid(2), QString());
        }
    }

    if (!hasOption(CommandLineOptions::kPluginName))
        m_launchMode = LaunchMode::Standalone;
    else if (optionValue(CommandLineOptions::kPluginName) == QLatin1String(CommandLineOptions::kPluginLightroom))
        m_launchMode = LaunchMode::Lightroom;
    else if (optionValue(CommandLineOptions::kPluginName) == QLatin1String(CommandLineOptions::kPluginPhotoshop))
        m_launchMode = LaunchMode::Photoshop;
    else
        m_launchMode = LaunchMode::UnknownModule;
}

int CApplication::initialize()
{
    parseCommandLine();
    connect(this, &QtSingleApplication::messageReceived, this, &CApplication::onSingleApplicationMessageReceived);
    LOG_D("Arguments: " << arguments().join(QLatin1Char(' ')));
    registerMetaTypes();

    if (hasOption(CommandLineOptions::kTerminateApp))
        return AppInitCode::kTerminateApp;

    if (!hasOption(CommandLineOptions::kPluginName)) {
        switch (peer()->lockStatus()) {
        case QtLocalPeer::LockStatus::HeldByThisProcess:
            break;
        case QtLocalPeer::LockStatus::HeldByOtherProcess: {
            const QString message = m_positional.join(QLatin1Char(kSingleInstanceMessageSeparator));
            m_handOverDelivered = sendMessage(message, kSendMessageTimeoutMs);
            LOG_D("Arguments handed to the running instance: "
                  << (m_handOverDelivered ? "delivered" : "not delivered"));
            return AppInitCode::kSentToRunningInstance;
        }
        case QtLocalPeer::LockStatus::Unavailable: {
            // Without the lock we can neither run as the first instance nor
            // reach one: say so instead of ending as if all went well.
            const QString text = tr("The program cannot start because its instance lock at %1 cannot be taken.")
                                     .arg(peer()->lockFilePath());
            LOG_E(text);
            QOV_ztnv7::CMessageBox::critical(nullptr, QString::fromLatin1(InterfaceConstants::kProductTitle), text);
            return AppInitCode::kStartFailed;
        }
        }
    }

    if (!startEngine())
        return AppInitCode::kStartFailed;
    m_exitCodeFilePath = optionValue(CommandLineOptions::kExitCodeFilePath);
    return startLaunchModule();
}

bool CApplication::startEngine()
{
    if (engineStartedFlag)
        return true;
    // The engine adapter is linked with the application shell; until then
    // there is nothing to start and the start counts as done.
    engineStartedFlag = true;
    return true;
}

int CApplication::startLaunchModule()
{
    switch (m_launchMode) {
    case LaunchMode::Lightroom:
        m_exitCodeXmlFilePath = optionValue(CommandLineOptions::kAppResultXmlFilePath);
        LOG_E("The Lightroom launch mode is not available in this build");
        return AppInitCode::kStartFailed;
    case LaunchMode::Photoshop:
        LOG_E("The Photoshop launch mode is not available in this build");
        return AppInitCode::kStartFailed;
    case LaunchMode::Standalone:
        LOG_E("The main window is not available in this build");
        return AppInitCode::kStartFailed;
    case LaunchMode::UnknownModule:
        break;
    }
    LOG_E("Unknown launch module: " << optionValue(CommandLineOptions::kPluginName));
    return AppInitCode::kStartFailed;
}

int CApplication::run()
{
    exec();
    return Singleton<CUndoController>::instance().isPictureChanged() ? 0 : 3;
}

void CApplication::onSingleApplicationMessageReceived(const QString& message)
{
    ASSERT_X_RETURN(m_mainWindow, "Bug!!!");
    m_mainWindow->setWindowState(m_mainWindow->windowState() & ~Qt::WindowMinimized);
    m_mainWindow->raise();
    m_mainWindow->show();
    m_mainWindow->activateWindow();
    if (QApplication::activeModalWidget() || message.isEmpty())
        return;
    LOG_D("Paths handed over by another instance: " << message);
}
