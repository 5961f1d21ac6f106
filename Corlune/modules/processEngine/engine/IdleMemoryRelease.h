#pragma once

// Gives the memory the renders freed back to the system once the document engine has been idle
// for a moment. The renders' threads allocate and free tiles, bands and buffers of many sizes
// across the allocator's per-thread heaps; what they free stays mapped in those heaps (after a
// session of film looks, hundreds of MiB), so the editor's memory would only ever grow. The release
// runs off the GUI thread and never while the engine works.

#include <QObject>
#include <QTimer>

#include <functional>

class CIdleMemoryRelease final : public QObject
{
    Q_OBJECT
public:
    // busy: whether the engine works now (a release waits until it does not).
    explicit CIdleMemoryRelease(std::function<bool()> busy, QObject* parent = nullptr);

    // A piece of work ended: the release runs once the engine stays idle for the delay.
    void workEnded();
    // Releases the heaps' free memory now, on the calling thread (any thread).
    static void releaseFreeMemory();
    // Once a process, at its start (a block already in the heaps stays there): blocks of 16 MiB and more (decoded film textures and leaks, whole pictures)
    // are mapped apart and given back as they are freed. By default the allocator raises that
    // threshold to the largest block freed so far, and then keeps such blocks in its heaps, where
    // a session of looks left hundreds of MiB free but mapped. Smaller blocks (previews, tiles)
    // stay in the heaps, whose pages are reused without new faults.
    static void keepLargeBlocksApart();

private:
    std::function<bool()> m_busy;
    QTimer m_idle;
};
