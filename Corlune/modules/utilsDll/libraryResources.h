#pragma once

// The resource sets embedded in this library: style sheets, fonts, the
// icon and the translations.

#include <utilsDll/utilsDllExport.h>

namespace QOV_ztnv7 {

// Registers (again) and unregisters the library's interface resources
// (style sheets, fonts, icon) and its translations. The library registers
// them when it loads; after cleanupQtResources() their paths no longer
// resolve.
UTILSDLL_EXPORT void initQtResources();
UTILSDLL_EXPORT void cleanupQtResources();

} // namespace QOV_ztnv7
