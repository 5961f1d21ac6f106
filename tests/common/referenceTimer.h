#pragma once

// Lets a test assert the ORDER of delayed work against a timer of its own, instead of measuring
// elapsed time. A CReferenceTimer is a precise single-shot timer that starts when it is made;
// wait() runs the event loop until it has fired. Qt fires due timers in the order of their
// deadlines, and the program's coarse timers keep within 5 % of their interval, so:
//
//   - a reference of less than 95 % of a delay, started BEFORE the delayed work is scheduled,
//     fires before that work, however loaded the machine is ("not yet");
//   - a reference of more than 105 % of a delay, started AFTER the work is scheduled, fires
//     after it ("by now"): waitPastTimersOf() does that.
//
//   QovTest::CReferenceTimer notYet(delay / 2);
//   painter.onStopProgress(true);              // hides after `delay`
//   QVERIFY(notYet.wait());
//   QVERIFY(painter.isVisible());
//   QovTest::waitPastTimersOf(delay);
//   QVERIFY(painter.isHidden());

#include <QTimer>

#include <chrono>

namespace QovTest {

class CReferenceTimer final
{
public:
    explicit CReferenceTimer(std::chrono::milliseconds interval);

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
