#pragma once

// CLibraryLeakScope: while one lives, LeakSanitizer does not report what this
// thread allocates and never frees. Only around a call into a system library
// that loses memory our code has no way to reach (each use says which); it
// does nothing in builds without the sanitizer.

#if defined(__SANITIZE_ADDRESS__)
#define QOV_CODECS_LEAK_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QOV_CODECS_LEAK_SANITIZER 1
#endif
#endif

#ifdef QOV_CODECS_LEAK_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace Qov::Codecs::Internal {

// maybe_unused: a scope object is never read, and in other builds it does nothing at all.
class [[maybe_unused]] CLibraryLeakScope final
{
public:
#ifdef QOV_CODECS_LEAK_SANITIZER
    CLibraryLeakScope()
    {
        __lsan_disable();
    }
    ~CLibraryLeakScope()
    {
        __lsan_enable();
    }
#else
    CLibraryLeakScope() = default;
#endif
    CLibraryLeakScope(const CLibraryLeakScope&) = delete;
    CLibraryLeakScope& operator=(const CLibraryLeakScope&) = delete;
};

} // namespace Qov::Codecs::Internal
