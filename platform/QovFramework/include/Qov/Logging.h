#pragma once

#include <Qov/QovFrameworkExport.h>

#include <cstdarg>

namespace Qov {

enum LogLevel : int
{
    kLogLevelDebug = 1,
    kLogLevelInfo = 2,
    kLogLevelWarning = 3,
    kLogLevelError = 4,
};

// A log sink: the source (a short component name such as "QovFramework"), the
// level, a printf format and its arguments. May be called on any thread, by
// several threads at once.
using LogCallback = void (*)(const char* source, LogLevel level, const char* format, va_list arguments);

// Messages below this level are dropped (default: warnings and errors).
QOVFRAMEWORK_EXPORT void SetDefaultLoggerMinimumLevel(LogLevel level);
// Sends every message at or above the minimum level to callback instead of
// standard error. A null callback restores the default logger.
QOVFRAMEWORK_EXPORT void SetLoggingToUseCallback(LogCallback callback);
// Back to writing on standard error.
QOVFRAMEWORK_EXPORT void ResetToDefaultLogger();

// Writes a message through the current logger (used by the framework and the
// correction engine).
QOVFRAMEWORK_EXPORT void Log(const char* source, LogLevel level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

} // namespace Qov
