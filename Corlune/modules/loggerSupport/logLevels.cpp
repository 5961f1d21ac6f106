#include "logLevels.h"

#include <log4cplus/loglevel.h>

#include <cctype>

namespace QOV_ztnv7::LogLevels {

int thresholdFromLetter(char letter)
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
        return log4cplus::ALL_LOG_LEVEL;
    }
}

int lineLevelFromLetter(char letter)
{
    switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'D':
        return log4cplus::DEBUG_LOG_LEVEL;
    case 'W':
        return log4cplus::WARN_LOG_LEVEL;
    case 'E':
        return log4cplus::ERROR_LOG_LEVEL;
    case 'F':
        return log4cplus::FATAL_LOG_LEVEL;
    default:
        return log4cplus::INFO_LOG_LEVEL;
    }
}

} // namespace QOV_ztnv7::LogLevels
