#pragma once

// Tells when a volume of the folder tree is mounted or unmounted. The kernel
// marks /proc/self/mountinfo with an exceptional condition (POLLPRI) whenever
// the mount table changes; the observer then reads the table again and
// reports the browsable volumes (see mountTable.h) that came and went.

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>

class QSocketNotifier;

class CVolumeObserver final : public QObject
{
    Q_OBJECT
public:
    // `mountInfoPath` is the table to follow (tests pass a file of their own,
    // which signals nothing by itself: they call recheck()).
    explicit CVolumeObserver(QObject* parent = nullptr,
                             const QString& mountInfoPath = QStringLiteral("/proc/self/mountinfo"));
    ~CVolumeObserver() override;

    // The mount points of the browsable volumes at the last reading.
    QStringList volumes() const;

public slots:
    // Reads the table again and reports what changed since the last reading.
    void recheck();

signals:
    void volumeConnected(const QString& mountPoint);
    void volumeDisconnected(const QString& mountPoint);

private:
    QByteArray readTable();

    QFile m_table;
    QSocketNotifier* m_notifier = nullptr;
    QByteArray m_lastTable;
};
