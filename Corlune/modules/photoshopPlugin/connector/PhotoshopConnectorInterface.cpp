#include "PhotoshopConnectorInterface.h"

#include <dlfcn.h>

namespace QovPhotoshopPlugin {

namespace {

template <class T>
bool bind(void* library, const char* name, T& function)
{
    function = reinterpret_cast<T>(::dlsym(library, name));
    return function != nullptr;
}

} // namespace

bool bindConnectorFunctions(void* libraryHandle, SConnectorFunctions& table)
{
    SConnectorFunctions bound;
    const bool all = bind(libraryHandle, "createPhotoshopPluginApplication", bound.createPhotoshopPluginApplication)
                     && bind(libraryHandle, "getPhotoshopPluginApplication", bound.getPhotoshopPluginApplication)
                     && bind(libraryHandle, "deletePhotoshopPluginApplication", bound.deletePhotoshopPluginApplication)
                     && bind(libraryHandle, "doStart", bound.doStart) && bind(libraryHandle, "getSize", bound.getSize)
                     && bind(libraryHandle, "getImageData", bound.getImageData)
                     && bind(libraryHandle, "getPluginData", bound.getPluginData)
                     && bind(libraryHandle, "deleteICCProfileData", bound.deleteICCProfileData)
                     && bind(libraryHandle, "deleteImageData", bound.deleteImageData);
    if (all)
        table = bound;
    return all;
}

} // namespace QovPhotoshopPlugin
