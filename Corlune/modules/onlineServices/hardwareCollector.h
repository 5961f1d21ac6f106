#pragma once

// Gathers the hardware facts once, on a worker thread (the screens on the
// GUI thread, where the GUI library keeps them), logs the report and hands
// the record over with finished().

#include "hardwareInfo.h"

#include <QObject>

#include <memory>

class QThread;

namespace QOV_ztnv7 {

class CHardwareCollector : public QObject
{
    Q_OBJECT
public:
    explicit CHardwareCollector(QObject* parent = nullptr);
    // Waits a short while for a collection still under way; one that takes
    // longer finishes on its own and is dropped.
    ~CHardwareCollector() override;

    // Starts the collection unless one has run or is running.
    void collect();
    // The record once collected, else null.
    const ComputerData* data() const { return m_data.get(); }

signals:
    // Once; the record lives as long as the collector.
    void finished(const QOV_ztnv7::ComputerData* data);

private:
    void onWorkerFinished();

    QThread* m_worker = nullptr;
    std::shared_ptr<ComputerData> m_pending;
    std::shared_ptr<const ComputerData> m_data;
};

} // namespace QOV_ztnv7
