/*
 * Supplies a windowed program's answers to the shared interface hooks. Installing stores pointers
 * to three file-local functions in the object that interfaceHooks() returns, and later calls
 * through those pointers land here. Each function looks up the running application at call time,
 * so a missing or different application object leads to a fallback or to no action. The two log
 * flags are the only state kept between calls.
 */
#include "interfaceHooksInstall.h"

#include <interfaces/IApplication.h>
#include <loggerSupport/qovLog.h>
#include <utilsDll/platform/interfaceHooks.h>

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include <atomic>

namespace {

// The screen is asked for on every colour profile lookup, which a tool or a
// window not yet shown makes often: each reason is logged once a process.
std::atomic_bool s_notApplicationLogged{false};
std::atomic_bool s_noMainWindowLogged{false};

QWidget* applicationMainWindow()
{
    // A cast across to an unrelated base, so it needs the runtime type; with no application object
    // it yields null too.
    auto* application = dynamic_cast<IApplication*>(QCoreApplication::instance());
    if (!application) {
        if (!s_notApplicationLogged.exchange(true))
            LOG_E("Current qApp is not a pointer to IApplication, return HWND_DESKTOP");
        return nullptr;
    }
    QWidget* window = application->mainWindow();
    if (!window && !s_noMainWindowLogged.exchange(true))
        LOG_E("MainWindow in application is nullptr, return HWND_DESKTOP");
    return window;
}

QString mainWindowScreenName()
{
    const QWidget* window = applicationMainWindow();
    const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->name() : QString();
}

void setWaitCursor(bool waiting)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // Override cursors stack: each call with true needs one with false to uncover the earlier
    // cursor.
    if (waiting)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void showWarning(const QString& message)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Widgets may be used only on the GUI thread; elsewhere the message is dropped.
    if (!app || QThread::currentThread() != app->thread())
        return;
    QMessageBox::warning(nullptr, QObject::tr("Warning"), message, QMessageBox::Ok, QMessageBox::NoButton);
}

} // namespace

namespace QOV_ztnv7 {

void installInterfaceHooks()
{
    CInterfaceHooks& hooks = interfaceHooks();
    hooks.mainWindowScreenName = &mainWindowScreenName;
    hooks.setWaitCursor = &setWaitCursor;
    hooks.showWarning = &showWarning;
}

} // namespace QOV_ztnv7
