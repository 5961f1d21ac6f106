#pragma once

// The one process-wide queue of tasks waiting for the processing thread,
// ordered by task type (smallest first) and, within a type, by arrival. A
// task entering the queue replaces the first queued task with the same id,
// whatever job owns it, so of a burst of equal requests only the newest
// waits.

#include <processEngine/BaseTask.h>

#include <QList>
#include <QReadWriteLock>
#include <QVariant>

#include <map>

class CTasksGlobalQueue
{
public:
    // A job's pending tasks before they enter the queue, in arrival order.
    // Owns its tasks. Used only by the job's thread, so it has no lock.
    class defferedTasksList
    {
    public:
        struct Item
        {
            CBaseTask* task = nullptr;
            QVariant userData;
        };

        defferedTasksList() = default;
        defferedTasksList(const defferedTasksList&) = delete;
        defferedTasksList& operator=(const defferedTasksList&) = delete;
        ~defferedTasksList();

        void reserve(qsizetype size) { m_items.reserve(size); }
        void append(CBaseTask* task, const QVariant& userData);
        bool isEmpty() const { return m_items.isEmpty(); }
        qsizetype size() const { return m_items.size(); }
        // Destroys every task in order and empties the list.
        void clearAndDestroy();
        // Destroys the tasks the predicate accepts; the others keep their
        // order. Null: nothing.
        void removeTasks(const ITasksListPredicate* predicate);
        // Hands the items over and leaves the list empty.
        QList<Item> takeItems();

    private:
        QList<Item> m_items;
    };

    CTasksGlobalQueue() = default;
    CTasksGlobalQueue(const CTasksGlobalQueue&) = delete;
    CTasksGlobalQueue& operator=(const CTasksGlobalQueue&) = delete;
    // Destroys every queued task unrun.
    ~CTasksGlobalQueue();

    // The caller holds lock() for writing. False for a null task.
    bool addTask(CBaseTask* task, const QVariant& extra);
    // Moves the whole list in one locked step, each task with a
    // CTaskExtraData of the job and its userData.
    void addTasks(QObject* job, defferedTasksList& list);
    // The next task (the caller owns it) with its extra data; null when
    // empty. more tells whether tasks remain. With heldFor, the task keeps
    // counting as its job's (heldFor receives the job) until the taker calls
    // handedOn(heldFor), so a wait for the job's tasks cannot end while the
    // task is between the queue and its run.
    CBaseTask* take(CTaskExtraData& extra, bool& more, QObject** heldFor = nullptr);
    // The task taken for the job has entered its run, or was dropped.
    void handedOn(QObject* job);
    // The caller holds lock() for writing. Destroys the tasks the predicate
    // accepts (given the entry's extra variant); null destroys all.
    void removeTasks(const ITasksListPredicate* predicate);
    // Whether a task of the job is queued, or taken and not yet handed on.
    // False for null.
    bool hasTasks(QObject* job) const;
    int count() const;

    QReadWriteLock& lock() { return m_lock; }

private:
    struct Entry
    {
        CBaseTask* task = nullptr;
        QVariant extra;
    };

    std::multimap<int, Entry> m_entries;
    // Jobs of the tasks taken and not yet handed on, once per task.
    QList<QObject*> m_inHand;
    mutable QReadWriteLock m_lock{QReadWriteLock::Recursive};
};

// Confines a selection to the tasks of one job; an inner predicate, when
// given, then decides with the client's own userData.
class JobOwnerPredicate : public ITasksListPredicate
{
public:
    JobOwnerPredicate(QObject* job, const ITasksListPredicate* inner = nullptr);
    // extra is the queue entry's variant holding its CTaskExtraData.
    bool isTopTask(CBaseTask* task, const QVariant& extra) const override;

private:
    QObject* m_job;
    const ITasksListPredicate* m_inner;
};
