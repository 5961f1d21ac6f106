/*
 * Counts references atomically; the Release that drops the last one deletes the object.
 */
#include <Qov/Object.h>

namespace Qov {

Object::~Object() = default;

void Object::Retain() const
{
    m_retainCount.fetch_add(1, std::memory_order_relaxed);
}

void Object::Release() const
{
    // acq_rel lets the deleting thread see the other owners' writes.
    if (m_retainCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

int Object::RetainCount() const
{
    return m_retainCount.load(std::memory_order_relaxed);
}

} // namespace Qov
