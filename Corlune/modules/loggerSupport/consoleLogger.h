#pragma once

#include <loggerSupport/loggerInterface.h>

namespace QOV_ztnv7 {

// Writes every line to standard output with process, thread and time; no
// threshold applies and the level letter is not written.
class CConsoleLoggerWrapper final : public ILoggerInterface
{
public:
    void log(char level, const char* text) const override;
};

} // namespace QOV_ztnv7
