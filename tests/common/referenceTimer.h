#pragma once

// Lets a test assert the ORDER of delayed work against a timer of its own, instead of measuring
// elapsed time. A CReferenceTimer is a precise single-shot timer that starts when it is made;
// wait() runs the event loop until it has fired. Qt fires due timers in the order of their
// deadlines, and the program's coarse timers keep within 5 % of their interval, so:
//
//   - a reference of less than 95 % of a delay, started BEFORE the delayed work is scheduled,
//     fires before that work, however loaded the machine is ("not yet"). Look at the state in
//     the reference's `atFiring` step: timers that fall due together fire one after the other
//     in the same turn of the event loop, so by the time wait() returns the work may have run;
//   - a reference of more than 105 % of a delay, started AFTER the work is scheduled, fires
//     after it ("by now"): waitPastTimersOf() does that.
//
//   bool shownEarly = true;
//   QovTest::CReferenceTimer notYet(delay / 2, [&] { shownEarly = painter.isVisible(); });
//   painter.onStartProgress(true);             // shows after `delay`
//   QVERIFY(notYet.wait());
//   QVERIFY(!shownEarly);
//   QovTest::waitPastTimersOf(delay);
//   QVERIFY(painter.isVisible());

#include <QTimer>

#include <chrono>
#include <functional>

namespace QovTest {

class CReferenceTimer final
{
public:
    // `atFiring`, when given, runs as the timer fires, in deadline order among the due timers.
    explicit CReferenceTimer(std::chrono::milliseconds interval, std::function<void()> atFiring = {});

    // Runs the event loop until the timer has fired; false only if that took more than a minute.
    bool wait();
    bool hasFired() const { return m_fired; }

private:
    QTimer m_timer;
    bool m_fired = false;
};

// Runs the event loop until every timer of at most `interval` started before the call has fired.
void waitPastTimersOf(std::chrono::milliseconds interval);

} // namespace QovTest
