/*
 * Gathers tasks in a list behind a timer that each new task restarts. With the default 200 ms,
 * tasks held at 0 and 150 ms are handed on together at about 350 ms.
 */
#include "SettlingTasks.h"

#include <algorithm>

CSettlingTasks::CSettlingTasks(std::function<void(CBaseTask*)> handOn)
    : m_handOn(std::move(handOn))
    , m_timer(kDefaultSettleMs)
{
    connect(&m_timer, &QTimer::timeout, this, &CSettlingTasks::handOnAll);
}

CSettlingTasks::~CSettlingTasks()
{
    m_timer.stop();
    m_tasks.clearAndDestroy();
}

void CSettlingTasks::hold(CBaseTask* task)
{
    if (!task)
        return;
    m_tasks.append(task, QVariant());
    m_timer.start();
}

void CSettlingTasks::remove(const ITasksListPredicate* predicate)
{
    m_tasks.removeTasks(predicate);
    if (m_tasks.isEmpty())
        m_timer.stop();
}

void CSettlingTasks::setSettleInterval(int intervalMs)
{
    m_timer.setInterval(std::max(0, intervalMs));
    if (!m_tasks.isEmpty())
        m_timer.start();
}

void CSettlingTasks::handOnAll()
{
    m_timer.stop();
    // The items are taken out before the loop, so a handOn call that holds another task starts a
    // new wait and leaves this round unchanged.
    const QList<CTasksGlobalQueue::defferedTasksList::Item> items = m_tasks.takeItems();
    for (const CTasksGlobalQueue::defferedTasksList::Item& item : items)
        m_handOn(item.task);
}

#include "moc_SettlingTasks.cpp"
