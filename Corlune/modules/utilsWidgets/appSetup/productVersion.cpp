/*
 * Formats the build constants as dotted text; the three-part form ends with the patch number,
 * while the four-part form puts the build number there instead, followed by a fixed 0.
 */
#include "productVersion.h"

#include <utilsDll/buildInfo.h>

namespace QOV_ztnv7 {

QString productVersion()
{
    return QStringLiteral("%1.%2.%3")
        .arg(BuildInfo::kVersionMajor)
        .arg(BuildInfo::kVersionMinor)
        .arg(BuildInfo::kVersionPatch);
}

int productBuildNumber()
{
    return BuildInfo::kBuildNumber;
}

QString productBuildText()
{
    return QStringLiteral("%1.%2.%3.0")
        .arg(BuildInfo::kVersionMajor)
        .arg(BuildInfo::kVersionMinor)
        .arg(BuildInfo::kBuildNumber);
}

} // namespace QOV_ztnv7
