#pragma once

// The new-handler every program of the product installs: the first
// allocation failure after each arming writes "Out Of Memory!!!!!" to the
// log, and every failure surfaces as std::bad_alloc to the code that asked
// for the memory. A program arms it again each time it takes in a new photo,
// so that every photo can leave one such line.
//
// Only operator new reaches the handler on Linux; a failing malloc() returns
// null to its caller as usual.

#include <utilsDll/utilsDllExport.h>

namespace QOV_ztnv7 {

// Installs the handler (replacing any other) and arms the log line.
UTILSDLL_EXPORT void installOutOfMemoryHandler();
// Arms the log line again.
UTILSDLL_EXPORT void enableOutOfMemoryLogging();
// The handler itself; never returns normally.
[[noreturn]] UTILSDLL_EXPORT void OutOfMemoryHandler();

} // namespace QOV_ztnv7
