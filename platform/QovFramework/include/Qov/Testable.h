#pragma once

#include <Qov/QovFrameworkExport.h>

// A cancellation test. Long framework and engine calls poll it (through a
// Qov::Progress) and stop early once it answers true. The program derives its
// own cancel flags from it. Test may be called on any worker thread and
// concurrently, so an implementation must be thread-safe.
class QOVFRAMEWORK_EXPORT Testable
{
public:
    // True when the work is to stop.
    virtual bool Test() const = 0;
    virtual ~Testable();
};

namespace Qov {
using ::Testable;
} // namespace Qov
