#pragma once

// Measures how long a user action takes until image processing has settled
// (3 s without a further finished run) and writes the measurements as an
// XML report for automated performance runs. A driver calls the four slots
// startUserAction, addUserAction, addMemoryUsage and saveReport by name;
// until startUserAction nothing is recorded. Names and picture texts are
// XML-escaped in the report.

#include <QObject>
#include <QStringList>
#include <QTime>
#include <QTimer>

namespace QOV_ztnv7 {

class CPerformanceLogger : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSettleMs = 3000;

    static CPerformanceLogger* instance();
    explicit CPerformanceLogger(QObject* parent = nullptr);

    void setPictureName(const QString& picture) { m_picture = picture; }
    const QStringList& entries() const { return m_entries; }

public slots:
    void onProcessingStarted();
    void onProcessingFinished();
    void onActionTimer();
    void startUserAction(const QString& action);
    void addUserAction(const QString& action, int timeMs);
    void addMemoryUsage(const QString& note);
    void saveReport(const QString& filePath);

private:
    void addEntry(const QString& name, bool passed, qint64 time);

    QString m_action;
    QTime m_actionStart;
    QString m_pendingName;
    QTime m_pendingEnd;
    QTimer m_actionTimer;
    QStringList m_entries;
    int m_pictureWidth = -1;
    int m_pictureHeight = -1;
    QString m_picture;
};

} // namespace QOV_ztnv7
