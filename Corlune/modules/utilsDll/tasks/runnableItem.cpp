#include "runnableItem.h"

#include <loggerSupport/qovLog.h>

template class CRunnableItem<QRunnable>;

namespace RunnableItemDetail {

void reportDestroyedWhileRunning()
{
    LOG_E("Runnable item destroyed while running; its owner must stop it and wait first");
}

} // namespace RunnableItemDetail

namespace {

// Clears the run marker on every way out of run(), an exception included.
class CRunActiveGuard
{
public:
    explicit CRunActiveGuard(QAtomicInt& marker)
        : m_marker(marker)
    {
        m_marker.ref();
    }
    ~CRunActiveGuard()
    {
        m_marker.deref();
        notifyWaitPredicates();
    }

private:
    QAtomicInt& m_marker;
};

} // namespace

CQRunnableItem::CQRunnableItem()
{
    // The owner deletes the item; the pool deleting it after run() would
    // free it under callers still waiting on it.
    setAutoDelete(false);
}

CQRunnableItem::~CQRunnableItem()
{
    if (m_runActive.loadAcquire() != 0) {
        RunnableItemDetail::reportDestroyedWhileRunning();
        m_stopRequired = true;
        waitBlockingAtomicIntValue(m_runActive, 0);
    }
}

void CQRunnableItem::run()
{
    CRunActiveGuard active(m_runActive);
    if (m_stopRequired.value())
        return;

    enterExcecutableSecion();
    try {
        runItem();
    } catch (...) {
        leaveExcecutableSecion();
        throw;
    }
    leaveExcecutableSecion();
    emit finished();
}

void CQRunnableItem::stopAndWait()
{
    stop();
    waitFinishBlocking();
    waitBlockingAtomicIntValue(m_runActive, 0);
}

void CQRunnableItem::stop()
{
    m_stopRequired = true;
}

const ThreadSafeVariable<bool>& CQRunnableItem::stopRequired() const
{
    return m_stopRequired;
}
