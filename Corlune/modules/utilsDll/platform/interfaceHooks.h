#pragma once

// What the shared foundation asks of the widget library above it
// (UtilsWidgetsztnv7). A program with windows fills these in with that
// library's installInterfaceHooks() (utilsWidgets/widgets/interfaceHooksInstall.h)
// as it starts; a process that does not (a save from the command line) has
// no windows, and each use says what it does then.

#include <utilsDll/utilsDllExport.h>

class QString;

namespace QOV_ztnv7 {

struct CInterfaceHooks
{
    // The name of the screen the program's main window is on (the primary
    // screen when there is no main window); empty when there is no screen.
    QString (*mainWindowScreenName)() = nullptr;
    // Shows (true) or takes back (false) the wait cursor over the program's
    // windows; calls pair up. The foundation links no Gui, so it cannot.
    void (*setWaitCursor)(bool waiting) = nullptr;
    // Shows a warning box with the message on the GUI thread of a widget
    // application; does nothing anywhere else.
    void (*showWarning)(const QString& message) = nullptr;
};

// The process's one set of hooks.
UTILSDLL_EXPORT CInterfaceHooks& interfaceHooks();

// The setWaitCursor hook, where one is set; nothing in a process without windows.
UTILSDLL_EXPORT void showWaitCursor(bool waiting);

} // namespace QOV_ztnv7
