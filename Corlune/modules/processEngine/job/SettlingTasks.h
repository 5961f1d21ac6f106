#pragma once

// Tasks held back while the requests that make them keep coming. Every new
// task restarts the wait; once none came for the settle interval, the held
// tasks are handed on together, in arrival order. A slider or curve drag
// changes the parameters every frame, and each change asks for the sharp
// render of the region shown as well as for the preview: that render, of the
// whole picture at fit zoom, takes several previews' time, so it waits until
// the hand stops and the previews go first. Main thread.

#include <processEngine/job/private/TasksGlobalQueue.h>

#include <utilsDll/tasks/singleshotTimer.h>

#include <QObject>

#include <functional>

class CSettlingTasks final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultSettleMs = 200;

    // handOn takes each task (and its ownership) once the wait is over.
    explicit CSettlingTasks(std::function<void(CBaseTask*)> handOn);
    // Destroys the held tasks unrun.
    ~CSettlingTasks() override;

    // Takes ownership (null: nothing) and restarts the wait.
    void hold(CBaseTask* task);
    // Destroys the held tasks the predicate accepts (null: nothing).
    void remove(const ITasksListPredicate* predicate);
    // Ends the wait now: the held tasks are handed on.
    void handOnAll();
    bool isEmpty() const { return m_tasks.isEmpty(); }

    // Negative counts as 0. A wait under way starts again with the new
    // interval.
    void setSettleInterval(int intervalMs);

private:
    std::function<void(CBaseTask*)> m_handOn;
    CTasksGlobalQueue::defferedTasksList m_tasks;
    SingleshotTimer m_timer;
};
