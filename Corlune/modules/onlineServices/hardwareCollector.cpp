/*
 * Collects the hardware record once and keeps it for the collector's lifetime. collect() reads the
 * screens on the calling thread and leaves the rest to a worker; onWorkerFinished() then turns the
 * pending record into the final one and announces it. The worker shares ownership of the record,
 * so it can outlive the collector.
 */
#include "hardwareCollector.h"

#include <loggerSupport/qovLog.h>

#include <QThread>

namespace QOV_ztnv7 {

namespace {

constexpr unsigned long kQuitWaitMs = 500;

} // namespace

CHardwareCollector::CHardwareCollector(QObject* parent)
    : QObject(parent)
{
}

CHardwareCollector::~CHardwareCollector()
{
    if (!m_worker)
        return;
    // Cut first, so that a worker ending during the wait can't call back into an object being
    // destroyed.
    disconnect(m_worker, nullptr, this, nullptr);
    if (m_worker->wait(kQuitWaitMs)) {
        delete m_worker;
        return;
    }
    // The worker owns a share of its record; it goes when the thread ends.
    LOG_W("The hardware collection is still running; it is left to finish");
    m_worker->setParent(nullptr);
    connect(m_worker, &QThread::finished, m_worker, &QObject::deleteLater);
}

void CHardwareCollector::collect()
{
    if (m_worker || m_data)
        return;
    m_pending = std::make_shared<ComputerData>();
    m_pending->displays = hardware::collectDisplays();
    std::shared_ptr<ComputerData> record = m_pending;
    m_worker = QThread::create([record] {
        // The screens are set aside because the assignment below replaces the whole record.
        QList<DisplayInfo> displays = std::move(record->displays);
        *record = hardware::collectSystem();
        record->displays = std::move(displays);
        LOG_D("Hardware Info: \n" << hardware::hardwareReport(*record));
    });
    m_worker->setObjectName(QStringLiteral("hardwareCollector"));
    connect(m_worker, &QThread::finished, this, &CHardwareCollector::onWorkerFinished);
    m_worker->start(QThread::LowPriority);
    if (m_worker->isRunning())
        return;
    // No thread to be had: nothing is collected now; a later call asks again.
    LOG_W("no thread for the hardware report");
    delete m_worker;
    m_worker = nullptr;
    m_pending.reset();
}

void CHardwareCollector::onWorkerFinished()
{
    ASSERT_X_RETURN(m_worker, "Bug!!!");
    m_worker->deleteLater();
    m_worker = nullptr;
    // The move empties m_pending, and a set m_data makes later collect() calls return at once.
    m_data = std::move(m_pending);
    emit finished(m_data.get());
}

} // namespace QOV_ztnv7
