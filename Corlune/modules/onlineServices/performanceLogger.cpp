/*
 * Turns user actions into timed test entries and writes them out as one XML document.
 * startUserAction opens a measurement; each finished run notes a provisional end and restarts a
 * single-shot timer, while a newly started run discards that end. When the timer expires with an
 * end still noted, the action is recorded as passed. Ready-made measurements go straight to the
 * shared entry list, which saveReport writes in order.
 */
#include "performanceLogger.h"

#include <loggerSupport/qovLog.h>
#include <utilsWidgets/appSetup/productVersion.h>

#include <QFile>

#include <unistd.h>

namespace QOV_ztnv7 {

namespace {

// Resident memory of this process in whole MiB; 0 when unknown.
qint64 residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    // The second field counts resident pages: 51200 pages of 4096 bytes give 200 MiB. A missing
    // field becomes an empty value, which fails the conversion and leads to 0.
    const qint64 pages = statm.readLine(256).split(' ').value(1).toLongLong(&ok);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (!ok || pages < 0 || pageSize <= 0)
        return 0;
    return pages * pageSize / 1024 / 1024;
}

} // namespace

CPerformanceLogger* CPerformanceLogger::instance()
{
    static CPerformanceLogger logger;
    return &logger;
}

CPerformanceLogger::CPerformanceLogger(QObject* parent)
    : QObject(parent)
{
    m_actionTimer.setSingleShot(true);
    m_actionTimer.setInterval(kSettleMs);
    connect(&m_actionTimer, &QTimer::timeout, this, &CPerformanceLogger::onActionTimer);
}

void CPerformanceLogger::addEntry(const QString& name, bool passed, qint64 time)
{
    m_entries << QStringLiteral("<Test Name=\"%1\">\n\t<Picture width=\"%2\" Height=\"%3\">%4</Picture>\n"
                                "\t<Result>%5</Result>\n\t<Time>%6</Time>\n</Test>")
                     // One call, so that a "%1" inside a name stays as it is.
                     .arg(name.toHtmlEscaped(), QString::number(m_pictureWidth), QString::number(m_pictureHeight),
                          m_picture.toHtmlEscaped(), passed ? QStringLiteral("passed") : QStringLiteral("failed"),
                          QString::number(time));
}

void CPerformanceLogger::startUserAction(const QString& action)
{
    // An action still running never settled.
    if (!m_action.isEmpty())
        addEntry(m_action, false, 2);
    m_action = action;
    m_actionStart = QTime::currentTime();
    m_pendingName = QString();
    m_pendingEnd = QTime();
}

void CPerformanceLogger::onProcessingStarted()
{
    // The timer keeps running, but without a pending name its timeout does nothing.
    m_pendingName = QString();
    m_pendingEnd = QTime();
}

void CPerformanceLogger::onProcessingFinished()
{
    if (m_action.isEmpty())
        return;
    // Starting a running timer restarts it, so the full settle time counts from the latest
    // finished run.
    m_actionTimer.start();
    m_pendingName = m_action;
    m_pendingEnd = QTime::currentTime();
}

void CPerformanceLogger::onActionTimer()
{
    if (m_pendingName.isNull())
        return;
    ASSERT_BARE(m_pendingName == m_action);
    // The settle time is left out: a run finishing 1200 ms after the start is recorded as 1200,
    // although the timer fires at about 4200.
    addEntry(m_action, true, m_actionStart.msecsTo(m_pendingEnd));
    m_pendingName = QString();
    m_pendingEnd = QTime();
    m_action = QString();
    m_actionStart = QTime();
}

void CPerformanceLogger::addUserAction(const QString& action, int timeMs)
{
    addEntry(action, true, timeMs);
}

void CPerformanceLogger::addMemoryUsage(const QString& note)
{
    // The entry's Time element carries MiB here, not milliseconds.
    addEntry(note, true, residentMiB());
}

void CPerformanceLogger::saveReport(const QString& filePath)
{
    QFile::remove(filePath);
    QFile file(filePath);
    ASSERT_X_RETURN(file.open(QIODevice::WriteOnly | QIODevice::Text), "Cannot write the performance report");
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";
    text += "<PerfomanceTestingReport BuildNumber=\"" + productBuildText().toUtf8() + "\">\n";
    for (const QString& entry : std::as_const(m_entries))
        text += entry.toUtf8() + '\n';
    text += "</PerfomanceTestingReport>";
    file.write(text);
}

} // namespace QOV_ztnv7
