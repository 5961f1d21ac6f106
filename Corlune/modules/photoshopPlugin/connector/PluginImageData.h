#pragma once

// One picture with its side data as the connector holds it: the input points
// into the host's memory (nothing copied, nothing released), the result owns
// what the main program sent back.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace QovPhotoshopPlugin {

// Bytes of width x height pixels of three samples of depth bits: a negative
// value counts as 0, the product of the three (64 bits) x 3 / 8.
uint64_t imageDataSize(int32_t width, int32_t height, int32_t depth);

struct SPluginImageData
{
    const uint8_t* pImageData = nullptr;
    uint64_t imageDataSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    const uint8_t* pIccProfile = nullptr;
    uint64_t iccProfileSize = 0;
    const uint8_t* pPluginData = nullptr;
    uint64_t pluginDataSize = 0;
    bool ownsBuffers = false;

    // The host's buffers, pointed at.
    static std::unique_ptr<SPluginImageData> input(const uint8_t* pixels, int32_t width, int32_t height, int32_t depth,
                                                   const uint8_t* iccProfile, uint64_t iccProfileSize,
                                                   const uint8_t* pluginData, uint64_t pluginDataSize);
    // The main program's answer: the pixels taken over, the rest copied.
    static std::unique_ptr<SPluginImageData> result(std::vector<uint8_t> pixels, int32_t width, int32_t height,
                                                    int32_t depth, const std::string& iccProfile,
                                                    const std::string& pluginData);

    SPluginImageData() = default;
    // The pointers may point into this object's own buffers.
    SPluginImageData(const SPluginImageData&) = delete;
    SPluginImageData& operator=(const SPluginImageData&) = delete;

    bool hasPixels() const { return imageDataSize != 0 && pImageData != nullptr; }
    // Only for a result; an input is the host's.
    void releasePixels();
    void releaseIccProfile();

private:
    std::vector<uint8_t> m_pixels;
    std::string m_iccProfile;
    std::string m_pluginData;
};

} // namespace QovPhotoshopPlugin
