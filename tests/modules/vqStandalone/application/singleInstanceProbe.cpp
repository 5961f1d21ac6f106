// Starts like the program: a second launch hands its arguments to the first
// and ends (printing "delivered" or "not delivered"); the first instance
// prints "first" and then one "received:<message>" line per message. A start
// that fails prints the text of the message box it shows ("box:<text>",
// answered at once) and, unless it is the first instance, ends with the
// start's exit code. A launch by a host
// ("--plugin-name") prints "init:<code>" and ends.

#include <modalAnswerer.h>

#include <vqStandalone/application/Application.h>
#include <vqStandalone/application/QtLocalPeer.h>
#include <vqStandalone/application/appExitCode.h>

#include <storageLocation/storageLocation.h>

#include <QAbstractButton>
#include <QMessageBox>

#include <cstdio>

int main(int argc, char* argv[])
{
    QOV_ztnv7::CStorageLocation::initializeFromPreferencesFile(
        QOV_ztnv7::CStorageLocation::getDefaultPreferencesFilePath());
    CApplication app(argc, argv);
    QovTest::CModalAnswerer answerBoxes;
    answerBoxes.setFallback([](QDialog* dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            std::printf("box:%s\n", box->text().toUtf8().constData());
            std::fflush(stdout);
            box->buttons().first()->click();
        }
    });

    const int initCode = app.initialize();
    if (app.hasOption("plugin-name")) {
        std::printf("init:%d\n", initCode);
        return exitCodeFromInitCode(initCode);
    }
    // A failed start of a launch that is not the first instance (a refused command line, an
    // unusable lock) ends; the first instance goes on though its engine cannot start here.
    if (initCode == AppInitCode::kStartFailed
        && app.peer()->lockStatus() != QtLocalPeer::LockStatus::HeldByThisProcess)
        return exitCodeFromInitCode(initCode);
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
