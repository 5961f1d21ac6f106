// FaultRelay --preferencesFile <path>: sends the report of a crash of the
// program whose preferences file is given, when the user allows it.

#include "faultRelay.h"

#include <storageLocation/processStart.h>
#include <loggerSupport/loggerInterface.h>
#include <storageLocation/storageLocation.h>
#include <utilsWidgets/widgets/interfaceHooksInstall.h>

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (!QOV_ztnv7::ProcessStart::prepare("FaultRelay"))
        return 2;
    QApplication app(argc, argv);
    QOV_ztnv7::installInterfaceHooks();
    QString error;
    const std::optional<QString> preferences = preferencesFileFromArguments(app.arguments(), &error);
    if (!preferences) {
        std::fprintf(stderr, "FaultRelay: %s\n", qPrintable(error));
        return 2;
    }
    QOV_ztnv7::CStorageLocation::initializeFromPreferencesFile(*preferences);
    QOV_ztnv7::initLogger(QStringLiteral("FaultRelay"), QOV_ztnv7::LoggerType::File);

    CFaultRelay relay;
    int exitCode = 0;
    QObject::connect(&relay, &CFaultRelay::finished, &app, [&app, &exitCode](CFaultRelay::EOutcome outcome) {
        exitCode = outcome == CFaultRelay::EOutcome::SendFailed ? 1 : 0;
        app.exit(exitCode);
    });
    relay.start();
    // Without consent the relay is done before the loop would start.
    if (relay.dialog() == nullptr)
        return exitCode;
    return app.exec();
}
