#include "interfaceHooks.h"

namespace QOV_ztnv7 {

CInterfaceHooks& interfaceHooks()
{
    static CInterfaceHooks hooks;
    return hooks;
}

} // namespace QOV_ztnv7
