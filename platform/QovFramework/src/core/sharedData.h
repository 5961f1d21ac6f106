#pragma once

#include <atomic>

// Reference counting for the copy-on-write containers (Dictionary,
// ValueArray, ByteArray). Each container holds a pointer to an Impl that
// derives from CSharedData; null stands for "empty" and costs nothing.
namespace Qov::Internal {

class CSharedData
{
public:
    CSharedData() = default;
    // A copy starts with its own single reference.
    CSharedData(const CSharedData&) {}
    CSharedData& operator=(const CSharedData&) = delete;

    std::atomic<int> m_refCount{1};
};

template <typename T>
inline T* addRef(T* d)
{
    if (d)
        d->m_refCount.fetch_add(1, std::memory_order_relaxed);
    return d;
}

template <typename T>
inline void release(T*& d)
{
    if (d && d->m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete d;
    d = nullptr;
}

// Makes d the only owner of its data before a change: creates it when null,
// copies it when shared. The acquire load pairs with the release of the last
// other owner, so its reads are finished before we write.
template <typename T>
inline T* detach(T*& d)
{
    if (!d) {
        d = new T();
    } else if (d->m_refCount.load(std::memory_order_acquire) != 1) {
        T* copy = new T(*d);
        release(d);
        d = copy;
    }
    return d;
}

// Assignment helper shared by the containers' copy assignment.
template <typename T>
inline void assign(T*& d, T* other)
{
    if (d == other)
        return;
    addRef(other);
    release(d);
    d = other;
}

// Move-assignment helper: takes the other container's data, leaving it empty.
template <typename T>
inline void moveAssign(T*& d, T*& other)
{
    if (&d == &other)
        return;
    release(d);
    d = other;
    other = nullptr;
}

} // namespace Qov::Internal
