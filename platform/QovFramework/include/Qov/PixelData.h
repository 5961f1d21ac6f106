#pragma once

#include <Qov/QovFrameworkExport.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Qov {

// Sample types of pixel buffers.
enum SampleType : int
{
    kSampleTypeUInt8 = 1,  // 8-bit samples, 0..255
    kSampleTypeUInt16 = 2, // native-endian 16-bit samples, 0..65535
    // A host application's 16-bit samples: native-endian 16-bit words whose
    // white is 32768 (0..32768), as image editors keep their 16-bit mode.
    // Converted to and from 0..65535 when an image is made from such a
    // buffer or rendered into one.
    kSampleTypeHost16 = 4,
    // 32-bit float samples. Only look-up tables (Qov::Lut) hold them; pixel
    // buffers refuse the type.
    kSampleTypeFloat32 = 7,
};

// Sample layouts (the value PixelData::SampleLayout answers). All are
// interleaved in one buffer.
enum SampleLayoutKind : int
{
    kSampleLayoutGray = 1, // one channel
    kSampleLayoutRGB = 9,  // R, G, B (QImage::Format_RGB888 for 8-bit)
    // One 32-bit word per pixel 0xAARRGGBB in native byte order
    // (QImage::Format_ARGB32, not premultiplied); 8-bit samples only.
    kSampleLayoutARGB32 = 14,
};

// A pixel buffer: sample type, layout, size and one interleaved buffer whose
// rows follow each other without padding (stride = width x channels x bytes
// per sample). Owned buffers start zeroed unless asked. Not reference counted: the owner
// deletes it (or holds it in a smart pointer).
class QOVFRAMEWORK_EXPORT PixelData
{
public:
    enum Status : int
    {
        kStatusOK = 0,
        kStatusInvalidArgument = 1, // unknown type or layout, size 0, or a type the layout refuses
        kStatusOutOfMemory = 2,     // size above the limits or allocation failed
    };

    // What a new owned buffer holds before it is written.
    enum class EContent
    {
        Zeroed,
        // Whatever the memory held: for a buffer written in full before it is read (a render's
        // output), where clearing would only fault in every page twice.
        Unset,
    };

    // A new buffer, zeroed unless `content` says otherwise. On failure GetStatus is not 0 and
    // Buffer(0) is null.
    PixelData(SampleType sampleType, SampleLayoutKind layout, int width, int height, const std::string& name = {},
              EContent content = EContent::Zeroed);
    ~PixelData();
    PixelData(const PixelData&) = delete;
    PixelData& operator=(const PixelData&) = delete;

    // A wrapper over pixels owned by the caller, who keeps them alive and
    // unchanged while the wrapper is in use. bufferCount must be 1 (all
    // layouts are interleaved); stride in bytes, at least one row. Returns
    // null for a null buffer list; a wrapper with a non-zero status for other
    // bad arguments.
    static std::unique_ptr<PixelData> CreateNoOwnership(void* const* buffers, int bufferCount, SampleType sampleType,
                                                        SampleLayoutKind layout, int width, int height, size_t stride);

    Status GetStatus() const { return m_status; }
    SampleType GetSampleType() const { return m_sampleType; }
    // The layout (SampleLayoutKind value).
    int SampleLayout() const { return m_layout; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Bytes from one row to the next.
    size_t Stride() const { return m_stride; }
    int BufferCount() const { return m_buffer ? 1 : 0; }
    // The buffer (index 0), null for any other index or a failed buffer.
    uint8_t* Buffer(int index) const { return index == 0 ? m_buffer : nullptr; }
    const std::string& Name() const { return m_name; }
    bool OwnsPixels() const { return m_owned != nullptr; }

    // Channels of a layout (1, 3 or 4); 0 for an unknown layout.
    static int ChannelCount(int layout);
    // Bytes per sample of a type (1 or 2); 0 for an unknown type.
    static int BytesPerSample(int sampleType);

private:
    PixelData() = default;

    Status m_status = kStatusInvalidArgument;
    SampleType m_sampleType = kSampleTypeUInt8;
    SampleLayoutKind m_layout = kSampleLayoutRGB;
    int m_width = 0;
    int m_height = 0;
    size_t m_stride = 0;
    uint8_t* m_buffer = nullptr;
    std::unique_ptr<uint8_t[]> m_owned;
    std::string m_name;
};

} // namespace Qov
