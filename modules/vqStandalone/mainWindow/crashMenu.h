#pragma once

// Diagnostic entries at the end of the Help menu that make the program, the
// image saver or the print manager crash on request, so that crash
// detection and reporting can be tried end to end. They exist only in
// builds made with the developer option QOV_DEVELOPER_CRASH_MENU; in other
// builds nothing here can make anything crash, whatever the command line
// or the settings say.

#include <QList>
#include <QObject>

class QAction;
class QMenu;
class QWidget;

class CCrashMenu : public QObject
{
    Q_OBJECT
public:
    // Whether this build can make the entries at all.
    static bool isBuiltIn();

    // The window parents the entries and takes them too, so that their keys
    // work while the menu is closed. `switchedOn` is the application's
    // crash-menu switch ("mkcrm", else "crashForceRegisterKey").
    CCrashMenu(QWidget* window, QMenu* helpMenu, bool switchedOn);

    // The entries made: none unless built in and switched on.
    QList<QAction*> entries() const { return m_entries; }

signals:
    // The window passes these on to the background saver and the print sender.
    void imageSaverCrashRequested();
    void printManagerCrashRequested();

private:
    // Tells the user what is about to happen, in a modal box.
    void announce(const QString& message);

    QWidget* m_window;
    QList<QAction*> m_entries;
};
