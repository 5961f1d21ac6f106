/*
 * Keeps the text of the last reading and turns each change of the mount table into
 * volumeDisconnected and volumeConnected signals. The constructor takes the first reading before
 * it creates the notifier, and recheck() compares each later one with the stored text. volumes()
 * parses that stored text and does not read the file.
 */
#include "VolumeObserver.h"

#include "mountTable.h"

#include <loggerSupport/qovLog.h>

#include <QSocketNotifier>

CVolumeObserver::CVolumeObserver(QObject* parent, const QString& mountInfoPath)
    : QObject(parent)
    , m_table(mountInfoPath)
{
    if (!m_table.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        LOG_W("Cannot read the mount table " << mountInfoPath << ": volumes mounted later will not show");
        return;
    }
    m_lastTable = readTable();
    m_notifier = new QSocketNotifier(m_table.handle(), QSocketNotifier::Exception, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CVolumeObserver::recheck);
}

CVolumeObserver::~CVolumeObserver()
{
    delete m_notifier; // before the file it watches closes
}

QStringList CVolumeObserver::volumes() const
{
    return MountTable::browsableVolumes(MountTable::parseMountInfo(m_lastTable));
}

void CVolumeObserver::recheck()
{
    if (!m_table.isOpen())
        return;
    QByteArray table = readTable();
    // An empty table would compare as the removal of every volume, so it must not replace the last
    // good reading.
    if (MountTable::parseMountInfo(table).isEmpty()) {
        LOG_W("The mount table reads empty: volumes are kept as they were");
        return;
    }
    const MountTable::SVolumeChanges changes = MountTable::diffVolumes(m_lastTable, table);
    // Stored before the signals go out, so that a slot calling volumes() already gets the new
    // list.
    m_lastTable = std::move(table);
    for (const QString& volume : changes.removed)
        emit volumeDisconnected(volume);
    for (const QString& volume : changes.added)
        emit volumeConnected(volume);
}

QByteArray CVolumeObserver::readTable()
{
    // The proc file has no size: read it from the start to its end each time.
    m_table.seek(0);
    QByteArray table;
    for (;;) {
        const QByteArray chunk = m_table.read(64 * 1024);
        if (chunk.isEmpty())
            break;
        table += chunk;
    }
    return table;
}
