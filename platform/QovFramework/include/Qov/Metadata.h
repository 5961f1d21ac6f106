#pragma once

#include <Qov/ImageStatus.h>
#include <Qov/QovFrameworkExport.h>
#include <Qov/Size.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace Qov {

class Color;
class Exif;

namespace Metadata {

struct TimeZoneOffset
{
    int sign = 0; // 0 east of UTC (+), 1 west (-)
    int hours = 0;
    int minutes = 0;
    friend bool operator==(const TimeZoneOffset&, const TimeZoneOffset&) = default;
};

// A date and time as the file records it (local time of the camera). The
// default is 1970-01-01 00:00:00.000 without offset.
struct DateTime
{
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    std::optional<TimeZoneOffset> timeZoneOffset;
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

struct GPSCoordinates
{
    double latitude = 0.0;  // degrees, north positive
    double longitude = 0.0; // degrees, east positive
    friend bool operator==(const GPSCoordinates&, const GPSCoordinates&) = default;
};

struct GPSAltitude
{
    double metres = 0.0; // above sea level, negative below
    friend bool operator==(const GPSAltitude&, const GPSAltitude&) = default;
};

// EXIF ExposureProgram numbering.
enum class ExposureProgram : int
{
    NotDefined = 0,
    Manual = 1,
    Normal = 2,
    AperturePriority = 3,
    ShutterPriority = 4,
    Creative = 5,
    Action = 6,
    Portrait = 7,
    Landscape = 8,
};

enum class PickFlag : int
{
    None = 0,
    Pick = 1,
    Reject = 2
};

// A tag's value. Alternatives in this order: int, double, text, list of
// texts, GPS position, GPS altitude, set of text lists, date-time, exposure
// program, pick or reject flag.
using TagItem = std::variant<int, double, std::string, std::vector<std::string>, GPSCoordinates, GPSAltitude,
                             std::set<std::vector<std::string>>, DateTime, ExposureProgram, PickFlag>;

// Tag numbers of GetTagItem and the alternative each gives.
enum Tag : int
{
    kTagCaptureDate = 10,      // DateTime (with milliseconds and offset when recorded)
    kTagSoftware = 11,         // text
    kTagMake = 13,             // text, the camera maker
    kTagModel = 14,            // text, the camera model
    kTagExposureProgram = 18,  // ExposureProgram
    kTagLens = 19,             // text
    kTagExposureTime = 20,     // double, seconds
    kTagFNumber = 21,          // double
    kTagISO = 22,              // int
    kTagFocalLength = 23,      // double, millimetres
    kTagOrientation = 30,      // int, EXIF 1..8
    kTagDigitalZoomRatio = 65, // double
};

// A white balance: a name and the temperature in kelvin and the tint (the
// distance from the daylight locus; positive is magenta).
struct WhiteBalanceEntry
{
    std::string name;
    float temperature = 0.f;
    float tint = 0.f;
};

// The colour data of a camera raw that a renderer needs (GetRawCameraColour).
struct RawCameraColour
{
    std::array<float, 3> asShotMultipliers{1.f, 1.f, 1.f}; // camera RGB, green 1
    std::array<float, 9> cameraToXyz{};                    // camera RGB -> CIE XYZ (D65), row-major
};

// Image kinds (GetImageKind): 0 not raw; raw images are 1, or 3 when a lens
// calibration module exists for the camera and lens, so optical corrections
// are allowed. 2 (the maker's own camera kind) is never given.
enum ImageKind : int
{
    kImageKindNotRaw = 0,
    kImageKindRaw = 1,
    kImageKindOwnCamera = 2,
    kImageKindRawCalibrated = 3,
};

// An image's metadata: size, camera, dates, white balance, EXIF and ICC.
// Immutable once made and shared through std::shared_ptr<const Metadata>, so
// several threads may read it.
class QOVFRAMEWORK_EXPORT Metadata
{
public:
    class Private;
    explicit Metadata(std::unique_ptr<Private> d);
    ~Metadata();
    Metadata(const Metadata&) = delete;
    Metadata& operator=(const Metadata&) = delete;

    // Metadata with nothing in it: size 0x0, every tag missing.
    static std::shared_ptr<const Metadata> CreateEmptyMetadata();
    // Metadata read from an Exif (its bytes and ICC profile); null when the
    // Exif is empty.
    static std::shared_ptr<const Metadata> CreateMetadata_Legacy(const Exif& exif);
    static std::shared_ptr<const Metadata> CreateMetadata_Legacy(const std::shared_ptr<const Exif>& exif);
    // Reads a file's metadata without decoding pixels; null with a status on
    // failure.
    static std::shared_ptr<const Metadata> LoadMetadata(const std::string& utf8Path, ImageStatus& status);

    // Size of the decoded RGB image, before orientation.
    Size GetRGBImageSize() const;
    int GetExifOrientation() const; // 1..8
    int GetBitsPerSample() const;   // 8 or 16 (0 when unknown)
    int GetFileFormat() const;      // Qov::FileFormat code

    // Camera features of the maker's own bodies: false for every file here.
    bool IsPocketa() const;
    bool IsBodyCalibrated() const;
    bool IsNightMode() const;
    int GetImageKind() const;
    bool IsRaw() const;

    // The tag's value, empty when the file does not record it.
    std::optional<TagItem> GetTagItem(int tag) const;

    // Raw files with a camera matrix: the as-shot balance ("AsShot"), the
    // balance that makes a colour neutral, and the presets (Daylight,
    // Cloudy, Shade, Tungsten, Fluorescent, Flash). Other images: no as-shot
    // entry and no presets; the custom balance is computed in linear sRGB.
    std::optional<WhiteBalanceEntry> GetWhiteBalanceAsShot() const;
    // Raw files: the white the picture as decoded stands for ("AsShot"): the
    // as-shot balance, or, for a file that records none, the reference white
    // the white-balance operation takes for it then. Other images: empty.
    std::optional<WhiteBalanceEntry> GetWhiteBalanceAsDecoded() const;
    // color: a colour as GetColorAtPoint gives it (in its colour space).
    std::optional<WhiteBalanceEntry> GetWhiteBalanceCustom(const Color& color) const;
    std::vector<WhiteBalanceEntry> GetWhiteBalancePresetsForCurrentImage() const;
    // Raw files with as-shot data and an invertible camera matrix: the as-shot
    // multipliers and the camera matrix. Empty for other images.
    std::optional<RawCameraColour> GetRawCameraColour() const;
    // The photo's identity, a hash of its file (the same for every load of the file, and for a
    // decode of the file in bands); 0 for metadata that did not come from a file.
    uint64_t GetContentId() const;

    // A new copy of the EXIF data with the ICC profile; null when the image
    // has neither.
    std::shared_ptr<Exif> GetExifRepresentation() const;

    const Private& GetPrivate() const { return *m_d; }

private:
    std::unique_ptr<Private> m_d;
};

// The same calls as free functions.
QOVFRAMEWORK_EXPORT std::shared_ptr<const Metadata> LoadMetadata(const std::string& utf8Path, ImageStatus& status);
QOVFRAMEWORK_EXPORT std::optional<TagItem> GetTagItem(const Metadata& metadata, int tag);

// The engine orientation name ("None", "90CW", ...) that shows the image
// upright, from its EXIF orientation: EXIF 5 (stored transposed) gives
// "90CWAndHorizontalFlip" and EXIF 7 (stored transversed) gives
// "270CWAndHorizontalFlip"; see Qov::OutputOrientation. Empty without
// metadata.
QOVFRAMEWORK_EXPORT std::optional<std::string> GetOutputOrientation(const Metadata& metadata);
QOVFRAMEWORK_EXPORT std::optional<std::string> GetOutputOrientation(const std::shared_ptr<const Metadata>& metadata);
QOVFRAMEWORK_EXPORT std::optional<std::string> GetOutputOrientation(const Metadata* metadata);

// A tag value as a log text: numbers, texts, "2021-03-04 05:06:07.890 -05:30",
// lists in braces.
QOVFRAMEWORK_EXPORT std::ostream& operator<<(std::ostream& stream, const TagItem& item);
QOVFRAMEWORK_EXPORT std::ostream& operator<<(std::ostream& stream, ExposureProgram program);

} // namespace Metadata
} // namespace Qov
