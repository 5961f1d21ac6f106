// The connector library's exported functions: thin doors onto the slot's
// application object.

#include "PhotoshopConnectorInterface.h"
#include "PhotoshopPluginApplication.h"

#include <new>

using QovPhotoshopPlugin::CPhotoshopPluginApplication;
using QovPhotoshopPlugin::SPluginImageData;

// The returned pointer is borrowed: the slot owns the object, and the next create or delete call
// destroys it. The new object is complete before it is installed, so the previous one is replaced
// only at the last step.
QovConnectorApp* createPhotoshopPluginApplication(const std::string& hostVersion,
                                                  const std::string& originalImageFilePath, const std::string& xmp,
                                                  bool showUI, const uint8_t* pixels, int32_t width, int32_t height,
                                                  int32_t depth, const uint8_t* iccProfile, uint64_t iccProfileSize,
                                                  const uint8_t* pluginData, uint64_t pluginDataSize)
{
    // No exception crosses into the host: out of memory gives null and the
    // slot keeps what it held.
    try {
        auto input = SPluginImageData::input(pixels, width, height, depth, iccProfile, iccProfileSize, pluginData,
                                             pluginDataSize);
        auto app = std::make_unique<CPhotoshopPluginApplication>(hostVersion, originalImageFilePath, xmp, showUI,
                                                                 std::move(input));
        return QovPhotoshopPlugin::installPhotoshopPluginApplication(std::move(app));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

QovConnectorApp* getPhotoshopPluginApplication()
{
    return QovPhotoshopPlugin::currentPhotoshopPluginApplication();
}

// Installing null destroys the held object, so pointers obtained from it earlier must no longer be
// used.
void deletePhotoshopPluginApplication()
{
    QovPhotoshopPlugin::installPhotoshopPluginApplication(nullptr);
}

// run() is noexcept and turns exceptions into result codes, so the host gets a plain number either
// way.
int32_t doStart(QovConnectorApp* app)
{
    return app->run();
}

// Writes both sizes whatever it returns. With an 800 x 600 input, a 400 x 600 result gives true,
// and another 800 x 600 picture gives false.
bool getSize(QovConnectorApp* app, int32_t* width, int32_t* height)
{
    const SPluginImageData& current = app->currentImage();
    *width = current.width;
    *height = current.height;
    return current.width != app->inputImage().width || current.height != app->inputImage().height;
}

// Pointer and byte count come from the same picture. Without a result that has pixels, that
// picture is the input.
const uint8_t* getImageData(QovConnectorApp* app, uint64_t* byteSize)
{
    const SPluginImageData& current = app->currentImage();
    *byteSize = current.imageDataSize;
    return current.pImageData;
}

// Returns null, with *data null and *size 0, until a run has produced a result. The application
// object keeps ownership.
const void* getPluginData(QovConnectorApp* app, const uint8_t** data, uint64_t* size)
{
    return app->takePluginData(data, size);
}

void deleteICCProfileData(QovConnectorApp* app)
{
    app->releaseIccProfile();
}

void deleteImageData(QovConnectorApp* app)
{
    app->releaseImageData();
}
