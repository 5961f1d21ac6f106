#include "IdleMemoryRelease.h"

#include <QThreadPool>

#include <malloc.h>

#include <mutex>

namespace {

// Quiet long enough that a drag's or a burst of clicks' next render is not kept waiting on it.
constexpr int kIdleDelayMs = 500;
constexpr int kMappedApartBytes = 16 << 20;

} // namespace

CIdleMemoryRelease::CIdleMemoryRelease(std::function<bool()> busy, QObject* parent)
    : QObject(parent)
    , m_busy(std::move(busy))
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(kIdleDelayMs);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        if (m_busy && m_busy()) {
            m_idle.start(); // the engine works again: its end starts the wait again too
            return;
        }
        // Walking the heaps of every thread takes some milliseconds: not on the GUI thread.
        QThreadPool::globalInstance()->start([] { releaseFreeMemory(); });
    });
}

void CIdleMemoryRelease::workEnded()
{
    m_idle.start();
}

void CIdleMemoryRelease::releaseFreeMemory()
{
    ::malloc_trim(0);
}

void CIdleMemoryRelease::keepLargeBlocksApart()
{
    static std::once_flag once;
    std::call_once(once, [] { ::mallopt(M_MMAP_THRESHOLD, kMappedApartBytes); });
}

#include "moc_IdleMemoryRelease.cpp"
