#include "waitPredicates.h"

#include "excludeUserInputEventLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWaitCondition>

#include <atomic>
#include <memory>

namespace {

class CNonBlockingWaitLoop;

// Process-wide wake-up point of all waiters. Never destroyed, so that a
// thread still waiting while statics are torn down at exit finds it intact.
struct CWaitNotifier
{
    QMutex mutex;
    QWaitCondition condition;
    // Bumped under the mutex by every notification; a blocking waiter
    // sleeps only while it is unchanged since it last asked its predicate.
    std::atomic<quint64> generation{0};
    QSet<CNonBlockingWaitLoop*> loops;
};

CWaitNotifier& notifier()
{
    static CWaitNotifier* instance = new CWaitNotifier;
    return *instance;
}

// One waitNonBlocking() call: a local event loop that ends when the
// predicate holds. The predicate is asked again on every notification and
// on a short timer.
class CNonBlockingWaitLoop final : public QObject
{
public:
    explicit CNonBlockingWaitLoop(const ICustomWaitPredicate& predicate)
        : m_predicate(predicate)
    {
        QMutexLocker lock(&notifier().mutex);
        notifier().loops.insert(this);
    }

    ~CNonBlockingWaitLoop() override
    {
        QMutexLocker lock(&notifier().mutex);
        notifier().loops.remove(this);
    }

    void run(QEventLoop::ProcessEventsFlags flags)
    {
        if (m_predicate.done())
            return;
        QTimer recheck;
        recheck.setInterval(kWaitPredicateRecheckMs);
        connect(&recheck, &QTimer::timeout, this, &CNonBlockingWaitLoop::check);
        recheck.start();
        m_loop.exec(flags);
    }

    // Called with the notifier's mutex held, from any thread.
    void scheduleCheck()
    {
        if (m_checkPending.exchange(true))
            return;
        QMetaObject::invokeMethod(this, &CNonBlockingWaitLoop::check, Qt::QueuedConnection);
    }

private:
    void check()
    {
        m_checkPending.store(false);
        if (m_predicate.done())
            m_loop.quit();
    }

    const ICustomWaitPredicate& m_predicate;
    QEventLoop m_loop;
    std::atomic<bool> m_checkPending{false};
};

} // namespace

ICustomWaitPredicate::~ICustomWaitPredicate() = default;

CAtomicIntWaitPredicate::CAtomicIntWaitPredicate(const QAtomicInt& value, int expected)
    : m_value(value)
    , m_expected(expected)
{
}

bool CAtomicIntWaitPredicate::done() const
{
    return m_value.loadRelaxed() == m_expected;
}

void notifyWaitPredicates()
{
    CWaitNotifier& n = notifier();
    QMutexLocker lock(&n.mutex);
    n.generation.fetch_add(1, std::memory_order_release);
    n.condition.wakeAll();
    for (CNonBlockingWaitLoop* loop : std::as_const(n.loops))
        loop->scheduleCheck();
}

void waitBlocking(const ICustomWaitPredicate& predicate)
{
    CWaitNotifier& n = notifier();
    for (;;) {
        const quint64 seen = n.generation.load(std::memory_order_acquire);
        if (predicate.done())
            return;
        QMutexLocker lock(&n.mutex);
        // A notification between the check and here bumped the generation:
        // ask again at once instead of sleeping through it.
        if (n.generation.load(std::memory_order_relaxed) == seen)
            n.condition.wait(&n.mutex, QDeadlineTimer(kWaitPredicateRecheckMs));
    }
}

void waitNonBlocking(const ICustomWaitPredicate& predicate, bool excludeUserInput)
{
    if (predicate.done())
        return;
    if (!QCoreApplication::instance()) {
        // No event loop to keep alive: wait like a worker thread.
        waitBlocking(predicate);
        return;
    }

    std::unique_ptr<CExcludeUserInpuEventsFilter> filter;
    if (excludeUserInput)
        filter = std::make_unique<CExcludeUserInpuEventsFilter>(QCoreApplication::instance());

    CNonBlockingWaitLoop loop(predicate);
    loop.run(excludeUserInput ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
}

void waitBlockingAtomicIntValue(const QAtomicInt& value, int expected)
{
    waitBlocking(CAtomicIntWaitPredicate(value, expected));
}

void waitNonBlockingAtomicIntValue(const QAtomicInt& value, int expected, bool excludeUserInput)
{
    waitNonBlocking(CAtomicIntWaitPredicate(value, expected), excludeUserInput);
}
