#pragma once

// How long a saving run still needs, from the run's progress in percent and
// the time since its first report. The rate (milliseconds per percent) is
// smoothed, so the estimate does not jump: each new rate r enters as
// (1 - a) x last + a x r with a = 2 / (n + 2) after n samples.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <optional>

class CRemainingTimer
{
    Q_DECLARE_TR_FUNCTIONS(CRemainingTimer)

public:
    // Starts the clock; a second call changes nothing.
    void start(double progressPercent);
    // Clamped to 0..100. Progress going back restarts the smoothing from
    // the rate up to the previous progress.
    void setProgress(double progressPercent);
    double progress() const { return m_progress; }
    // The estimate in milliseconds (0 before any progress); each call adds
    // one sample.
    qint64 remainingTime();
    // The same with the time since the start given.
    qint64 remainingTimeAfter(qint64 elapsedMs);

    // The wording for the user ("About 3 minutes remaining"); empty for a
    // negative time.
    static QString toText(qint64 ms);

private:
    void addSample(double rate);

    double m_progress = 0;
    std::optional<double> m_lastSample;
    int m_sampleCount = 0;
    std::optional<QElapsedTimer> m_clock;
};
