#pragma once

// A log line that a burst of events would write once each (a file written
// over and over in a folder the browser shows): the first event of a burst
// is logged with its detail, the rest are counted, and once the burst has
// been quiet for a while (or has lasted long) one line gives their count and
// the last one's detail. On the thread that owns it.

#include <utilsDll/utilsDllExport.h>

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

namespace QOV_ztnv7 {

class UTILSDLL_EXPORT CBurstLog final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kQuietMs = 2000;
    static constexpr int kLongestBurstMs = 60000;

    // `what` begins each line (the caller's name and the event, as a log
    // macro would write them); `level` is its level letter. A burst ends
    // after `quietMs` without an event, or `longestBurstMs` after it began.
    CBurstLog(char level, QString what, int quietMs = kQuietMs, int longestBurstMs = kLongestBurstMs,
              QObject* parent = nullptr);
    // Logs the count of a burst still open.
    ~CBurstLog() override;

    void add(const QString& detail);

private:
    void logCount();

    char m_level;
    QString m_what;
    int m_longestBurstMs;
    QTimer m_quiet;
    QElapsedTimer m_burst;
    int m_counted = 0;
    QString m_last;
};

} // namespace QOV_ztnv7
