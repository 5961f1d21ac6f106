/*
 * Keeps a short list of rendered buffers in most-recent-first order under one mutex. A hit moves
 * its entry to the front, and both acquiring memory and inserting push entries out once the count
 * or byte budget is passed. A pushed-out block that nobody else holds becomes the single spare,
 * which the next request for exactly that size takes over.
 */
#include "stageCache.h"

namespace Qov {

std::shared_ptr<const CStageBuffer> CStageCache::find(uint64_t key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if ((*it)->key == key) {
            // This copy keeps the buffer alive through the erase, and later for the caller even if
            // the entry is evicted.
            auto found = *it;
            m_entries.erase(it);
            m_entries.push_front(found);
            return found;
        }
    }
    return {};
}

std::unique_ptr<float[]> CStageCache::acquire(size_t floats)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The entries the new buffer will push out go now, so their memory can be reused.
        size_t total = floats * sizeof(float);
        // The new buffer is counted in advance: with 4 entries held and a limit of 4, count
        // reaches 5 and the oldest goes.
        size_t count = 1;
        for (const auto& entry : m_entries)
            total += entry->bytes(), ++count;
        while (!m_entries.empty() && (count > m_maxEntries || total > m_budget)) {
            total -= m_entries.back()->bytes();
            --count;
            // A spare that already fits is not overwritten by later evictions.
            if (!(m_spare && m_spareFloats == floats))
                keepSpare(m_entries.back());
            m_entries.pop_back();
        }
        if (m_spare && m_spareFloats == floats) {
            m_spareFloats = 0;
            return std::move(m_spare);
        }
    }
    return std::unique_ptr<float[]>(new (std::nothrow) float[floats]);
}

// Called with m_mutex held. It empties the entry's pixels, so the caller must drop that entry at
// once.
void CStageCache::keepSpare(const std::shared_ptr<const CStageBuffer>& evicted)
{
    // Only when nobody else holds the entry (a render may still read it).
    if (evicted.use_count() != 1)
        return;
    auto* buffer = const_cast<CStageBuffer*>(evicted.get());
    m_spareFloats = buffer->bytes() / sizeof(float);
    m_spare = std::move(buffer->pixels);
}

void CStageCache::insert(std::shared_ptr<const CStageBuffer> buffer)
{
    const size_t size = buffer->bytes();
    if (size > m_budget)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.remove_if([&](const auto& entry) { return entry->key == buffer->key; });
    // Over the budget, the oldest entries go first (their memory kept for the next buffer).
    m_entries.push_front(std::move(buffer));
    size_t total = 0;
    size_t count = 0;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        total += (*it)->bytes();
        ++count;
        // A dropped entry's size is taken off again, so a smaller, older one may stay: with a
        // budget of 48, sizes 20, 20, 16, 6 keep all but the 16.
        if (count > m_maxEntries || total > m_budget) {
            total -= (*it)->bytes();
            keepSpare(*it);
            it = m_entries.erase(it);
            --count;
        } else {
            ++it;
        }
    }
}

void CStageCache::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
    m_lastKeys.clear();
}

std::vector<uint64_t> CStageCache::lastKeys() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastKeys;
}

void CStageCache::setLastKeys(std::vector<uint64_t> keys)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastKeys = std::move(keys);
}

// Counts listed entries only, not the spare block.
size_t CStageCache::bytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t total = 0;
    for (const auto& entry : m_entries)
        total += entry->bytes();
    return total;
}

} // namespace Qov
