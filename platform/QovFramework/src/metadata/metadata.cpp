/*
 * Wraps the codec library's metadata in an immutable object shared by pointer, and answers
 * questions about size, tags, white balance and camera colour from it. The objects come from a
 * file, from an Exif or empty, the first two through makeMetadata, which also starts loading the
 * lens database for RAW images. Apart from the image kind, which is looked up on first request and
 * then kept, answers are worked out from the stored codec data on each call. Missing data shows up
 * as nullopt, nullptr or an empty list. The end of the code prints tag values to streams.
 */
#include "image/imagePrivate.h"

#include <Qov/Color.h>
#include <Qov/ImageLoading.h>
#include <Qov/OutputOrientation.h>

#include <QovCodecs/codecs.h>
#include <QovCodecs/lensCalibration.h>
#include <QovCodecs/whiteBalance.h>

#include <QovColour/matrix3.h>
#include <QovColour/whiteBalance.h>

#include <cmath>
#include <iomanip>

namespace Qov {
namespace Internal {

// An image that is not RAW returns before the lens database is touched. For RAW, the kind depends
// on whether the database finds an entry for this camera, lens, focal length and aperture.
int imageKindOf(const Codecs::CMetadata& metadata)
{
    if (!metadata.isRaw())
        return Metadata::kImageKindNotRaw;
    Codecs::CLensQuery query;
    query.cameraMaker = metadata.make;
    query.cameraModel = metadata.model;
    query.lens = metadata.lens;
    // A missing focal length or aperture enters the query as 0.
    query.focalMm = metadata.focalLengthMm.value_or(0.0);
    query.aperture = metadata.fNumber.value_or(0.0);
    return Codecs::CLensDatabase::instance().find(query) ? Metadata::kImageKindRawCalibrated : Metadata::kImageKindRaw;
}

// The lens database is needed for RAW images only, when GetImageKind asks it, so loading starts
// early here. isRaw must be read before metadata is moved away.
std::shared_ptr<const Metadata::Metadata> makeMetadata(Codecs::CMetadata metadata)
{
    auto d = std::make_unique<Metadata::Metadata::Private>();
    if (metadata.isRaw())
        Codecs::CLensDatabase::loadInBackground();
    d->codec = std::move(metadata);
    return std::make_shared<const Metadata::Metadata>(std::move(d));
}

void setStatus(ImageStatus& status, const Codecs::CStatus& codecStatus)
{
    // The cast carries the number over unchanged, so the two status enums must keep the same
    // values in the same order.
    status.Set(static_cast<ImageStatusCode>(codecStatus.code), codecStatus.message);
}

} // namespace Internal

namespace Metadata {

namespace {

WhiteBalanceEntry entryOf(const Codecs::CWhiteBalanceEntry& entry)
{
    return {entry.name, entry.temperatureK, entry.tint};
}

// The colour's components in linear working RGB.
std::optional<std::array<float, 3>> linearComponents(const Color& color)
{
    // Components without a colour space are taken to be linear working RGB already and are
    // returned as they are.
    std::array<float, 3> rgb{color.GetComponent(0), color.GetComponent(1), color.GetComponent(2)};
    const ColorSpace* space = color.GetColorSpace<ColorSpace>();
    if (!space || space->IsLinearWorking())
        return rgb;
    // Created on the first conversion and kept for the rest of the run, so it is deliberately not
    // released.
    static const ColorSpace* linear = ColorSpace::CreateLinearWorking();
    std::array<float, 3> out{};
    if (!space->ConvertRGB(rgb.data(), out.data(), 1, *linear))
        return std::nullopt;
    return out;
}

} // namespace

// A null argument is replaced by empty data, so the methods can use m_d without checking it.
Metadata::Metadata(std::unique_ptr<Private> d)
    : m_d(std::move(d))
{
    if (!m_d)
        m_d = std::make_unique<Private>();
}

Metadata::~Metadata() = default;

std::shared_ptr<const Metadata> Metadata::CreateEmptyMetadata()
{
    return std::make_shared<const Metadata>(std::make_unique<Private>());
}

// Builds metadata from an Exif alone. The parsed fields are copied and then completed from what
// the Exif keeps beside them: the profile and the file's own size and bit depth. An empty Exif
// gives nullptr.
std::shared_ptr<const Metadata> Metadata::CreateMetadata_Legacy(const Exif& exif)
{
    if (exif.IsEmpty())
        return nullptr;
    const Exif::Private& d = exif.GetPrivate();
    Codecs::CMetadata codec = d.parsed;
    codec.iccProfile = exif.GetICCProfileBytes();
    // If either side is missing, both are replaced, so width and height come from one source. A
    // parsed 6000 by 0 with a file size of 5000 by 4000 becomes 5000 by 4000, not 6000 by 4000.
    if (codec.width == 0 || codec.height == 0) {
        codec.width = d.fileWidth;
        codec.height = d.fileHeight;
    }
    if (codec.bitsPerSample == 0)
        codec.bitsPerSample = d.fileBitsPerSample;
    return Internal::makeMetadata(std::move(codec));
}

std::shared_ptr<const Metadata> Metadata::CreateMetadata_Legacy(const std::shared_ptr<const Exif>& exif)
{
    return exif ? CreateMetadata_Legacy(*exif) : nullptr;
}

// status is filled on success as well as on failure; nullptr is returned exactly when the codec
// reports an error.
std::shared_ptr<const Metadata> Metadata::LoadMetadata(const std::string& utf8Path, ImageStatus& status)
{
    status.Reset();
    Codecs::CMetadata codec;
    const Codecs::CStatus codecStatus = Codecs::loadInfo(utf8Path, {}, codec);
    Internal::setStatus(status, codecStatus);
    if (!codecStatus.ok())
        return nullptr;
    return Internal::makeMetadata(std::move(codec));
}

Size Metadata::GetRGBImageSize() const
{
    return Size(int(m_d->codec.width), int(m_d->codec.height));
}

int Metadata::GetExifOrientation() const
{
    const uint32_t orientation = m_d->codec.orientation;
    // Anything outside 1 to 8, zero included, is treated as 1, the EXIF value for an upright
    // image, so callers always get a valid orientation.
    return orientation >= 1 && orientation <= 8 ? int(orientation) : 1;
}

int Metadata::GetBitsPerSample() const
{
    return int(m_d->codec.bitsPerSample);
}

int Metadata::GetFileFormat() const
{
    return static_cast<int>(m_d->codec.format);
}

bool Metadata::IsPocketa() const
{
    return false;
}

bool Metadata::IsBodyCalibrated() const
{
    return false;
}

bool Metadata::IsNightMode() const
{
    return false;
}

int Metadata::GetImageKind() const
{
    // Puts off the lens lookup until someone asks and runs it once, even when several threads
    // share the object. Writing from a const method compiles because constness does not pass
    // through the pointer m_d.
    std::call_once(m_d->imageKindOnce, [this] { m_d->imageKind = Internal::imageKindOf(m_d->codec); });
    return m_d->imageKind;
}

bool Metadata::IsRaw() const
{
    return m_d->codec.isRaw();
}

std::optional<TagItem> Metadata::GetTagItem(int tag) const
{
    const Codecs::CMetadata& codec = m_d->codec;
    // An empty string means the tag is absent, so it becomes nullopt and not an item with empty
    // text.
    auto text = [](const std::string& value) -> std::optional<TagItem> {
        if (value.empty())
            return std::nullopt;
        return TagItem(value);
    };
    switch (tag) {
    case kTagCaptureDate: {
        if (!codec.captureDate)
            return std::nullopt;
        const Codecs::CDateTime& date = *codec.captureDate;
        // The time zone starts out unset and is filled only when the file records an offset, so a
        // missing zone stays distinct from a zero offset.
        DateTime result{date.year,   date.month,  date.day,         date.hour,
                        date.minute, date.second, date.millisecond, std::nullopt};
        if (date.offset)
            result.timeZoneOffset = TimeZoneOffset{date.offset->sign, date.offset->hours, date.offset->minutes};
        return TagItem(result);
    }
    case kTagSoftware:
        return text(codec.software);
    case kTagMake:
        return text(codec.make);
    case kTagModel:
        return text(codec.model);
    case kTagLens:
        return text(codec.lens);
    case kTagExposureProgram:
        if (!codec.exposureProgram)
            return std::nullopt;
        return TagItem(static_cast<ExposureProgram>(*codec.exposureProgram));
    case kTagExposureTime:
        return codec.exposureTimeSeconds ? std::optional<TagItem>(*codec.exposureTimeSeconds) : std::nullopt;
    case kTagFNumber:
        return codec.fNumber ? std::optional<TagItem>(*codec.fNumber) : std::nullopt;
    case kTagISO:
        return codec.isoSpeed ? std::optional<TagItem>(*codec.isoSpeed) : std::nullopt;
    case kTagFocalLength:
        return codec.focalLengthMm ? std::optional<TagItem>(*codec.focalLengthMm) : std::nullopt;
    case kTagOrientation:
        // GetExifOrientation falls back to 1, which would look like a recorded value. With no
        // known format and no EXIF bytes there is nothing behind it, so the tag is reported as
        // absent.
        return m_d->codec.format == Codecs::EFileFormat::Unknown && codec.exif.empty()
                   ? std::nullopt
                   : std::optional<TagItem>(GetExifOrientation());
    case kTagDigitalZoomRatio:
        return codec.digitalZoomRatio ? std::optional<TagItem>(*codec.digitalZoomRatio) : std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<WhiteBalanceEntry> Metadata::GetWhiteBalanceAsShot() const
{
    if (!m_d->codec.raw)
        return std::nullopt;
    const auto entry = Codecs::whiteBalanceAsShot(*m_d->codec.raw);
    return entry ? std::optional<WhiteBalanceEntry>(entryOf(*entry)) : std::nullopt;
}

// Differs from GetWhiteBalanceAsShot only when a RAW file has no usable as-shot balance: this one
// then answers with the reference temperature and a tint of 0. Both return nullopt for images that
// are not RAW.
std::optional<WhiteBalanceEntry> Metadata::GetWhiteBalanceAsDecoded() const
{
    if (!m_d->codec.raw)
        return std::nullopt;
    if (std::optional<WhiteBalanceEntry> asShot = GetWhiteBalanceAsShot())
        return asShot;
    return WhiteBalanceEntry{"AsShot", float(Colour::kRgbReferenceTemperatureK), 0.f};
}

// Finds the balance under which the picked colour would be neutral. The colour is first brought to
// linear working RGB, and if that conversion fails there is no result.
std::optional<WhiteBalanceEntry> Metadata::GetWhiteBalanceCustom(const Color& color) const
{
    const auto linear = linearComponents(color);
    if (!linear)
        return std::nullopt;
    const auto& raw = m_d->codec.raw;
    // The camera route needs the matrix as well as the as-shot multipliers. If either is missing,
    // or the image is not RAW, the colour is handled as sRGB further down.
    if (raw && Codecs::hasUsableCameraMatrix(*raw) && raw->asShotKnown) {
        // The picture as decoded is the camera's values under the as-shot multipliers: the balance
        // that makes the picked colour neutral under the same rendering the white-balance operation
        // applies.
        const auto entry = Codecs::whiteBalanceForRenderedNeutral(*raw, *linear);
        return entry ? std::optional<WhiteBalanceEntry>(entryOf(*entry)) : std::nullopt;
    }
    const auto entry = Codecs::whiteBalanceForSrgbNeutral(*linear);
    return entry ? std::optional<WhiteBalanceEntry>(entryOf(*entry)) : std::nullopt;
}

std::vector<WhiteBalanceEntry> Metadata::GetWhiteBalancePresetsForCurrentImage() const
{
    std::vector<WhiteBalanceEntry> presets;
    if (m_d->codec.raw) {
        for (const Codecs::CWhiteBalanceEntry& entry : Codecs::whiteBalancePresets(*m_d->codec.raw))
            presets.push_back(entryOf(entry));
    }
    return presets;
}

uint64_t Metadata::GetContentId() const
{
    return m_d->codec.contentId;
}

// Gives the as-shot multipliers relative to green and the matrix from camera values to XYZ, or
// nullopt when either cannot be worked out.
std::optional<RawCameraColour> Metadata::GetRawCameraColour() const
{
    const auto& raw = m_d->codec.raw;
    // Green is the divisor below, so it must be above zero. Written as a negated comparison, the
    // test also refuses NaN.
    if (!raw || !raw->asShotKnown || !(raw->cameraMultipliers[1] > 0.f))
        return std::nullopt;
    Colour::CMatrix3 fromXyz{};
    // Flattens the matrix row by row, so row 1, column 2 lands at index 5. The loop that fills
    // cameraToXyz uses the same order.
    for (size_t row = 0; row < 3; ++row)
        for (size_t column = 0; column < 3; ++column)
            fromXyz[row * 3 + column] = raw->cameraFromXyz[row][column];
    // The file data maps XYZ to camera values and the result needs the opposite direction. A
    // matrix without an inverse ends the call with nullopt.
    const auto toXyz = Colour::inverse(fromXyz);
    if (!toXyz)
        return std::nullopt;
    RawCameraColour colour;
    // Scales so that green becomes exactly 1: multipliers 512, 256, 384 turn into 2, 1, 1.5.
    for (size_t c = 0; c < 3; ++c)
        colour.asShotMultipliers[c] = raw->cameraMultipliers[c] / raw->cameraMultipliers[1];
    for (size_t row = 0; row < 3; ++row)
        for (size_t column = 0; column < 3; ++column)
            colour.cameraToXyz[row * 3 + column] = float((*toXyz)[row * 3 + column]);
    return colour;
}

std::shared_ptr<Exif> Metadata::GetExifRepresentation() const
{
    if (m_d->codec.exif.empty() && m_d->codec.iccProfile.empty())
        return nullptr;
    // The constructor parses the bytes and drops them if they are unreadable. With a profile the
    // result is still not empty and is returned; without one the caller gets nullptr.
    auto exif = std::make_shared<Exif>(m_d->codec.exif, m_d->codec.iccProfile);
    if (exif->IsEmpty())
        return nullptr;
    Exif::Private& d = exif->GetPrivate();
    // These are the fallbacks Exif::GetValue uses when the EXIF block lacks a size or bit depth.
    // They are set after construction because the constructor takes only the bytes and the
    // profile.
    d.fileBitsPerSample = m_d->codec.bitsPerSample;
    d.fileWidth = m_d->codec.width;
    d.fileHeight = m_d->codec.height;
    return exif;
}

std::shared_ptr<const Metadata> LoadMetadata(const std::string& utf8Path, ImageStatus& status)
{
    return Metadata::LoadMetadata(utf8Path, status);
}

std::optional<TagItem> GetTagItem(const Metadata& metadata, int tag)
{
    return metadata.GetTagItem(tag);
}

// Always has a value, since GetExifOrientation stays within 1 to 8; only the pointer overloads
// below return nullopt, for a null pointer.
std::optional<std::string> GetOutputOrientation(const Metadata& metadata)
{
    return std::string(OutputOrientation::FromExifOrientation(metadata.GetExifOrientation()).Name());
}

std::optional<std::string> GetOutputOrientation(const std::shared_ptr<const Metadata>& metadata)
{
    return metadata ? GetOutputOrientation(*metadata) : std::nullopt;
}

std::optional<std::string> GetOutputOrientation(const Metadata* metadata)
{
    return metadata ? GetOutputOrientation(*metadata) : std::nullopt;
}

std::ostream& operator<<(std::ostream& stream, ExposureProgram program)
{
    return stream << static_cast<int>(program);
}

namespace {

// Visitor for TagItem with overloads for the types it can hold. std::visit compiles only if each
// alternative finds a match, so a new type in TagItem may need an overload here.
struct TagPrinter
{
    // Held by reference, so a printer must not outlive the stream it was made for.
    std::ostream& stream;
    void operator()(int value) const { stream << value; }
    void operator()(double value) const { stream << value; }
    void operator()(const std::string& value) const { stream << value; }
    void operator()(const std::vector<std::string>& values) const
    {
        stream << '{';
        for (size_t i = 0; i < values.size(); ++i)
            stream << (i ? ", " : "") << values[i];
        stream << '}';
    }
    void operator()(const GPSCoordinates& value) const { stream << value.latitude << ", " << value.longitude; }
    void operator()(const GPSAltitude& value) const { stream << value.metres << " m"; }
    // Prints a set of lists as nested braces, such as {{a, b}, {c}}, with the std::set deciding
    // the order. The inner lists go through the vector overload.
    void operator()(const std::set<std::vector<std::string>>& sets) const
    {
        stream << '{';
        bool first = true;
        for (const auto& values : sets) {
            stream << (first ? "" : ", ");
            (*this)(values);
            first = false;
        }
        stream << '}';
    }
    void operator()(const DateTime& value) const
    {
        // The fill character stays set on a stream, so the old one is kept and put back at the
        // end. The width applies to the next item only and is repeated for each number: month 3
        // prints as 03, millisecond 7 as 007.
        const char fill = stream.fill('0');
        stream << std::setw(4) << value.year << '-' << std::setw(2) << value.month << '-' << std::setw(2) << value.day
               << ' ' << std::setw(2) << value.hour << ':' << std::setw(2) << value.minute << ':' << std::setw(2)
               << value.second << '.' << std::setw(3) << value.millisecond;
        if (value.timeZoneOffset) {
            // A sign of 1 means a negative offset and any other value a positive one: sign 1 with
            // 5 hours and 30 minutes prints -05:30.
            stream << ' ' << (value.timeZoneOffset->sign == 1 ? '-' : '+') << std::setw(2)
                   << value.timeZoneOffset->hours << ':' << std::setw(2) << value.timeZoneOffset->minutes;
        }
        stream.fill(fill);
    }
    void operator()(ExposureProgram value) const { stream << value; }
    void operator()(PickFlag value) const { stream << static_cast<int>(value); }
};

} // namespace

std::ostream& operator<<(std::ostream& stream, const TagItem& item)
{
    std::visit(TagPrinter{stream}, item);
    return stream;
}

} // namespace Metadata
} // namespace Qov
