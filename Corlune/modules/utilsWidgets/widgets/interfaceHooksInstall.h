#pragma once

// Fills the shared foundation's hooks (utilsDll/platform/interfaceHooks.h)
// with the widget library's answers: the main window's screen, the wait
// cursor and a warning box. A program with windows calls it once, early; a process that does not
// keeps the foundation's answers for no windows.

#include <utilsWidgets/utilsWidgetsExport.h>

namespace QOV_ztnv7 {

UTILSWIDGETS_EXPORT void installInterfaceHooks();

} // namespace QOV_ztnv7
