#include "logLevels.h"

#include <log4cplus/loglevel.h>

#include <cctype>
#include <optional>

namespace QOV_ztnv7::LogLevels {

// The level a letter names (D, I, W, E, F, in either case); none for any other.
static std::optional<int> levelFromLetter(char letter)
{
    switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'D':
        return log4cplus::DEBUG_LOG_LEVEL;
    case 'I':
        return log4cplus::INFO_LOG_LEVEL;
    case 'W':
        return log4cplus::WARN_LOG_LEVEL;
    case 'E':
        return log4cplus::ERROR_LOG_LEVEL;
    case 'F':
        return log4cplus::FATAL_LOG_LEVEL;
    default:
        return std::nullopt;
    }
}

int thresholdFromLetter(char letter)
{
    return levelFromLetter(letter).value_or(log4cplus::ALL_LOG_LEVEL);
}

int lineLevelFromLetter(char letter)
{
    return levelFromLetter(letter).value_or(log4cplus::INFO_LOG_LEVEL);
}

} // namespace QOV_ztnv7::LogLevels
