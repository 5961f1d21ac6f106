/*
 * Holds the process's hook table, built on first use; a null wait-cursor hook is skipped.
 */
#include "interfaceHooks.h"

namespace QOV_ztnv7 {

CInterfaceHooks& interfaceHooks()
{
    static CInterfaceHooks hooks;
    return hooks;
}

void showWaitCursor(bool waiting)
{
    if (const auto hook = interfaceHooks().setWaitCursor)
        hook(waiting);
}

} // namespace QOV_ztnv7
