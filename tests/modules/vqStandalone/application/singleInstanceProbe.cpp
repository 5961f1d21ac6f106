// Starts like the program: a second launch hands its arguments to the first
// and ends (printing "delivered" or "not delivered"); the first instance
// prints "first" and then one "received:<message>" line per message.

#include <vqStandalone/application/Application.h>
#include <vqStandalone/application/appExitCode.h>

#include <cstdio>

int main(int argc, char* argv[])
{
    CApplication app(argc, argv);
    const int initCode = app.initialize();
    if (initCode == AppInitCode::kSentToRunningInstance) {
        std::printf("%s\n", app.handOverDelivered() ? "delivered" : "not delivered");
        return 0;
    }
    QObject::connect(&app, &QtSingleApplication::messageReceived, &app, [](const QString& message) {
        std::printf("received:%s\n", message.toUtf8().constData());
        std::fflush(stdout);
    });
    std::printf("first\n");
    std::fflush(stdout);
    return app.exec();
}
