/*
 * Collapses a burst of log events into its first line and one count line. A valid m_burst marks a
 * burst as open: add() opens it, and logCount() closes it, called by the quiet timer, the length
 * limit or the destructor.
 */
#include "burstLog.h"

#include "loggerInterface.h"

namespace QOV_ztnv7 {

CBurstLog::CBurstLog(char level, QString what, int quietMs, int longestBurstMs, QObject* parent)
    : QObject(parent)
    , m_level(level)
    , m_what(std::move(what))
    , m_longestBurstMs(longestBurstMs)
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(quietMs);
    connect(&m_quiet, &QTimer::timeout, this, &CBurstLog::logCount);
}

CBurstLog::~CBurstLog()
{
    logCount();
}

void CBurstLog::add(const QString& detail)
{
    if (!isLogLevelEnabled(m_level))
        return;
    if (!m_burst.isValid()) {
        writeLogLine(m_level, (m_what + QStringLiteral(" ") + detail).toStdString());
        m_burst.start();
    } else {
        ++m_counted;
        m_last = detail;
        if (m_burst.elapsed() >= m_longestBurstMs) {
            logCount();
            // The quiet timer stays stopped: the next event opens a new burst and is logged with
            // its detail.
            return;
        }
    }
    m_quiet.start();
}

void CBurstLog::logCount()
{
    m_quiet.stop();
    // Rounds up to whole seconds: 2500 ms gives (2500 + 999) / 1000 = 3.
    if (m_counted > 0)
        writeLogLine(m_level, QStringLiteral("%1 %2 times more within %3 s, the last: %4")
                                  .arg(m_what)
                                  .arg(m_counted)
                                  .arg((m_burst.elapsed() + 999) / 1000)
                                  .arg(m_last)
                                  .toStdString());
    m_counted = 0;
    m_last.clear();
    m_burst.invalidate();
}

} // namespace QOV_ztnv7
