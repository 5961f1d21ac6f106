/*
 * Resolves the connector's exported functions by name in a loaded library and fills a table of
 * typed pointers. Required names share one missing string, which decides success; the optional
 * ones report into a string that is then ignored.
 */
#include "PhotoshopConnectorInterface.h"

#include <dlfcn.h>

namespace QovPhotoshopPlugin {

namespace {

// T is deduced from the table's field, so the cast follows the declared signature. Only the first
// failure is recorded in missing, as later ones find it filled.
template <class T>
bool bind(void* library, const char* name, T& function, std::string& missing)
{
    function = reinterpret_cast<T>(::dlsym(library, name));
    if (function == nullptr && missing.empty())
        missing = name;
    return function != nullptr;
}

} // namespace

bool bindConnectorFunctions(void* libraryHandle, SConnectorFunctions& table, std::string& missing)
{
    // Filled locally and copied out at the end, so a failure leaves the caller's table as it was.
    SConnectorFunctions bound;
    missing.clear();
    bind(libraryHandle, "createPhotoshopPluginApplication", bound.createPhotoshopPluginApplication, missing);
    bind(libraryHandle, "getPhotoshopPluginApplication", bound.getPhotoshopPluginApplication, missing);
    bind(libraryHandle, "deleteImageData", bound.deleteImageData, missing);
    bind(libraryHandle, "doStart", bound.doStart, missing);
    bind(libraryHandle, "getImageData", bound.getImageData, missing);
    bind(libraryHandle, "getPluginData", bound.getPluginData, missing);
    bind(libraryHandle, "getSize", bound.getSize, missing);
    if (!missing.empty())
        return false;
    // Not needed by the filter; bound when present.
    std::string optional;
    bind(libraryHandle, "deletePhotoshopPluginApplication", bound.deletePhotoshopPluginApplication, optional);
    bind(libraryHandle, "deleteICCProfileData", bound.deleteICCProfileData, optional);
    table = bound;
    return true;
}

} // namespace QovPhotoshopPlugin
