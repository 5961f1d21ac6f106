#pragma once

// An event loop that keeps the application painting and delivering timers
// and queued signals while user input is swallowed, and the event filter
// that does the swallowing.

#include <utilsDll/utilsDllExport.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QPointer>

// Swallows mouse-button presses and double clicks, keys, focus changes,
// Enter, close requests, drag and drop (widgets, graphics scenes and window
// frames) of the object it is installed on. Releases, moves, wheel, Leave,
// hover and context-menu events pass.
class UTILSDLL_EXPORT CExcludeUserInpuEventsFilter : public QObject
{
public:
    // Becomes the parent's child and filters the parent's events. With the
    // application object as parent it sees every object of the GUI thread.
    explicit CExcludeUserInpuEventsFilter(QObject* parent = nullptr);
    ~CExcludeUserInpuEventsFilter() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Whether events of this type are swallowed.
    static bool isSwallowed(int eventType);
};

// Runs a nested loop with user input excluded; the filter is installed on
// the target only while the loop runs. A loop can be run again after it
// ended, but not twice at once.
class UTILSDLL_EXPORT CExcludeUserInpuEventLoop : public QObject
{
    Q_OBJECT
public:
    explicit CExcludeUserInpuEventLoop(QObject* target = QCoreApplication::instance(), QObject* parent = nullptr);
    ~CExcludeUserInpuEventLoop() override;

    bool isRunning() const;

public slots:
    // Runs until exit(); returns the exit code, or -1 when already running.
    int exec();
    void quit();
    // Ends the loop with code 1.
    void failedQuit();
    void exit(int returnCode = 0);

private:
    QPointer<QObject> m_target;
    QEventLoop m_loop;
    CExcludeUserInpuEventsFilter m_filter;
};
