/*
 * Keeps waiting tasks in a multimap keyed by task type, so its first entry is the next to run.
 * Jobs fill it one task at a time or by handing over a whole pending list, and the processing
 * thread empties it from the front. A taken task leaves the map but its job may stay in a second
 * list until the taker reports the hand-over; waits for a job look at both. One recursive lock
 * guards the two containers, and addTask and removeTasks rely on their caller holding it.
 */
#include "TasksGlobalQueue.h"

#include <loggerSupport/qovLog.h>
#include <utilsDll/wait/waitPredicates.h>

#include <QReadLocker>
#include <QWriteLocker>

CTasksGlobalQueue::defferedTasksList::~defferedTasksList()
{
    clearAndDestroy();
}

void CTasksGlobalQueue::defferedTasksList::append(CBaseTask* task, const QVariant& userData)
{
    m_items.append(Item{task, userData});
}

void CTasksGlobalQueue::defferedTasksList::clearAndDestroy()
{
    // The list is already empty when the first task is destroyed.
    const QList<Item> items = takeItems();
    for (const Item& item : items) {
        ASSERT_X_CONTINUE(item.task, "Bug!!! A pending item without task");
        destroyTask(item.task);
    }
}

void CTasksGlobalQueue::defferedTasksList::removeTasks(const ITasksListPredicate* predicate)
{
    // Null selects nothing here, whereas the queue's own removeTasks treats null as everything.
    if (!predicate)
        return;
    QList<Item> kept;
    kept.reserve(m_items.capacity());
    const QList<Item> items = takeItems();
    for (const Item& item : items) {
        if (item.task && predicate->isTopTask(item.task, item.userData))
            destroyTask(item.task);
        else
            kept.append(item);
    }
    m_items = std::move(kept);
}

QList<CTasksGlobalQueue::defferedTasksList::Item> CTasksGlobalQueue::defferedTasksList::takeItems()
{
    QList<Item> items;
    // Giving the emptied list the old capacity keeps an earlier reserve in effect for the next
    // batch.
    items.reserve(m_items.capacity());
    items.swap(m_items);
    return items;
}

CTasksGlobalQueue::~CTasksGlobalQueue()
{
    QWriteLocker lock(&m_lock);
    removeTasks(nullptr);
}

bool CTasksGlobalQueue::addTask(CBaseTask* task, const QVariant& extra)
{
    if (!task)
        return false;
    // The replacement does not inherit the old place: with A and B queued under one type, a new
    // task with A's id leaves B first and the new one last.
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->second.task->hasSameId(task)) {
            CBaseTask* replaced = it->second.task;
            m_entries.erase(it);
            destroyTask(replaced);
            break;
        }
    }
    // A multimap inserts after the entries with an equal key.
    m_entries.insert({task->type(), Entry{task, extra}});
    return true;
}

void CTasksGlobalQueue::addTasks(QObject* job, defferedTasksList& list)
{
    if (list.isEmpty())
        return;
    // Held across the loop, so the processing thread cannot take a task from a half-moved list.
    QWriteLocker lock(&m_lock);
    const QList<defferedTasksList::Item> items = list.takeItems();
    for (const defferedTasksList::Item& item : items) {
        if (item.task)
            addTask(item.task, CTaskExtraData(job, item.userData).toVariant());
    }
}

CBaseTask* CTasksGlobalQueue::take(CTaskExtraData& extra, bool& more, QObject** heldFor)
{
    CBaseTask* task = nullptr;
    QVariant stored;
    {
        QWriteLocker lock(&m_lock);
        if (m_entries.empty()) {
            more = false;
            return nullptr;
        }
        auto first = m_entries.begin();
        task = first->second.task;
        stored = first->second.extra;
        m_entries.erase(first);
        more = !m_entries.empty();
        ASSERT_X(stored.metaType() == QMetaType::fromType<CTaskExtraData>(),
                 "Bug!!! A queued task without its extra data");
        extra = CTaskExtraData::fromVariant(stored);
        if (heldFor) {
            *heldFor = extra.job();
            // Done under the same lock as the erase, so hasTasks never finds the task in neither
            // place.
            if (*heldFor)
                m_inHand.append(*heldFor);
        }
    }
    // A held task still counts for its job, so the notification is left to handedOn; without a job
    // nobody calls back, and it must happen here.
    if (!heldFor || !*heldFor) {
        // The job's "nothing queued" waits may be over.
        notifyWaitPredicates();
    }
    return task;
}

void CTasksGlobalQueue::handedOn(QObject* job)
{
    if (!job)
        return;
    {
        QWriteLocker lock(&m_lock);
        // Removes a single occurrence: a job with two tasks in hand still counts as having one.
        const bool known = m_inHand.removeOne(job);
        ASSERT_X_RETURN(known, "Bug!!! No task of this job was taken");
    }
    // The job's "nothing queued" waits may be over.
    notifyWaitPredicates();
}

void CTasksGlobalQueue::removeTasks(const ITasksListPredicate* predicate)
{
    bool removed = false;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (!predicate || predicate->isTopTask(it->second.task, it->second.extra)) {
            CBaseTask* task = it->second.task;
            // The entry goes before its task is destroyed, so the map never holds a dangling
            // pointer.
            it = m_entries.erase(it);
            destroyTask(task);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed)
        notifyWaitPredicates();
}

bool CTasksGlobalQueue::hasTasks(QObject* job) const
{
    if (!job)
        return false;
    const JobOwnerPredicate ofJob(job);
    QReadLocker lock(&m_lock);
    if (m_inHand.contains(job))
        return true;
    for (const auto& entry : m_entries) {
        if (ofJob.isTopTask(entry.second.task, entry.second.extra))
            return true;
    }
    return false;
}

int CTasksGlobalQueue::count() const
{
    QReadLocker lock(&m_lock);
    return int(m_entries.size());
}

JobOwnerPredicate::JobOwnerPredicate(QObject* job, const ITasksListPredicate* inner)
    : m_job(job)
    , m_inner(inner)
{
}

bool JobOwnerPredicate::isTopTask(CBaseTask* task, const QVariant& extra) const
{
    if (!m_job)
        return false;
    ASSERT_X(extra.metaType() == QMetaType::fromType<CTaskExtraData>(), "Bug!!! The entry holds no CTaskExtraData");
    const CTaskExtraData data = CTaskExtraData::fromVariant(extra);
    if (data.job() != m_job)
        return false;
    // The inner predicate receives the unwrapped userData, not the queue's CTaskExtraData variant.
    return m_inner ? m_inner->isTopTask(task, data.userData()) : true;
}
