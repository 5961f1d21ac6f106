/*
 * Carries a completed fraction and a cancel request between a running task and whoever watches it,
 * using atomics for both.
 */
#include <Qov/Progress.h>

#include <algorithm>

Testable::~Testable() = default;

namespace Qov {

Progress::Progress(const Testable* cancelTest)
    : m_cancelTest(cancelTest)
{
}

Progress::~Progress() = default;

bool Progress::TestCancel() const
{
    if (m_cancelled.load(std::memory_order_acquire))
        return true;
    if (m_cancelTest && m_cancelTest->Test()) {
        // Remembered, so the cancellation stands even if the test later returns false.
        m_cancelled.store(true, std::memory_order_release);
        return true;
    }
    return false;
}

void Progress::Cancel()
{
    m_cancelled.store(true, std::memory_order_release);
}

void Progress::SetProgress(double fraction)
{
    // NaN is stored as 0.
    const double clamped = fraction > 0.0 ? std::min(fraction, 1.0) : 0.0;
    m_fraction.store(clamped, std::memory_order_relaxed);
    // Runs in the calling thread, before SetProgress returns, and gets the clamped value.
    if (m_observer)
        m_observer(clamped);
}

double Progress::GetProgress() const
{
    return m_fraction.load(std::memory_order_relaxed);
}

void Progress::SetObserver(std::function<void(double)> observer)
{
    // Stored without a lock: set it before other threads report progress.
    m_observer = std::move(observer);
}

} // namespace Qov
