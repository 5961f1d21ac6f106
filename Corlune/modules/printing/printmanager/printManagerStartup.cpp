/*
 * Brings up the print manager process and runs it until the manager reports finished().
 * runPrintManager() reads the options, finds the preferences file and uses it to set up storage,
 * logger and crash watcher before there is any window or socket, so later failures can be logged.
 * The manager connects to both servers in its constructor, and only when that worked does the
 * event loop start.
 */
#include "printManagerStartup.h"

#include "printApplication.h"
#include "printManager.h"

#include <interprocessApi/printLinkData.h>
#include <loggerSupport/loggerInterface.h>
#include <loggerSupport/qovLog.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/crashReport/crashWatcher.h>
#include <utilsDll/language/languageManager.h>
#include <utilsDll/memory/outOfMemoryHandler.h>
#include <utilsDll/settings/settings.h>

#include <QCommandLineParser>
#include <QImageReader>

#include <cstdlib>

namespace {

const QString kPrintFirstImageToOption = QStringLiteral("printFirstImageTo");

QCommandLineOption valueOption(const QString& name)
{
    // A value name that is not empty is what makes QCommandLineOption expect a value; the option's
    // own name serves for it.
    return QCommandLineOption(name, QString(), name);
}

} // namespace

// Returns only the three required options; runPrintManager() adds the preferences file and the
// unattended print itself.
QList<QCommandLineOption> addPrintManagerOptions()
{
    using namespace PrintingGlobalData;
    return {valueOption(kStandaloneCrashFlagOption), valueOption(kManagerToSenderServerNameOption),
            valueOption(kSenderToManagerServerNameOption)};
}

int runPrintManager(int argc, char* argv[])
{
    using namespace PrintingGlobalData;
    // 0 lifts Qt's limit on the memory one decoded image may take.
    QImageReader::setAllocationLimit(0);
    CPrintApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions(addPrintManagerOptions());
    QOV_ztnv7::CSettings::addPreferencesFileOption(parser);
    parser.addOption(valueOption(kPrintFirstImageToOption));
    // process() ends the program itself on an unknown option, so every option has to be added
    // before this call.
    parser.process(app);
    for (const QString& option :
         {kStandaloneCrashFlagOption, kManagerToSenderServerNameOption, kSenderToManagerServerNameOption}) {
        if (!parser.isSet(option))
            return -1;
    }

    const QString preferences = QOV_ztnv7::CSettings::getPreferencesFilePathFromCommandLine(
        parser, QOV_ztnv7::CStorageLocation::getDefaultPreferencesFilePath());
    QOV_ztnv7::CStorageLocation::initializeFromPreferencesFile(preferences);
    QOV_ztnv7::initLogger(QStringLiteral("QovPrintClient"), QOV_ztnv7::LoggerType::File);
    // "started" now, "finished" when the watcher goes, "crashed" from its
    // crash handler, which also leaves a dump when the user allows reports.
    QOV_ztnv7::CCrashWatcher::setPreferencesFilePath(preferences);
    // The crash handlers and the dump file know the program by this name; the
    // log file keeps the logger's.
    QOV_ztnv7::CCrashWatcher crashWatcher(QStringLiteral("ztnv5PrintManager"));
    crashWatcher.startModule(parser.value(kStandaloneCrashFlagOption) + kCrashKeySuffix);
    LOG_D("Linux");
    QOV_ztnv7::installOutOfMemoryHandler();
    QOV_ztnv7::CLanguageManager::getInstance().loadLanguageForApp();

    CPrintManager manager(parser.value(kManagerToSenderServerNameOption),
                          parser.value(kSenderToManagerServerNameOption));
    // The manager may have emitted finished() already, with no receiver, and does so only once. An
    // event loop started now might never be told to end.
    if (manager.hasSocketError()) {
        LOG_E("Socket error occured in Print server");
        return 0;
    }
    manager.setCrashHandler([] {
        LOG_E("The main program asked for a crash");
        std::abort();
    });
    // Has to be set before the event loop runs, since that is what delivers the first image.
    if (parser.isSet(kPrintFirstImageToOption))
        manager.printFirstImageTo(parser.value(kPrintFirstImageToOption));
    // Queued, because exit() has no effect before exec() runs: a finished() emitted early waits in
    // the queue and ends the loop as soon as it starts.
    QObject::connect(
        &manager, &CPrintManager::finished, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    return app.exec();
}
