#pragma once

// The decoded image as the renderer reads it: float linear RGB in the working space (BT.2020
// primaries, D65), immutable once made, shared by reference count between agents and threads.
// Previews read a scale pyramid (each level half the size of the one before, 2x2 averages in
// linear light) that is built once, on first use, on all cores.

#include <Qov/CorrectionEngineExport.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A decoded image of the codec layer; only the callers of fromBuffer() need its definition.
namespace Qov::Codecs {
struct CImageBuffer;
}

namespace Qov {

class CInputConversion;
struct CPendingConversion;

// A reader of a picture's stored rows from the top, as a decoder reads its file band by band.
class IRowReader
{
public:
    virtual ~IRowReader() = default;
    // Reads the next `count` rows (fewer at the end) into rows `stride` bytes apart; `read` says
    // how many. False, with `error` set, when the data is corrupt or cannot be read.
    virtual bool readRows(uint8_t* rows, size_t stride, uint32_t count, uint32_t& read, std::string& error) = 0;
};
// Opens a new reader at the picture's first row; null when it cannot (logged by the opener).
using FOpenRows = std::function<std::unique_ptr<IRowReader>()>;

// One level of the source: interleaved float RGB, rows without padding.
struct CFloatImage
{
    int width = 0;
    int height = 0;
    // The pixels (width x height x 3 floats); null when the level could not be allocated. The
    // pointer shares ownership of the block it points into.
    std::shared_ptr<float[]> memory;

    const float* pixels() const { return memory.get(); }
    float* pixels() { return memory.get(); }
    const float* row(int y) const { return pixels() + size_t(y) * size_t(width) * 3; }
    size_t bytes() const { return size_t(width) * size_t(height) * 3 * sizeof(float); }
};

// The colour data of a camera raw that the white balance and highlight recovery need.
struct CRawCamera
{
    // As-shot white-balance multipliers in camera RGB (green 1).
    std::array<float, 3> asShotMultipliers{1.f, 1.f, 1.f};
    // Camera RGB -> CIE XYZ (D65), row-major; all zero when the file gives no usable matrix.
    std::array<float, 9> cameraToXyz{};
    // As-shot balance in kelvin and tint; a temperature of 0 means unknown.
    double asShotTemperature = 0.0;
    double asShotTint = 0.0;
};

class QOVCORRECTIONENGINE_EXPORT CRenderSource final
{
public:
    // Converts an 8- or 16-bit gray, RGB or RGBA buffer in the colour profile `iccProfile` (sRGB
    // when empty or unusable) to the working space, on all cores. `exifOrientation` (1..8) is the
    // file's own orientation, recorded for the callers. `contentId` is the photo's identity when
    // it came from a file (Codecs::CMetadata::contentId); 0 hashes the pixels instead. Returns null
    // with `error` set when the buffer is invalid or memory cannot be had.
    static std::shared_ptr<const CRenderSource> fromBuffer(const Codecs::CImageBuffer& buffer,
                                                           const std::vector<uint8_t>& iccProfile,
                                                           uint32_t exifOrientation = 1, std::string* error = nullptr,
                                                           uint64_t contentId = 0);
    // The same for a camera raw already rendered to linear RGB, with the camera's colour data.
    static std::shared_ptr<const CRenderSource> fromRawBuffer(const Codecs::CImageBuffer& buffer,
                                                              const std::vector<uint8_t>& iccProfile,
                                                              uint32_t exifOrientation, const CRawCamera& camera,
                                                              std::string* error = nullptr, uint64_t contentId = 0);
    // As fromBuffer (fromRawBuffer with `camera`), but the pixels are converted by the first
    // level() call, not here: a source made only to ask a target its size or geometry costs no
    // conversion, and a save's streaming render (CStreamingRender) converts the rows band by
    // band instead. `buffer`'s pixels must stay valid and unchanged as long as the source. Null with
    // `error` set when the buffer is invalid or no conversion can be built.
    static std::shared_ptr<const CRenderSource>
    fromBufferOnFirstUse(const Codecs::CImageBuffer& buffer, const std::vector<uint8_t>& iccProfile,
                         uint32_t exifOrientation, const CRawCamera* camera = nullptr, std::string* error = nullptr,
                         uint64_t contentId = 0);
    // As fromBufferOnFirstUse for a picture that is not decoded yet: width x height pixels of
    // `channels` samples of `bitsPerSample` bits, read from the top by a reader `openRows` makes.
    // A streaming render (CStreamingRender) decodes, converts and renders its rows band by band;
    // the first level() call reads them all and converts them whole. Null with `error` set for a
    // bad size or profile.
    static std::shared_ptr<const CRenderSource>
    fromRowsOnFirstUse(uint32_t width, uint32_t height, uint32_t channels, uint32_t bitsPerSample,
                       const std::vector<uint8_t>& iccProfile, uint32_t exifOrientation, FOpenRows openRows,
                       uint64_t contentId, const CRawCamera* camera = nullptr, std::string* error = nullptr);
    ~CRenderSource();
    CRenderSource(const CRenderSource&) = delete;
    CRenderSource& operator=(const CRenderSource&) = delete;

    int width() const { return m_levels.front().width; }
    int height() const { return m_levels.front().height; }
    // Unique in the process; caches key on it.
    uint64_t id() const { return m_id; }
    // Identity of the content: the file's (given when the source was made), else a hash of the
    // size, the profile and a sparse sample of the stored pixels. Two sources made from the same
    // file are equal here (unlike id()), whole or band by band; seeded effects use it.
    uint64_t contentId() const { return m_contentId; }
    // The camera's colour data of a raw source; null for other images.
    const CRawCamera* rawCamera() const { return m_raw ? &*m_raw : nullptr; }
    uint32_t exifOrientation() const { return m_orientation; }
    // The source's own profile ("Original" output); the sRGB profile when the file had none.
    const std::vector<uint8_t>& iccProfile() const { return m_icc; }
    // Levels down to a longest side of 16 pixels (at least one level).
    int levelCount() const;
    // Level n (0 = full size, clamped to the last level); builds the pyramid on first use, and
    // converts the full size on its first use for a source made on first use: the pyramid of such
    // a source is built from its stored rows without the full size. Thread-safe.
    // The full size of such a source has no memory when it could not be had.
    const CFloatImage& level(int n) const;
    // Bytes held by the pixels of every level built so far.
    size_t memoryBytes() const;

private:
    friend class CRenderSourceBands;
    friend class CStreamingRender;
    CRenderSource() = default;
    void buildPyramid() const;
    // Allocates and converts the full size from `buffer` on all cores; false when memory cannot be
    // had.
    bool convertFullSize(const Codecs::CImageBuffer& buffer, const CInputConversion& conversion) const;
    // Converts what a source made on first use waits with: its buffer, or every row of its reader.
    bool convertPending(const CPendingConversion& pending) const;
    // Converts the full size of a source made on first use, once.
    void convertFullSizeOnce() const;
    // Fills pyramid level 1 from the rows a source made on first use waits with, converted pair by
    // pair: the values of the level halved from the converted full size.
    bool halveFromPending(const CPendingConversion& pending, CFloatImage& to) const;
    // What allocate() does with the memory of the full-size level.
    enum class EFullSize
    {
        Whole,   // allocated for a conversion of every row at once: its pages are mapped ahead
        InBands, // allocated for rows converted band by band: a page holds memory once written
        Later,   // not allocated: the first level() call converts into memory of its own
    };
    // A new source of width x height in the profile `conversion` reads (its pyramid laid out, the
    // full-size level allocated as `fullSize` says, not filled); null, logged and with `error` set,
    // when the conversion is unusable or memory cannot be had.
    static std::shared_ptr<CRenderSource> allocate(uint32_t width, uint32_t height, const CInputConversion& conversion,
                                                   const std::vector<uint8_t>& iccProfile, uint32_t exifOrientation,
                                                   std::string* error, EFullSize fullSize = EFullSize::Whole);

    uint64_t m_id = 0;
    uint64_t m_contentId = 0;
    std::optional<CRawCamera> m_raw;
    uint32_t m_orientation = 1;
    std::vector<uint8_t> m_icc;
    int m_levelCount = 1;
    // The pixels of a source made by fromBufferOnFirstUse, until the first level() call takes them
    // to convert; null for a source converted (or being converted) already.
    std::shared_ptr<const CPendingConversion> pendingConversion() const;

    mutable std::once_flag m_fullSizeOnce;
    mutable std::mutex m_pendingMutex;
    mutable std::shared_ptr<const CPendingConversion> m_pending;
    mutable std::once_flag m_pyramidOnce;
    mutable std::vector<CFloatImage> m_levels;
};

using CRenderSourcePtr = std::shared_ptr<const CRenderSource>;

class Image;

// The render source of a framework image: its stored pixels in its own colour space (a camera raw
// loaded by the framework is linear RGB already) with its EXIF orientation. Made on first use and
// shared by every agent of that image while one of them holds it, so the float copy is made once;
// the source keeps a reference on the image. Null (logged) for an image without pixels.
QOVCORRECTIONENGINE_EXPORT CRenderSourcePtr renderSourceForImage(const Image& image);

} // namespace Qov
