/*
 * Turns progress reports into a smoothed estimate of the time left and words it for the user. The
 * average milliseconds per percent so far is multiplied by the percent still to go. Asking for the
 * estimate feeds the smoothing, so how often a caller asks shapes the result. Before start,
 * progress is kept but the estimate stays 0.
 */
#include "remainingTimer.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kSecondMs = 1000;
constexpr qint64 kMinuteMs = 60 * kSecondMs;
constexpr qint64 kHourMs = 60 * kMinuteMs;

// Whole units, a half and more rounded up.
qint64 roundedUnits(qint64 ms, qint64 unit)
{
    return ms / unit + (ms % unit >= unit / 2 ? 1 : 0);
}

QString hoursText(qint64 ms)
{
    const qint64 hours = ms / kHourMs;
    // 1 h 40 min leaves 40 minutes over, so it reads "Less than 2 hours"; 1 h 20 min reads "About
    // 1 hour".
    if (ms % kHourMs >= kHourMs / 2)
        return CRemainingTimer::tr("Less than %1 hours remaining").arg(hours + 1);
    if (hours <= 1)
        return CRemainingTimer::tr("About 1 hour remaining");
    return CRemainingTimer::tr("About %1 hours remaining").arg(hours);
}

QString minutesText(qint64 ms)
{
    const qint64 minutes = roundedUnits(ms, kMinuteMs);
    // From 59.5 minutes on, the rounding gives 60. Raising the time to a full hour keeps hoursText
    // from saying "Less than 1 hours".
    if (minutes >= 60)
        return hoursText(std::max(ms, kHourMs));
    if (minutes <= 1)
        return CRemainingTimer::tr("About 1 minute remaining");
    return CRemainingTimer::tr("About %1 minutes remaining").arg(minutes);
}

} // namespace

void CRemainingTimer::start(double progressPercent)
{
    if (m_clock)
        return;
    m_progress = 0;
    setProgress(progressPercent);
    m_lastSample.reset();
    m_sampleCount = 0;
    m_clock.emplace();
    m_clock->start();
}

void CRemainingTimer::setProgress(double progressPercent)
{
    const double clamped = std::clamp(progressPercent, 0.0, 100.0);
    if (qFuzzyCompare(clamped, m_progress) || (clamped == 0 && m_progress == 0))
        return;
    if (m_clock && clamped < m_progress) {
        m_lastSample.reset();
        m_sampleCount = 0;
        // Uses the old progress, so this must run before m_progress is overwritten: falling back
        // from 40 after 20 s restarts with 500 ms per percent.
        const double rate = m_progress != 0 ? double(m_clock->elapsed()) / m_progress : 0;
        if (rate != 0)
            addSample(rate);
    }
    m_progress = clamped;
}

qint64 CRemainingTimer::remainingTime()
{
    return m_clock ? remainingTimeAfter(m_clock->elapsed()) : 0;
}

qint64 CRemainingTimer::remainingTimeAfter(qint64 elapsedMs)
{
    if (!m_clock || m_progress == 0)
        return 0;
    const double rate = double(elapsedMs) / m_progress;
    if (rate == 0)
        return 0;
    addSample(rate);
    // 30 s at 25 percent is 1200 ms per percent; as a first sample it gives 75 x 1200 = 90 s.
    return std::llround((100 - m_progress) * *m_lastSample);
}

void CRemainingTimer::addSample(double rate)
{
    if (!m_lastSample) {
        m_lastSample = rate;
    } else {
        // With 1200 held as the only sample, a new 900 weighs 2/3 and gives 1000.
        const double weight = 2.0 / (m_sampleCount + 2);
        m_lastSample = (1 - weight) * *m_lastSample + weight * rate;
    }
    ++m_sampleCount;
}

QString CRemainingTimer::toText(qint64 ms)
{
    if (ms < 0)
        return QString();
    if (ms >= kMinuteMs)
        return minutesText(ms);
    const qint64 seconds = roundedUnits(ms, kSecondMs);
    if (seconds >= 60)
        return minutesText(kMinuteMs);
    if (seconds <= 1)
        return CRemainingTimer::tr("About 1 second remaining");
    return CRemainingTimer::tr("About %1 seconds remaining").arg(seconds);
}
