/*
 * Reports failed range checks for the header's templates, which thus need no logger include.
 */
#include "CEParameters.h"

#include <loggerSupport/loggerInterface.h>

#include <string>

namespace CeParamDetail {

void logPlainAssertion(const char* function, const char* file, int line)
{
    // Leaves before the message is built.
    if (!QOV_ztnv7::isLogLevelEnabled('E'))
        return;
    QOV_ztnv7::writeLogLine('E', std::string(function) + ": ASSERT in " + file + ":" + std::to_string(line));
}

} // namespace CeParamDetail
