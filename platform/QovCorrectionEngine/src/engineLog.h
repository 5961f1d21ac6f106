#pragma once

// The engine's log: lines go to the callback the host installed (Engine::SetLogCallback), or to
// Qt's message handler. Callable from any thread.

namespace Qov {

enum class ELogLevel
{
    Debug = 1,
    Info = 2,
    Warning = 3,
    Error = 4
};

void engineLog(ELogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace Qov
