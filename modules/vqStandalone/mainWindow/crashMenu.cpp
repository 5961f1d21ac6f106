/*
 * The constructor does all the building: it adds the entries to the menu and the window, or
 * returns early and leaves the list empty. Each entry first shows its message and then acts. The
 * first raises a segmentation fault in this process, while the other two only emit a signal and
 * leave the crash to whoever is connected.
 */
#include "crashMenu.h"

#include <loggerSupport/qovLog.h>
#include <utilsWidgets/widgets/messageBox.h>

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <csignal>

#ifndef QOV_DEVELOPER_CRASH_MENU
#error "QOV_DEVELOPER_CRASH_MENU is set by the build"
#endif

bool CCrashMenu::isBuiltIn()
{
    // The macro needs a numeric value, since it is used in this expression and in the #if below;
    // zero means not built in.
    return QOV_DEVELOPER_CRASH_MENU != 0;
}

CCrashMenu::CCrashMenu(QWidget* window, QMenu* helpMenu, bool switchedOn)
    : QObject(window)
    , m_window(window)
{
    ASSERT_X_RETURN(window && helpMenu, "Bug!!!");
    if (!isBuiltIn() || !switchedOn)
        return;
#if QOV_DEVELOPER_CRASH_MENU
    // The preprocessor check keeps the crash code itself out of builds without the option, which
    // the early return alone would not do.
    const auto add = [&](const QString& text, QKeyCombination key, const QString& message, auto onConfirmed) {
        auto* entry = new QAction(text, window);
        entry->setShortcut(QKeySequence(key));
        // The message and the action are captured by value, because the parameters of `add` are
        // gone by the time the entry triggers.
        connect(entry, &QAction::triggered, this, [this, message, onConfirmed] {
            announce(message);
            onConfirmed();
        });
        helpMenu->addAction(entry);
        window->addAction(entry);
        m_entries << entry;
    };
    add(QStringLiteral("Crash"), Qt::CTRL | Qt::SHIFT | Qt::Key_C, QStringLiteral("Application crash was requested!!!"),
        [] {
            LOG_E("CCrashMenu: crashing the program on request");
            // The crash watcher installed at start-up reports it like any crash.
            std::raise(SIGSEGV);
        });
    add(QStringLiteral("Crash image saver"), Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_C,
        QStringLiteral("Image Saver crash was requested!!!"), [this] { emit imageSaverCrashRequested(); });
    add(QStringLiteral("Crash print manager"), Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_P,
        QStringLiteral("Print Manager crash was requested!!!"), [this] { emit printManagerCrashRequested(); });
#endif
}

void CCrashMenu::announce(const QString& message)
{
    // The entry acts once the user has closed the box.
    QOV_ztnv7::CMessageBox::information(m_window, QStringLiteral("Information"), message, QMessageBox::Close,
                                        QMessageBox::NoButton);
}
