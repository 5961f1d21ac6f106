#pragma once

// The window's commands go through the program's action manager, which
// holds them back while the document engine renders: a command given
// meanwhile runs once the render is over (the last one given, a moment
// later), a checkable one springs back until then. CEngineWorkLock holds
// the manager's lock from the engine's first "started" to its last
// "finished" of one photo.

#include <QObject>

#include <functional>

class QAction;

class CManagedCommand final : public QObject
{
    Q_OBJECT
public:
    // Runs `run` when `action` triggers, through the action manager. The
    // action keeps its shortcut context (the window's): the manager would
    // make the shortcuts of actions in a menu work in every window.
    static void route(QAction* action, std::function<void()> run);
    // The same for a checkable action; `run` gets the new checked state.
    static void routeToggle(QAction* action, std::function<void(bool)> run);

public slots:
    // Called by name by the action manager.
    void run();
    void runToggled(bool checked);

private:
    explicit CManagedCommand(QAction* action);

    std::function<void()> m_run;
    std::function<void(bool)> m_runToggled;
};

class CEngineWorkLock final
{
public:
    CEngineWorkLock() = default;
    CEngineWorkLock(const CEngineWorkLock&) = delete;
    CEngineWorkLock& operator=(const CEngineWorkLock&) = delete;
    ~CEngineWorkLock();

    // One render started / finished.
    void started();
    void finished();
    // The photo changed: renders of the old one report nothing more, so
    // what they held is let go.
    void release();
    bool isHolding() const { return m_running > 0; }

private:
    int m_running = 0;
};
