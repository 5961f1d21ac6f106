#pragma once

// Everything the connector knows about one filter run: the host's texts, the
// input picture (the host's memory) and, after a successful hand-over, the
// main program's result. One object at a time lives in the library's slot.

#include "PluginImageData.h"

#include <memory>
#include <string>

namespace QovPhotoshopPlugin {

class CPhotoshopPluginApplication
{
public:
    CPhotoshopPluginApplication(std::string hostVersion, std::string originalImageFilePath, std::string xmp,
                                bool showUI, std::unique_ptr<SPluginImageData> input);

    // Hands the picture to the main program and takes its answer back; the
    // host's result code. Never throws, and returns only once the main
    // program and the thread that waited for it have ended.
    int32_t run() noexcept;

    const SPluginImageData& currentImage() const;
    const SPluginImageData& inputImage() const { return *m_inputImage; }
    const SPluginImageData* resultImage() const { return m_resultImage.get(); }

    // The result's plug-in data, or none.
    const SPluginImageData* takePluginData(const uint8_t** data, uint64_t* size) const;
    void releaseImageData();
    void releaseIccProfile();

private:
    int32_t runUnguarded();
    int32_t handOver(const std::string& recordPath);

    std::string m_hostVersion;
    std::string m_originalImageFilePath;
    std::string m_xmp;
    bool m_showUI = true;
    std::unique_ptr<SPluginImageData> m_inputImage;
    std::unique_ptr<SPluginImageData> m_resultImage;
};

// The library's slot: putting an object in destroys the one before.
CPhotoshopPluginApplication* installPhotoshopPluginApplication(std::unique_ptr<CPhotoshopPluginApplication> app);
CPhotoshopPluginApplication* currentPhotoshopPluginApplication();

// Base name of the host process's program; empty when unknown.
std::string hostAppName();

} // namespace QovPhotoshopPlugin
