#pragma once

// The program's version as the online services and reports give it.

#include <utilsWidgets/utilsWidgetsExport.h>

#include <QString>

namespace QOV_ztnv7 {

// "major.minor.patch"
UTILSWIDGETS_EXPORT QString productVersion();
UTILSWIDGETS_EXPORT int productBuildNumber();
// "major.minor.build.0"
UTILSWIDGETS_EXPORT QString productBuildText();

} // namespace QOV_ztnv7
