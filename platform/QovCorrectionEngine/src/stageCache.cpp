#include "stageCache.h"

namespace Qov {

std::shared_ptr<const CStageBuffer> CStageCache::find(uint64_t key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if ((*it)->key == key) {
            auto found = *it;
            m_entries.erase(it);
            m_entries.push_front(found);
            return found;
        }
    }
    return {};
}

void CStageCache::insert(std::shared_ptr<const CStageBuffer> buffer)
{
    const size_t size = buffer->bytes();
    if (size > m_budget)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.remove_if([&](const auto &entry) { return entry->key == buffer->key; });
    m_entries.push_front(std::move(buffer));
    size_t total = 0;
    size_t count = 0;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        total += (*it)->bytes();
        ++count;
        if (count > m_maxEntries || total > m_budget) {
            total -= (*it)->bytes();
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
}

size_t CStageCache::bytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t total = 0;
    for (const auto &entry : m_entries)
        total += entry->bytes();
    return total;
}

} // namespace Qov
