/*
 * Holds the state a background task carries from creation to deletion: a lock-guarded cancel flag,
 * an id for matching tasks, and the record queued beside it. setCancelFlag writes the flag and
 * Test reads it under the same lock, so a cancel may arrive while the task runs. destroyTask ends
 * the life of a task and first tells one that never started that no result will come.
 */
#include "BaseTask.h"

#include <loggerSupport/qovLog.h>

#include <QReadLocker>
#include <QWriteLocker>

CQovCancelable::CQovCancelable(const CQovCancelable& other)
    : Testable()
{
    QReadLocker source(&other.m_lock);
    // The new object's lock is not yet known to another thread, so taking it while the source's
    // lock is held cannot deadlock.
    QWriteLocker target(&m_lock);
    m_cancelled = other.m_cancelled;
}

CQovCancelable& CQovCancelable::operator=(const CQovCancelable& other)
{
    // Test releases the source's lock before setCancelled takes this one. Two flags assigned to
    // each other from two threads therefore never hold both locks at once.
    if (this != &other)
        setCancelled(other.Test());
    return *this;
}

CQovCancelable::~CQovCancelable() = default;

bool CQovCancelable::Test() const
{
    QReadLocker lock(&m_lock);
    return m_cancelled;
}

void CQovCancelable::setCancelled(bool cancelled)
{
    QWriteLocker lock(&m_lock);
    m_cancelled = cancelled;
}

CBaseTask::CBaseTask(const QString& id)
    : m_id(id)
{
}

// QObject cannot be copied, so the base is built afresh, without parent or connections.
// m_runStarted is not copied either: the copy of a started task counts as not run.
CBaseTask::CBaseTask(const CBaseTask& other)
    : QObject()
    , m_id(other.m_id)
    , m_cancelable(other.m_cancelable)
{
}

CBaseTask::~CBaseTask() = default;

bool CBaseTask::hasSameId(const CBaseTask* other) const
{
    return other && other->m_id == m_id;
}

bool CBaseTask::isSameTask(const CBaseTask*) const
{
    ASSERT_X(false, "Bug!!! Not implemented for this task");
    return false;
}

IQovAgentProvider* CBaseTask::agentProvider() const
{
    return nullptr;
}

void CBaseTask::connectResultSignals(QObject*)
{
}

void CBaseTask::onEndedWithoutResult(ETaskEnd)
{
}

void CBaseTask::setCancelFlag(bool cancelled)
{
    m_cancelable.setCancelled(cancelled);
}

void destroyTask(CBaseTask* task)
{
    if (!task)
        return;
    // This must precede the delete, while the subclass part that overrides the virtual call still
    // exists.
    if (!task->runStarted())
        task->onEndedWithoutResult(ETaskEnd::NotRun);
    delete task;
}

CTaskExtraData::CTaskExtraData()
    : m_d(new Payload)
{
}

CTaskExtraData::CTaskExtraData(QObject* job, const QVariant& userData)
    : m_d(new Payload)
{
    m_d->job = job;
    m_d->userData = userData;
}

CTaskExtraData::CTaskExtraData(const CTaskExtraData& other) = default;
CTaskExtraData& CTaskExtraData::operator=(const CTaskExtraData& other) = default;
CTaskExtraData::~CTaskExtraData() = default;

QObject* CTaskExtraData::job() const
{
    // QPointer turns null by itself when the job is destroyed, so callers must test the result.
    return m_d->job.data();
}

QVariant CTaskExtraData::userData() const
{
    return m_d->userData;
}

QVariant CTaskExtraData::toVariant() const
{
    return QVariant::fromValue(*this);
}

CTaskExtraData CTaskExtraData::fromVariant(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<CTaskExtraData>())
        return value.value<CTaskExtraData>();
    return CTaskExtraData();
}

ITasksListPredicate::~ITasksListPredicate() = default;

CUnionCancel::CUnionCancel(const Testable* first, const Testable* second, const Testable* third)
    : m_first(first)
    , m_second(second)
    , m_third(third)
{
    ASSERT_X(first, "Bug!!! The first cancellation test is missing");
    ASSERT_X(second, "Bug!!! The second cancellation test is missing");
}

bool CUnionCancel::Test() const
{
    // A missing test counts as "not cancelled".
    return (m_first && m_first->Test()) || (m_second && m_second->Test()) || (m_third && m_third->Test());
}

#include "moc_BaseTask.cpp"
