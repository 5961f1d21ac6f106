// Entry point of the main program: chooses the preferences file, starts the
// logger, builds and runs the application object, maps its init code to the
// process exit code, releases the engine and writes the result files.

#include "Application.h"
#include "appExitCode.h"
#include "commandLineHelp.h"
#include "productStartupHooks.h"

#include <storageLocation/processStart.h>
#include <caf/CAFModulesManager.h>
#include <loggerSupport/logFileStart.h>
#include <loggerSupport/loggerInterface.h>
#include <loggerSupport/qovLog.h>
#include <processEngine/engine/IdleMemoryRelease.h>
#include <storageLocation/storageLocation.h>
#include <utilsWidgets/appSetup/sharedUtils.h>
#include <utilsDll/crashReport/crashWatcher.h>
#include <utilsDll/memory/outOfMemoryHandler.h>
#include <utilsWidgets/errors/errStrings.h>
#include <utilsDll/settings/settings.h>

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QScopeGuard>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr char kPreferencesFileArgument[] = "--preferences-file";

QOV_ztnv7::CErrStrings& errorTexts()
{
    static QOV_ztnv7::CErrStrings texts;
    return texts;
}

int launchApplication(int& argc, char** argv, QOV_ztnv7::CCrashWatcher& crashWatcher, QString& exitCodeXmlPath,
                      QString& exitCodeFilePath)
{
    CApplication::setCorrectionEngine(std::make_unique<CQovCorrectionEngine>());
    CApplication app(argc, argv);
    QOV_ztnv7::readApplicationIconInBackground();
    const auto iconReadEnds = qScopeGuard(&QOV_ztnv7::finishApplicationIconRead);
    app.setStartupHooks(std::make_unique<CProductStartupHooks>(crashWatcher));
    errorTexts().Retranslate();
    LOG_D("Linux");
    QOV_ztnv7::installOutOfMemoryHandler();

    const int initCode = app.initialize();
    LOG_D("CApplication::AppInitCode=" << initCode);

    int exitCode = 0;
    if (initCode == AppInitCode::kRunEventLoop || initCode == AppInitCode::kMainWindowStarted)
        exitCode = app.run();
    else if (initCode == AppInitCode::kSentToRunningInstance)
        exitCode = 0;
    else
        exitCode = exitCodeFromInitCode(initCode);

    exitCodeXmlPath = app.exitCodeXmlFilePath();
    exitCodeFilePath = app.exitCodeFilePath();
    return exitCode;
}

// Qt takes "--session <id>" for the desktop's session manager and removes
// it from the arguments, but the catalogue host names its batch session with
// it: written as the one argument "--session=<id>", which Qt leaves alone and
// the start-up reads the same.
class CArgumentsForQt
{
public:
    CArgumentsForQt(int argc, char* argv[])
    {
        for (int i = 0; i < argc; ++i) {
            if (i + 1 < argc && std::strcmp(argv[i], kSessionArgument) == 0) {
                m_owned.push_back(QByteArray(kSessionArgument) + '=' + argv[i + 1]);
                ++i;
            } else {
                m_owned.push_back(QByteArray(argv[i]));
            }
        }
        for (QByteArray& argument : m_owned)
            m_pointers.push_back(argument.data());
        m_count = int(m_pointers.size());
        m_pointers.push_back(nullptr);
    }
    int& count() { return m_count; }
    char** values() { return m_pointers.data(); }

private:
    static constexpr char kSessionArgument[] = "--session";
    std::vector<QByteArray> m_owned;
    std::vector<char*> m_pointers;
    int m_count = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    if (!QOV_ztnv7::ProcessStart::prepare("ztnv7"))
        return exitCodeFromInitCode(AppInitCode::kStartFailed);
    // Before any large block is allocated, so that none settles in the heaps.
    CIdleMemoryRelease::keepLargeBlocksApart();
    // The options and nothing else: no window, no engine, no log file.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    switch (CommandLineHelp::requestOf(arguments)) {
    case CommandLineHelp::Request::Help:
        std::fputs(CommandLineHelp::helpText().toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLineHelp::Request::Version:
        std::fputs(CommandLineHelp::versionText().toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLineHelp::Request::None:
        break;
    }

    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    QImageReader::setAllocationLimit(0);

    // Only the two-argument form is seen here; the last one wins.
    QString preferencesFile = QOV_ztnv7::CStorageLocation::getDefaultPreferencesFilePath();
    for (int i = 0; i < argc; ++i) {
        if (QString::fromUtf8(argv[i]) == QLatin1String(kPreferencesFileArgument))
            preferencesFile = i + 1 < argc ? QFile::decodeName(argv[i + 1]) : QString();
    }
    if (preferencesFile.isEmpty())
        preferencesFile = QOV_ztnv7::CStorageLocation::getDefaultPreferencesFilePath();

    // Qt's own settings file is looked at before a dialog reads it.
    QOV_ztnv7::CSettings::guardQtSettingsFile();
    QOV_ztnv7::CStorageLocation::initializeFromPreferencesFile(preferencesFile);
    QOV_ztnv7::CCrashWatcher::setPreferencesFilePath(preferencesFile);
    // The log file starts once the launch knows whether it is the running
    // instance: one that only hands its files over must not roll the running
    // instance's file over.
    QOV_ztnv7::initFileLoggerAfterInstanceCheck(QStringLiteral("ztnv7"));
    // Commits "finished" for the launch mode's module when main returns.
    QOV_ztnv7::CCrashWatcher crashWatcher(QStringLiteral("Qov Tintora 7"));

    QString exitCodeXmlPath;
    QString exitCodeFilePath;
    CArgumentsForQt forQt(argc, argv);
    const int exitCode =
        launchApplication(forQt.count(), forQt.values(), crashWatcher, exitCodeXmlPath, exitCodeFilePath);
    // A launch that ended before it knew (--terminate-app, a refused start)
    // adds its lines to the file as it is.
    QOV_ztnv7::startLogFile(false);

    if (CAFModulesManager::isInitialized())
        CAFModulesManager::release();
    if (CApplication::isEngineStarted())
        CApplication::releaseEngine();
    if (!exitCodeXmlPath.isEmpty())
        writeExitCodeXml(exitCodeXmlPath, exitCode);
    if (!exitCodeFilePath.isEmpty())
        writeExitCodeFile(exitCodeFilePath, exitCode);

    LOG_D("Return with result: " << exitCode);
    return exitCode;
}
