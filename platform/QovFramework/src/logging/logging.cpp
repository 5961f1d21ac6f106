/*
 * Filters printf-style messages by a minimum level, then hands each one that passes to a callback
 * if one is set, or else to stderr. The level and the callback are process-wide atomics, so they
 * can be changed while other threads log. Codec lines take the same path through Log, under the
 * same level.
 */
#include <Qov/Logging.h>

#include <QovCodecs/codecLog.h>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace Qov {

namespace {

std::atomic<int> g_minimumLevel{kLogLevelWarning};
std::atomic<LogCallback> g_callback{nullptr};

const char* levelLetter(LogLevel level)
{
    switch (level) {
    case kLogLevelDebug:
        return "D";
    case kLogLevelInfo:
        return "I";
    case kLogLevelWarning:
        return "W";
    case kLogLevelError:
        return "E";
    }
    return "?";
}

void writeToStandardError(const char* source, LogLevel level, const char* format, va_list arguments)
{
    // One line per message even when threads log at once.
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    std::fprintf(stderr, "[%s] %s: ", source ? source : "Qov", levelLetter(level));
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
}

void logCodecLine(Codecs::ELogLevel level, const std::string& line)
{
    // The line goes through "%s" so that a percent sign in it is printed and not read as a format.
    Log("QovCodecs", level == Codecs::ELogLevel::Warning ? kLogLevelWarning : kLogLevelInfo, "%s", line.c_str());
}

// The codec layer's lines join the framework's from the moment the library is loaded.
[[maybe_unused]] const bool g_codecLinesLogged = [] {
    Codecs::setLogSink(logCodecLine);
    return true;
}();

} // namespace

void SetDefaultLoggerMinimumLevel(LogLevel level)
{
    g_minimumLevel.store(level, std::memory_order_relaxed);
}

void SetLoggingToUseCallback(LogCallback callback)
{
    g_callback.store(callback, std::memory_order_release);
}

void ResetToDefaultLogger()
{
    g_callback.store(nullptr, std::memory_order_release);
}

void Log(const char* source, LogLevel level, const char* format, ...)
{
    if (!format || level < g_minimumLevel.load(std::memory_order_relaxed))
        return;
    va_list arguments;
    va_start(arguments, format);
    // The pointer is loaded once and kept, so a reset on another thread between test and call
    // cannot turn it null; a callback can thus still be called shortly after it was replaced.
    if (LogCallback callback = g_callback.load(std::memory_order_acquire))
        callback(source, level, format, arguments);
    else
        writeToStandardError(source, level, format, arguments);
    va_end(arguments);
}

} // namespace Qov
