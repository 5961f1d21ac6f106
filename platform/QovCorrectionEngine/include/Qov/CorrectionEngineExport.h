/*
 * Exports marked classes while the library itself is built; otherwise expands to nothing.
 */
#pragma once

#if defined(QOVCORRECTIONENGINE_LIBRARY)
#define QOVCORRECTIONENGINE_EXPORT __attribute__((visibility("default")))
#else
#define QOVCORRECTIONENGINE_EXPORT
#endif
