/*
 * Holds one block of pixels, either allocated here or borrowed from the caller, and records in a
 * status whether it can be used. Both ways of making one check the type, layout and sides with the
 * same helpers and set the buffer pointer only once the checks pass, so read the status before the
 * pixels.
 */
#include <Qov/PixelData.h>

#include <limits>
#include <new>

namespace Qov {

namespace {

constexpr uint64_t kMaxSide = 65535;
constexpr uint64_t kMaxBytes = 4ull << 30;

bool validType(int sampleType)
{
    return sampleType == kSampleTypeUInt8 || sampleType == kSampleTypeUInt16 || sampleType == kSampleTypeHost16;
}

} // namespace

int PixelData::ChannelCount(int layout)
{
    switch (layout) {
    case kSampleLayoutGray:
        return 1;
    case kSampleLayoutRGB:
        return 3;
    case kSampleLayoutARGB32:
        return 4;
    default:
        return 0;
    }
}

int PixelData::BytesPerSample(int sampleType)
{
    if (!validType(sampleType))
        return 0;
    return sampleType == kSampleTypeUInt8 ? 1 : 2;
}

PixelData::PixelData(SampleType sampleType, SampleLayoutKind layout, int width, int height, const std::string& name,
                     EContent content)
    : m_sampleType(sampleType)
    , m_layout(layout)
    , m_width(width)
    , m_height(height)
    , m_name(name)
{
    const int channels = ChannelCount(layout);
    const int bytes = BytesPerSample(sampleType);
    // The helpers return 0 for an unknown layout or type, which is refused here. ARGB32 goes with
    // 8-bit samples only.
    if (channels == 0 || bytes == 0 || width <= 0 || height <= 0
        || (layout == kSampleLayoutARGB32 && sampleType != kSampleTypeUInt8)) {
        m_status = kStatusInvalidArgument;
        return;
    }
    const uint64_t stride = uint64_t(width) * uint64_t(channels) * uint64_t(bytes);
    // The sides are tested before the product, which could wrap even 64 bits for two huge ints. An
    // 8-bit grey picture of 65535 x 65535 takes 4294836225 bytes and just fits under the limit of
    // 4294967296.
    if (uint64_t(width) > kMaxSide || uint64_t(height) > kMaxSide || stride * uint64_t(height) > kMaxBytes) {
        m_status = kStatusOutOfMemory;
        return;
    }
    m_stride = size_t(stride);
    const size_t size = m_stride * size_t(height);
    // With nothrow a failed allocation gives null, reported as a status below. The trailing ()
    // zeroes the bytes; without it their content is indeterminate.
    m_owned.reset(content == EContent::Zeroed ? new (std::nothrow) uint8_t[size]() : new (std::nothrow) uint8_t[size]);
    if (!m_owned) {
        m_status = kStatusOutOfMemory;
        return;
    }
    m_buffer = m_owned.get();
    m_status = kStatusOK;
}

PixelData::~PixelData() = default;

std::unique_ptr<PixelData> PixelData::CreateNoOwnership(void* const* buffers, int bufferCount, SampleType sampleType,
                                                        SampleLayoutKind layout, int width, int height, size_t stride)
{
    // Only a null list gives null; other bad arguments give an object whose status says so.
    if (!buffers)
        return nullptr;
    std::unique_ptr<PixelData> pixels(new PixelData());
    pixels->m_sampleType = sampleType;
    pixels->m_layout = layout;
    pixels->m_width = width;
    pixels->m_height = height;
    pixels->m_stride = stride;
    const int channels = ChannelCount(layout);
    const int bytes = BytesPerSample(sampleType);
    // Rows may be padded but not cut short: 100 RGB pixels of 2 bytes per sample need a stride of
    // at least 600.
    const bool valid = bufferCount == 1 && buffers[0] && channels > 0 && bytes > 0 && width > 0 && height > 0
                       && uint64_t(width) <= kMaxSide && uint64_t(height) <= kMaxSide
                       && uint64_t(stride) >= uint64_t(width) * uint64_t(channels) * uint64_t(bytes)
                       && !(layout == kSampleLayoutARGB32 && sampleType != kSampleTypeUInt8);
    if (valid) {
        // m_owned stays empty, so the memory is not freed here and must outlive this object.
        pixels->m_buffer = static_cast<uint8_t*>(buffers[0]);
        pixels->m_status = kStatusOK;
    } else {
        pixels->m_status = kStatusInvalidArgument;
    }
    return pixels;
}

} // namespace Qov
