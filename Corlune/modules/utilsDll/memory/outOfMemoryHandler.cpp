#include "outOfMemoryHandler.h"

#include <loggerSupport/qovLog.h>

#include <atomic>
#include <mutex>
#include <new>

namespace {

std::mutex& handlerMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::atomic<bool> logNextFailure{false};

} // namespace

namespace QOV_ztnv7 {

void installOutOfMemoryHandler()
{
    enableOutOfMemoryLogging();
    std::set_new_handler(&OutOfMemoryHandler);
}

void enableOutOfMemoryLogging()
{
    const std::lock_guard<std::mutex> lock(handlerMutex());
    logNextFailure.store(true);
}

void OutOfMemoryHandler()
{
    // The flag is cleared before the line is built: a failure while it is
    // being written finds it clear and throws at once, without the lock.
    if (logNextFailure.exchange(false)) {
        const std::lock_guard<std::mutex> lock(handlerMutex());
        LOG_D("Out Of Memory!!!!!");
    }
    throw std::bad_alloc();
}

} // namespace QOV_ztnv7
