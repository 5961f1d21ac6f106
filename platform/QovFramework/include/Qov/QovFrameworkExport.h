#pragma once

// Marks the classes and functions that the QovFramework shared library
// exports. The library is built with hidden visibility, so everything a
// caller uses must carry this macro.
#if defined(QOVFRAMEWORK_LIBRARY)
#define QOVFRAMEWORK_EXPORT __attribute__((visibility("default")))
#else
#define QOVFRAMEWORK_EXPORT
#endif
