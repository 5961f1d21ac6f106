#pragma once

// The program's version as the online services and reports give it.

#include <utilsDll/utilsDllExport.h>

#include <QString>

namespace QOV_ztnv7 {

// "major.minor.patch"
UTILSDLL_EXPORT QString productVersion();
UTILSDLL_EXPORT int productBuildNumber();
// "major.minor.build.0"
UTILSDLL_EXPORT QString productBuildText();

} // namespace QOV_ztnv7
