#pragma once

// Runnables that record whether they are inside their work, with waits on
// that state, and the QObject runnable the program's pool workers derive
// from.
//
// Destruction rule: an item must not be destroyed while its run is still
// using its members. Create items with makeRunnableItem<T>(): the object it
// returns stops the item and waits for its run before any part of T is
// destroyed. A class that is created otherwise calls stopAndWait() (or
// waitFinishBlocking()) first thing in its own destructor.

#include <utilsDll/tasks/threadSafeVariable.h>
#include <utilsDll/utilsDllExport.h>
#include <utilsDll/wait/waitPredicates.h>

#include <QAtomicInt>
#include <QObject>
#include <QRunnable>

#include <memory>
#include <utility>

namespace RunnableItemDetail {
// Logs that an item is destroyed while inside its work.
UTILSDLL_EXPORT void reportDestroyedWhileRunning();
} // namespace RunnableItemDetail

template <class T>
class CRunnableItem : public T
{
public:
    CRunnableItem() = default;
    CRunnableItem(const CRunnableItem&) = delete;
    CRunnableItem& operator=(const CRunnableItem&) = delete;

    // Last resort: when the derived destructors did not wait, the base
    // still keeps its own memory alive until the run has left its work.
    virtual ~CRunnableItem()
    {
        if (m_inSection.loadAcquire() != 0) {
            RunnableItemDetail::reportDestroyedWhileRunning();
            waitBlockingAtomicIntValue(m_inSection, 0);
        }
    }

    // True only while the item is inside its work.
    bool isStarted() const { return m_idle.loadAcquire() == 0; }

    // The waits return at once for an item outside its work, including one
    // that never ran. The non-blocking ones keep the GUI thread's events
    // flowing and may swallow user input meanwhile.
    void waitStartBlocking() const { waitBlockingAtomicIntValue(m_idle, 1); }
    void waitStartNonBlocking(bool excludeUserInput) const
    {
        waitNonBlockingAtomicIntValue(m_idle, 1, excludeUserInput);
    }
    void waitFinishBlocking() const { waitBlockingAtomicIntValue(m_inSection, 0); }
    void waitFinishNonBlocking(bool excludeUserInput) const
    {
        waitNonBlockingAtomicIntValue(m_inSection, 0, excludeUserInput);
    }
    void waitExecuteBlocking() const
    {
        waitStartBlocking();
        waitFinishBlocking();
    }
    void waitExecuteNonBlocking(bool excludeUserInput) const
    {
        waitStartNonBlocking(excludeUserInput);
        waitFinishNonBlocking(excludeUserInput);
    }

protected:
    void enterExcecutableSecion()
    {
        m_idle.testAndSetOrdered(1, 0);
        m_inSection.testAndSetOrdered(0, 1);
        notifyWaitPredicates();
    }
    void leaveExcecutableSecion()
    {
        m_inSection.testAndSetOrdered(1, 0);
        m_idle.testAndSetOrdered(0, 1);
        notifyWaitPredicates();
    }

private:
    QAtomicInt m_inSection{0};
    QAtomicInt m_idle{1};
};

extern template class UTILSDLL_EXPORT CRunnableItem<QRunnable>;

// A pool worker with a thread-safe stop request and a finished() signal.
// The pool never deletes it (autoDelete is off): its owner does, after the
// run has returned.
class UTILSDLL_EXPORT CQRunnableItem : public QObject, public CRunnableItem<QRunnable>
{
    Q_OBJECT
public:
    CQRunnableItem();
    ~CQRunnableItem() override;

    // Skips the work when stopped before it starts; emits finished() in the
    // running thread when the work returns normally. An exception thrown by
    // the work leaves the item outside its work and propagates.
    void run() override;

    // Asks the work to stop and waits until run() has returned, finished()
    // included. Call from the owner's thread, never from the work itself.
    void stopAndWait();

signals:
    void finished();

public slots:
    // Any thread. Never reset.
    void stop();

protected:
    // Read by the work to end early.
    const ThreadSafeVariable<bool>& stopRequired() const;
    virtual void runItem() = 0;

private:
    ThreadSafeVariable<bool> m_stopRequired{false};
    // Non-zero from the entry of run() until it has returned.
    QAtomicInt m_runActive{0};
};

// Makes the owned object that a runnable item should be: its destructor
// stops the item (when it has stop()) and waits for the run to return
// before TItem's own members are destroyed.
template <class TItem>
class TStoppedOnDestruction final : public TItem
{
public:
    using TItem::TItem;
    ~TStoppedOnDestruction() override
    {
        if constexpr (requires(TItem & item) { item.stopAndWait(); })
            this->stopAndWait();
        else
            this->waitFinishBlocking();
    }
};

template <class TItem, class... Args>
std::unique_ptr<TItem> makeRunnableItem(Args&&... args)
{
    return std::make_unique<TStoppedOnDestruction<TItem>>(std::forward<Args>(args)...);
}
