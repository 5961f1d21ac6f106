#pragma once

// Intermediate results of one target: the float output of a pixel stage over one region at one
// scale, keyed by the image, the hash of the geometry and of every stage before it, the region and
// the scale. A re-render after a change starts from the latest stage whose key still matches.
// Least recently used entries go first; entries larger than the budget are never kept.
// Thread-safe (a target may be rendered from two threads).

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace Qov {

struct CStageBuffer
{
    uint64_t key = 0;
    int x = 0; // region covered (output frame at the render scale), padding included
    int y = 0;
    int width = 0;
    int height = 0;
    std::unique_ptr<float[]> pixels; // interleaved RGB, stride width * 3 (not zeroed)

    size_t bytes() const { return size_t(width) * size_t(height) * 3 * sizeof(float); }
};

class CStageCache final
{
public:
    explicit CStageCache(size_t budgetBytes = size_t(48) << 20, size_t maxEntries = 4)
        : m_budget(budgetBytes)
        , m_maxEntries(maxEntries)
    {
    }

    std::shared_ptr<const CStageBuffer> find(uint64_t key);
    // Memory for a buffer of `floats` floats: the least recently used entries that the new buffer
    // will push out go first, and an evicted buffer of that size is reused when there is one (fresh
    // pages cost a page fault each), else a new block; null when none can be had.
    std::unique_ptr<float[]> acquire(size_t floats);
    void insert(std::shared_ptr<const CStageBuffer> buffer);
    bool fits(size_t bytes) const { return bytes <= m_budget; }
    void clear();
    size_t bytes() const;
    // The stage keys of the last render (for finding the stage an edit changed).
    std::vector<uint64_t> lastKeys() const;
    void setLastKeys(std::vector<uint64_t> keys);

private:
    mutable std::mutex m_mutex;
    std::list<std::shared_ptr<const CStageBuffer>> m_entries; // most recent first
    std::unique_ptr<float[]> m_spare;                         // the last evicted block, for reuse
    size_t m_spareFloats = 0;
    std::vector<uint64_t> m_lastKeys;
    void keepSpare(const std::shared_ptr<const CStageBuffer>& evicted);
    size_t m_budget;
    size_t m_maxEntries;
};

} // namespace Qov
