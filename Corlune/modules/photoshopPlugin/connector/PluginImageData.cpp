/*
 * Builds and releases the record that describes one picture and its side data. Two factories fill
 * the same fields: one points them at the caller's memory, the other moves or copies the data into
 * private buffers and points the fields at those. The ownsBuffers flag decides whether the release
 * methods do anything, so borrowed memory is left alone by them.
 */
#include "PluginImageData.h"

#include <algorithm>
#include <utility>

namespace QovPhotoshopPlugin {

uint64_t imageDataSize(int32_t width, int32_t height, int32_t depth)
{
    // Widened before multiplying, since 30000 x 30000 x 16 is 14400000000 and does not fit 32
    // bits; a 100 x 50 picture of depth 8 gives 40000 x 3 / 8 = 15000 bytes.
    const int64_t product = int64_t(std::max(width, 0)) * int64_t(std::max(height, 0)) * int64_t(std::max(depth, 0));
    return uint64_t(product) * 3 / 8;
}

std::unique_ptr<SPluginImageData> SPluginImageData::input(const uint8_t* pixels, int32_t width, int32_t height,
                                                          int32_t depth, const uint8_t* iccProfile,
                                                          uint64_t iccProfileSize, const uint8_t* pluginData,
                                                          uint64_t pluginDataSize)
{
    auto holder = std::make_unique<SPluginImageData>();
    SPluginImageData& data = *holder;
    data.pImageData = pixels;
    data.width = width;
    data.height = height;
    data.depth = depth;
    data.imageDataSize = QovPhotoshopPlugin::imageDataSize(width, height, depth);
    data.pIccProfile = iccProfile;
    data.iccProfileSize = iccProfileSize;
    data.pPluginData = pluginData;
    data.pluginDataSize = pluginDataSize;
    return holder;
}

std::unique_ptr<SPluginImageData> SPluginImageData::result(std::vector<uint8_t> pixels, int32_t width, int32_t height,
                                                           int32_t depth, const std::string& iccProfile,
                                                           const std::string& pluginData)
{
    auto holder = std::make_unique<SPluginImageData>();
    SPluginImageData& data = *holder;
    data.ownsBuffers = true;
    data.m_pixels = std::move(pixels);
    data.m_iccProfile = iccProfile;
    data.m_pluginData = pluginData;
    data.width = width;
    data.height = height;
    data.depth = depth;
    data.imageDataSize = QovPhotoshopPlugin::imageDataSize(width, height, depth);
    // The pointers are taken only after the buffers have their final content, because filling a
    // buffer can move its storage. An empty buffer gives null, which makes hasPixels() false.
    data.pImageData = data.m_pixels.empty() ? nullptr : data.m_pixels.data();
    data.pIccProfile = data.m_iccProfile.empty() ? nullptr : reinterpret_cast<const uint8_t*>(data.m_iccProfile.data());
    data.iccProfileSize = data.m_iccProfile.size();
    data.pPluginData = data.m_pluginData.empty() ? nullptr : reinterpret_cast<const uint8_t*>(data.m_pluginData.data());
    data.pluginDataSize = data.m_pluginData.size();
    return holder;
}

void SPluginImageData::releasePixels()
{
    if (!ownsBuffers)
        return;
    // Swapping with an empty temporary gives the memory back at once, where clear() would keep the
    // capacity.
    std::vector<uint8_t>().swap(m_pixels);
    pImageData = nullptr;
    imageDataSize = 0;
    width = height = depth = 0;
}

void SPluginImageData::releaseIccProfile()
{
    if (!ownsBuffers)
        return;
    std::string().swap(m_iccProfile);
    pIccProfile = nullptr;
    iccProfileSize = 0;
}

} // namespace QovPhotoshopPlugin
