#pragma once

#include <utilsDll/utilsDllExport.h>

#include <QString>

#include <string>

namespace QOV_ztnv7 {

// One installed logger per process. Lines carry a level letter:
// 'D' debug, 'I' info, 'W' warning, 'E' error, 'F' fatal.
class UTILSDLL_EXPORT ILoggerInterface
{
public:
    ILoggerInterface() = default;
    ILoggerInterface(const ILoggerInterface&) = default;
    ILoggerInterface& operator=(const ILoggerInterface&) = default;
    virtual ~ILoggerInterface();

    // Writes one line; `text` is UTF-8. Thread-safe for the file logger.
    virtual void log(char level, const char* text) const = 0;
};

enum class LoggerType
{
    File = 0,
    Console = 1,
};

// Installs the process logger (File: rolling log file "<name>.txt" in the
// logs folder, which this run claims, see logFileStart.h; Console: standard
// output), writes the start header and replays every line collected before.
// Call once, on the main thread, after the storage locations are initialised.
UTILSDLL_EXPORT void initLogger(const QString& name, LoggerType type);

// The installed logger, or null before initLogger.
UTILSDLL_EXPORT const ILoggerInterface* loggerInstance();

// Keeps a line until a logger is installed (the early buffer).
UTILSDLL_EXPORT void collectLogInfo(char level, const std::string& text);

// Writes a line through the installed logger, or into the early buffer.
UTILSDLL_EXPORT void writeLogLine(char level, const std::string& text);

// False when the installed logger drops lines of this level, so callers can
// skip formatting them. True while no logger is installed.
UTILSDLL_EXPORT bool isLogLevelEnabled(char level);

// "ns::Class::function" from a compiler's pretty function signature.
UTILSDLL_EXPORT std::string qualifiedFunctionName(const char* prettyFunction);

} // namespace QOV_ztnv7
