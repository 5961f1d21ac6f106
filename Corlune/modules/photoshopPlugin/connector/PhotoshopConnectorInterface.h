#pragma once

// The connector library's nine exported functions (C names, looked up by the
// filter with dlsym) and the table the filter binds them into. Both libraries
// are built together against the same standard library, so the texts cross as
// references to std::string.

#include <cstdint>
#include <string>

namespace QovPhotoshopPlugin {
class CPhotoshopPluginApplication;
}

using QovConnectorApp = QovPhotoshopPlugin::CPhotoshopPluginApplication;

#define QOV_CONNECTOR_EXPORT extern "C" __attribute__((visibility("default")))

QOV_CONNECTOR_EXPORT QovConnectorApp*
createPhotoshopPluginApplication(const std::string& hostVersion, const std::string& originalImageFilePath,
                                 const std::string& xmp, bool showUI, const uint8_t* pixels, int32_t width,
                                 int32_t height, int32_t depth, const uint8_t* iccProfile, uint64_t iccProfileSize,
                                 const uint8_t* pluginData, uint64_t pluginDataSize);
QOV_CONNECTOR_EXPORT QovConnectorApp* getPhotoshopPluginApplication();
QOV_CONNECTOR_EXPORT void deletePhotoshopPluginApplication();
QOV_CONNECTOR_EXPORT int32_t doStart(QovConnectorApp* app);
// False when the current image has the input's size.
QOV_CONNECTOR_EXPORT bool getSize(QovConnectorApp* app, int32_t* width, int32_t* height);
QOV_CONNECTOR_EXPORT const uint8_t* getImageData(QovConnectorApp* app, uint64_t* byteSize);
QOV_CONNECTOR_EXPORT const void* getPluginData(QovConnectorApp* app, const uint8_t** data, uint64_t* size);
QOV_CONNECTOR_EXPORT void deleteICCProfileData(QovConnectorApp* app);
QOV_CONNECTOR_EXPORT void deleteImageData(QovConnectorApp* app);

namespace QovPhotoshopPlugin {

struct SConnectorFunctions
{
    decltype(&::createPhotoshopPluginApplication) createPhotoshopPluginApplication = nullptr;
    decltype(&::getPhotoshopPluginApplication) getPhotoshopPluginApplication = nullptr;
    decltype(&::deletePhotoshopPluginApplication) deletePhotoshopPluginApplication = nullptr;
    decltype(&::doStart) doStart = nullptr;
    decltype(&::getSize) getSize = nullptr;
    decltype(&::getImageData) getImageData = nullptr;
    decltype(&::getPluginData) getPluginData = nullptr;
    decltype(&::deleteICCProfileData) deleteICCProfileData = nullptr;
    decltype(&::deleteImageData) deleteImageData = nullptr;
};

// dlsym of each name. The filter needs all but deletePhotoshopPluginApplication
// and deleteICCProfileData; false (table untouched, the first missing name in
// missing) when one of those it needs is not there.
bool bindConnectorFunctions(void* libraryHandle, SConnectorFunctions& table, std::string& missing);

} // namespace QovPhotoshopPlugin
