#include <QovCodecs/codecLog.h>

#include "codecInternal.h"

#include <atomic>

namespace Qov::Codecs {

namespace {

std::atomic<FLogSink> g_sink{nullptr};

} // namespace

void setLogSink(FLogSink sink)
{
    g_sink.store(sink, std::memory_order_release);
}

namespace Internal {

void logLine(ELogLevel level, const std::string& line)
{
    if (const FLogSink sink = g_sink.load(std::memory_order_acquire))
        sink(level, line);
}

} // namespace Internal

} // namespace Qov::Codecs
