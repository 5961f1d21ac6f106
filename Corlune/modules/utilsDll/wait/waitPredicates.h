#pragma once

// Waiting for a condition that another thread or the event loop makes true.
//
// waitBlocking() sleeps on a condition variable; waitNonBlocking() runs a
// local event loop, so the GUI keeps painting and delivering timers and
// queued signals. Neither spins. Code that changes the state a predicate
// reads calls notifyWaitPredicates() afterwards to wake the waiters at once;
// a predicate whose writers never notify is still re-checked every
// kWaitPredicateRecheckMs milliseconds.

#include <utilsDll/utilsDllExport.h>

#include <QAtomicInt>

struct UTILSDLL_EXPORT ICustomWaitPredicate
{
    ICustomWaitPredicate() = default;
    ICustomWaitPredicate(const ICustomWaitPredicate&) {}
    ICustomWaitPredicate& operator=(const ICustomWaitPredicate&) { return *this; }

    // True when the awaited condition holds. Called from the waiting thread.
    virtual bool done() const = 0;
    virtual ~ICustomWaitPredicate();
};

// Holds when the referenced atomic reads `expected`. The atomic is not
// owned and must outlive the predicate.
class UTILSDLL_EXPORT CAtomicIntWaitPredicate : public ICustomWaitPredicate
{
public:
    CAtomicIntWaitPredicate(const QAtomicInt& value, int expected);
    bool done() const override;

private:
    const QAtomicInt& m_value;
    int m_expected;
};

// Longest time a waiter sleeps before asking its predicate again when
// nobody notifies.
inline constexpr int kWaitPredicateRecheckMs = 10;

// Wakes every thread blocked in waitBlocking() and every waitNonBlocking()
// loop so that they ask their predicates again. Safe from any thread.
UTILSDLL_EXPORT void notifyWaitPredicates();

// Blocks the calling thread until the predicate holds. Any thread.
UTILSDLL_EXPORT void waitBlocking(const ICustomWaitPredicate& predicate);

// Runs a local event loop until the predicate holds; with excludeUserInput
// mouse buttons, keys, focus, close and drag-and-drop events are swallowed
// meanwhile. Calls may nest: each returns only once its own predicate holds.
// Thread of the application's event loop only.
UTILSDLL_EXPORT void waitNonBlocking(const ICustomWaitPredicate& predicate, bool excludeUserInput);

UTILSDLL_EXPORT void waitBlockingAtomicIntValue(const QAtomicInt& value, int expected);
UTILSDLL_EXPORT void waitNonBlockingAtomicIntValue(const QAtomicInt& value, int expected, bool excludeUserInput);
