/*
 * Keeps a flag that a precise one-shot timer sets as it fires, and lets wait() run a nested event
 * loop until then.
 */
#include "referenceTimer.h"

#include <QEventLoop>

namespace QovTest {

CReferenceTimer::CReferenceTimer(std::chrono::milliseconds interval, std::function<void()> atFiring)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this, atFiring = std::move(atFiring)] {
        m_fired = true;
        if (atFiring)
            atFiring();
    });
    m_timer.start(interval);
}

bool CReferenceTimer::wait()
{
    if (m_fired)
        return true;
    QEventLoop loop;
    // Connected after the constructor's handler, so `m_fired` is already set when this ends the
    // loop.
    QObject::connect(&m_timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer::singleShot(std::chrono::minutes(1), &loop, &QEventLoop::quit);
    loop.exec();
    return m_fired;
}

void waitPastTimersOf(std::chrono::milliseconds interval)
{
    // An interval of 100 ms gives a reference of 201 ms.
    CReferenceTimer(2 * interval + std::chrono::milliseconds(1)).wait();
}

} // namespace QovTest
