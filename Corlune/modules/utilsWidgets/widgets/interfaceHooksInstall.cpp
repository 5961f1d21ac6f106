// Fills the shared foundation's hooks (utilsDll/platform/interfaceHooks.h)
// when this library is loaded, before any program's main.

#include <interfaces/IApplication.h>
#include <loggerSupport/qovLog.h>
#include <utilsDll/platform/interfaceHooks.h>

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QThread>
#include <QWidget>

namespace {

QWidget* applicationMainWindow()
{
    auto* application = dynamic_cast<IApplication*>(QCoreApplication::instance());
    if (!application) {
        LOG_E("Current qApp is not a pointer to IApplication, return HWND_DESKTOP");
        return nullptr;
    }
    QWidget* window = application->mainWindow();
    if (!window)
        LOG_E("MainWindow in application is nullptr, return HWND_DESKTOP");
    return window;
}

QScreen* mainWindowScreen()
{
    const QWidget* window = applicationMainWindow();
    return window ? window->screen() : QGuiApplication::primaryScreen();
}

void showWarning(const QString& message)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return;
    QMessageBox::warning(nullptr, QObject::tr("Warning"), message, QMessageBox::Ok, QMessageBox::NoButton);
}

[[maybe_unused]] const bool kInstalled = [] {
    QOV_ztnv7::CInterfaceHooks& hooks = QOV_ztnv7::interfaceHooks();
    hooks.mainWindowScreen = &mainWindowScreen;
    hooks.showWarning = &showWarning;
    return true;
}();

} // namespace
