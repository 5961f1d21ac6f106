/*
 * Sends each log line either to the installed callback, which gets the raw format and argument
 * list, or to Qt as finished text. One mutex guards the callback pointer.
 */
#include "engineLog.h"

#include <Qov/Engine.h>

#include <QtGlobal>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace Qov {

namespace {

std::mutex& callbackMutex()
{
    // Built on first use, so logging works even during static initialisation.
    static std::mutex mutex;
    return mutex;
}

Engine::LogCallback& callbackSlot()
{
    static Engine::LogCallback callback = nullptr;
    return callback;
}

} // namespace

void Engine::SetLogCallback(LogCallback callback)
{
    std::lock_guard<std::mutex> lock(callbackMutex());
    callbackSlot() = callback;
}

void engineLog(ELogLevel level, const char* format, ...)
{
    Engine::LogCallback callback = nullptr;
    {
        // The pointer is copied and the lock released before the call, so a callback may itself
        // log.
        std::lock_guard<std::mutex> lock(callbackMutex());
        callback = callbackSlot();
    }
    va_list args;
    va_start(args, format);
    if (callback) {
        callback("QovCorrectionEngine", int(level), format, args);
    } else {
        char text[1024];
        // Longer text is cut to 1023 characters plus the terminator.
        std::vsnprintf(text, sizeof(text), format, args);
        if (level >= ELogLevel::Warning)
            qWarning("QovCorrectionEngine: %s", text);
        else
            qDebug("QovCorrectionEngine: %s", text);
    }
    va_end(args);
}

} // namespace Qov
