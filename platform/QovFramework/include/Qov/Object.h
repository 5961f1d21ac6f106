#pragma once

#include <Qov/QovFrameworkExport.h>

#include <atomic>

namespace Qov {

// Base of the framework's reference-counted objects (images, colour spaces,
// calibration modules, tile images). A new object holds one reference, owned
// by whoever created it; Retain adds one and Release drops one, deleting the
// object when the last reference goes. Counting is thread-safe, so an object
// may be shared between threads that each hold their own reference.
class QOVFRAMEWORK_EXPORT Object
{
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    void Retain() const;
    // Deletes the object when this was the last reference.
    void Release() const;
    // The current number of references (for checks and logs only: another
    // thread may change it at any time).
    int RetainCount() const;

protected:
    Object() = default;
    // Objects are deleted only through Release.
    virtual ~Object();

private:
    mutable std::atomic<int> m_retainCount{1};
};

} // namespace Qov
