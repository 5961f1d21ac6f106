#pragma once

// Plain C++ types shared by the decoders and encoders of the codec layer. Nothing here depends on
// Qt or on the framework's own value types, so the layer can be built, tested and fuzzed alone.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Qov::Codecs {

// Result codes of every load, probe and save. Kept small: the message carries the detail.
enum class EStatusCode : int
{
    Ok = 0,
    FileNotFound = 1,    // missing or unreadable file
    EmptyFile = 2,       // zero bytes
    UnknownFormat = 3,   // not a JPEG, TIFF or camera raw
    Unsupported = 4,     // a known format in a variant we do not decode (float TIFF, unknown camera)
    Corrupt = 5,         // the decoder failed on the data (truncated, broken)
    TooLarge = 6,        // dimensions above the decode limits
    Cancelled = 7,       // the cancellation callback asked to stop
    WriteFailed = 8,     // saving failed; the destination is untouched
    InvalidArgument = 9, // a caller error (empty buffer, unknown extension)
    // 10 is the framework's refused camera body.
    OutOfMemory = 11, // the memory a picture of allowed size needs could not be had
};

struct CStatus
{
    EStatusCode code = EStatusCode::Ok;
    std::string message;

    bool ok() const { return code == EStatusCode::Ok; }
    static CStatus success() { return {}; }
    static CStatus failure(EStatusCode code, std::string message) { return {code, std::move(message)}; }
};

// Text form of a code ("ok", "corrupt", ...), for log lines.
const char* statusCodeName(EStatusCode code);

// File formats by content or extension. The numbers are the ones the callers test: -1 unknown,
// 0 JPEG, 1 TIFF, 2 and above camera raw.
enum class EFileFormat : int
{
    Unknown = -1,
    Jpeg = 0,
    Tiff = 1,
    CameraRaw = 2, // any raw LibRaw identifies, except DNG
    Dng = 3,       // DNG, mosaic or linear
};

inline bool isRawFormat(EFileFormat format)
{
    return static_cast<int>(format) >= 2;
}

// Polled during long decodes; returning true stops the work with EStatusCode::Cancelled.
// Called on the decoding thread.
using CCancelCallback = std::function<bool()>;

// Caps checked before any pixel allocation, in 64-bit arithmetic. A file claiming more is refused
// with EStatusCode::TooLarge before memory is reserved for it.
struct CDecodeLimits
{
    uint64_t maxSideLength = 65535;
    uint64_t maxPixels = 300ull * 1000 * 1000;
    uint32_t maxRawMemoryMiB = 1536; // LibRaw's own allocation ceiling
};

// Process-wide limits (fuzz targets and tests lower them). Thread-safe.
CDecodeLimits decodeLimits();
void setDecodeLimits(const CDecodeLimits& limits);

// Checks a claimed size against the limits; fills a TooLarge or Corrupt status when refused.
bool checkDimensions(uint64_t width, uint64_t height, CStatus& status);

// Pixel bytes of one image. Large blocks come straight from the kernel (zero-filled, on huge pages
// where available): first-touch page faults on a 24-megapixel image otherwise cost as much as a
// third of its JPEG decode. Not copyable; shared through CPixelStorage.
class CPixelMemory final
{
public:
    // How the pages of a large block come to hold memory.
    enum class EPages
    {
        // Mapped by a thread of their own, from the top, ahead of a writer that fills the whole
        // block top down (a decoder, a whole conversion).
        MappedAhead,
        // Mapped by the first write to each page: a block of which only a part is ever written at
        // once (a source filled band by band that hands the pages of the rows it gave back to the
        // rows written next) holds only the pages written.
        MappedOnWrite,
    };
    // Null when the memory cannot be had. The bytes start as zero.
    static std::shared_ptr<CPixelMemory> allocate(size_t bytes, EPages pages = EPages::MappedAhead);
    static std::shared_ptr<CPixelMemory> fromVector(std::vector<uint8_t>&& bytes);
    // Pixels owned by the caller, who keeps them alive and unchanged while the result is in use.
    static std::shared_ptr<CPixelMemory> borrow(uint8_t* data, size_t bytes);
    ~CPixelMemory();
    CPixelMemory(const CPixelMemory&) = delete;
    CPixelMemory& operator=(const CPixelMemory&) = delete;

    uint8_t* data() { return m_data; }
    const uint8_t* data() const { return m_data; }
    size_t size() const { return m_size; }
    uint8_t at(size_t index) const { return index < m_size ? m_data[index] : 0; }

private:
    CPixelMemory() = default;
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
    void* m_mapping = nullptr; // set when the block is an anonymous mapping
    size_t m_mappingSize = 0;
    std::vector<uint8_t> m_vector;
};

using CPixelStorage = std::shared_ptr<CPixelMemory>;

// A decoded image: interleaved samples, rows top to bottom as stored in the file (orientation is
// recorded in the metadata, never applied). 16-bit samples are native-endian uint16. Stride is
// width * channels * bytes per sample, without padding. The pixels are immutable and shared, so a
// buffer can be copied freely and read by several threads at once.
struct CImageBuffer
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t channels = 0;      // 1 gray, 3 RGB, 4 RGBA
    uint32_t bitsPerSample = 0; // 8 or 16
    size_t strideBytes = 0;
    std::shared_ptr<const CPixelMemory> pixels;
    // The decoder met broken data in the file and went on past it: part of the picture is not the
    // file's (a JPEG fills what it could not read with grey or with what the broken data gave).
    bool damaged = false;

    bool isValid() const { return width > 0 && height > 0 && pixels && pixels->size() >= strideBytes * height; }
    size_t bytesPerSample() const { return bitsPerSample > 8 ? 2 : 1; }
    const uint8_t* row(uint32_t y) const { return pixels->data() + size_t(y) * strideBytes; }

    // Allocates a zeroed buffer after checking the limits; returns false with a status on refusal.
    static bool allocate(uint32_t width, uint32_t height, uint32_t channels, uint32_t bitsPerSample,
                         CPixelStorage& storage, CStatus& status);
    // Wraps filled storage as an immutable buffer.
    static CImageBuffer fromStorage(uint32_t width, uint32_t height, uint32_t channels, uint32_t bitsPerSample,
                                    CPixelStorage&& storage);
    static CImageBuffer fromStorage(uint32_t width, uint32_t height, uint32_t channels, uint32_t bitsPerSample,
                                    std::vector<uint8_t>&& storage);
};

struct CTimeZoneOffset
{
    int sign = 0; // 0 east of UTC (+), 1 west (-)
    int hours = 0;
    int minutes = 0;
};

struct CDateTime
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    std::optional<CTimeZoneOffset> offset;
};

// Data a raw decoder keeps for the renderer: white balance as shot and the camera colour matrix.
struct CRawColourData
{
    bool asShotKnown = false;                             // false: the file records no as-shot balance
    std::array<float, 4> cameraMultipliers{};             // as shot, R G B G2 (G2 may be 0)
    std::array<float, 4> daylightMultipliers{};           // the camera's daylight (pre) multipliers
    std::array<std::array<float, 3>, 4> cameraFromXyz{};  // camera RGB from CIE XYZ (D65), rows per colour
    std::array<std::array<float, 4>, 3> srgbFromCamera{}; // linear sRGB from camera RGB
    uint32_t blackLevel = 0;
    uint32_t whiteLevel = 0;
    uint32_t cfaPattern = 0; // 0 for linear (already demosaiced) data
    std::string cfaColours;  // colour letters of the pattern, "RGBG"
};

// What the metadata reader gives for one file. Every field is optional in the file; missing text is
// empty and missing numbers are unset.
struct CMetadata
{
    EFileFormat format = EFileFormat::Unknown;
    uint32_t width = 0; // RGB image size as decoded (before orientation)
    uint32_t height = 0;
    uint32_t bitsPerSample = 0;
    uint32_t orientation = 1; // EXIF orientation 1..8
    std::string make;
    std::string model;
    std::string lens;
    std::string software;
    std::optional<CDateTime> captureDate;
    std::optional<int> exposureProgram; // EXIF numbering (7 portrait, 8 landscape)
    std::optional<double> digitalZoomRatio;
    std::optional<int> whiteBalanceMode; // EXIF WhiteBalance: 0 auto, 1 manual
    std::optional<double> exposureTimeSeconds;
    std::optional<double> fNumber;
    std::optional<int> isoSpeed;
    std::optional<double> focalLengthMm;
    // The camera's own rendering as its maker note records it (Fujifilm FilmMode and Color tags).
    std::optional<int> makerFilmMode;
    std::optional<int> makerColorMode;
    std::vector<uint8_t> iccProfile;
    std::vector<uint8_t> exif; // EXIF in TIFF byte form (the "Exif\0\0" header excluded)
    std::string xmpPacket;     // from the file, replaced by the sidecar when it is read
    std::optional<CRawColourData> raw;
    // Identity of the photo: contentIdOfEncoded of the file's bytes, the same however the file is
    // read (whole or in bands); 0 when the pixels come from elsewhere.
    uint64_t contentId = 0;

    bool isRaw() const { return isRawFormat(format); }
};

} // namespace Qov::Codecs
