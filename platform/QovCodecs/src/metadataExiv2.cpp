// EXIF, XMP and ICC metadata through exiv2: reading into CMetadata, XMP sidecars, embedded previews
// and writing EXIF into a saved file. exiv2 reports failures by throwing; every call is wrapped so
// a bad file gives a status, never an exception.

#include <QovCodecs/codecs.h>

#include "codecInternal.h"
#include "fileReplacement.h"

#include <cstdlib>
#include <exiv2/exiv2.hpp>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

namespace Qov::Codecs {

namespace {

// Called by the functions below before they use exiv2. Setting up the XMP parser is not
// thread-safe, so call_once makes concurrent first callers wait until one of them has done it.
// Muting the log keeps exiv2 from printing its warnings to stderr.
void initializeExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
}

// Tags of IFD0 worth carrying into a saved file. The rest of IFD0 describes the source file's own
// layout (strips, tiles, compression, sub-images) and would be wrong in the new one.
const std::set<std::string>& keptImageTags()
{
    static const std::set<std::string> tags = {
        "Make",        "Model",       "DateTime",    "Artist",        "Copyright", "ImageDescription",
        "Orientation", "XResolution", "YResolution", "ResolutionUnit"};
    return tags;
}

// IFD0 goes by a list of what to keep and the Exif IFD by a list of what to leave out; GPS and
// interoperability tags pass whole. Any other group, such as the thumbnail's or a maker note's
// decoded tags, is refused. Software is not on the IFD0 list, so the source's value is not carried
// over.
bool isTransferableTag(const Exiv2::Exifdatum& datum)
{
    const std::string group = datum.groupName();
    if (group == "Image") {
        return keptImageTags().count(datum.tagName()) > 0;
    }
    if (group == "Photo") {
        // Maker notes hold offsets into the source file; the pixel size is set by the writer.
        const std::string tag = datum.tagName();
        return tag != "MakerNote" && tag != "PixelXDimension" && tag != "PixelYDimension";
    }
    return group == "GPSInfo" || group == "Iop";
}

// Gives nullopt when the tag is absent or has no components. A tag made up only of spaces or NULs
// gives an empty string instead, which is why the lens lookup below also tests for empty.
std::optional<std::string> textOf(const Exiv2::ExifData& exif, const char* key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end() || it->count() == 0) {
        return std::nullopt;
    }
    std::string text = it->toString();
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) {
        text.pop_back();
    }
    return text;
}

// Reads the first component as a fraction: 28/10 gives 2.8 and 1/250 gives 0.004. A zero
// denominator, as in the 0/0 that some files write for an unknown value, counts as missing and not
// as infinity or NaN.
std::optional<double> numberOf(const Exiv2::ExifData& exif, const char* key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end() || it->count() == 0) {
        return std::nullopt;
    }
    const Exiv2::Rational r = it->toRational(0);
    if (r.second == 0) {
        return std::nullopt;
    }
    return double(r.first) / double(r.second);
}

// Takes the first component only, so a tag with several values, as the ISO speed may have, gives
// its first. The count test comes before it because an empty value has no component 0 to read.
std::optional<int> integerOf(const Exiv2::ExifData& exif, const char* key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end() || it->count() == 0) {
        return std::nullopt;
    }
    return int(it->toLong(0));
}

// Clears ok on a failure but never sets it, so a caller can run several fields through one flag
// and test it once at the end. Running past the end of the text is a failure too. The callers ask
// for two or four digits, which cannot overflow an int.
int digits(const std::string& text, size_t pos, size_t count, bool& ok)
{
    int value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9') {
            ok = false;
            return 0;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// "+02:00", "-05:30" or "Z".
std::optional<CTimeZoneOffset> parseOffset(const std::string& text)
{
    if (text == "Z") {
        return CTimeZoneOffset{0, 0, 0};
    }
    // The length test comes first and covers index 5, the last one used. Characters after the
    // sixth are ignored.
    if (text.size() < 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':') {
        return std::nullopt;
    }
    bool ok = true;
    // The first member is 1 for a negative offset, and hours and minutes stay positive: "-05:30"
    // gives {1, 5, 30}. The digits are checked only afterwards, through ok.
    CTimeZoneOffset offset{text[0] == '-' ? 1 : 0, digits(text, 1, 2, ok), digits(text, 4, 2, ok)};
    // No time zone is further than 14 hours from UTC.
    if (!ok || offset.hours > 14 || offset.minutes > 59) {
        return std::nullopt;
    }
    return offset;
}

// First three digits of a sub-second text ("5" is 500 ms, "123456" is 123 ms).
int parseMilliseconds(const std::string& text)
{
    // The scale runs 100, 10, 1 and then 0, which ends the loop after three digits. "05" gives 0 *
    // 100 + 5 * 10 = 50, and "123456" stops at 123. An empty text, or one that starts with
    // something other than a digit, gives 0.
    int ms = 0;
    int scale = 100;
    for (char c : text) {
        if (c < '0' || c > '9' || scale == 0) {
            break;
        }
        ms += (c - '0') * scale;
        scale /= 10;
    }
    return ms;
}

// EXIF "YYYY:MM:DD HH:MM:SS" or XMP "YYYY-MM-DDTHH:MM:SS[.fff][+hh:mm]".
std::optional<CDateTime> parseDateTime(const std::string& text)
{
    // Both forms have their digits at the same places, and the separators are not looked at, so
    // one set of positions reads either. Shorter texts, such as an XMP date without a time, are
    // refused.
    if (text.size() < 19) {
        return std::nullopt;
    }
    bool ok = true;
    CDateTime date;
    date.year = digits(text, 0, 4, ok);
    date.month = digits(text, 5, 2, ok);
    date.day = digits(text, 8, 2, ok);
    date.hour = digits(text, 11, 2, ok);
    date.minute = digits(text, 14, 2, ok);
    date.second = digits(text, 17, 2, ok);
    // Cameras with an unset clock write zeros, which the year and month tests turn into no date. A
    // second of 60 is allowed for leap seconds.
    if (!ok || date.year == 0 || date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31 || date.hour > 23
        || date.minute > 59 || date.second > 60) {
        return std::nullopt;
    }
    // For "2024-05-01T10:20:30.25+02:00" position 19 is the point, the first non-digit after it is
    // at 22, and the two digits between give 250 ms. The rest, "+02:00", is the offset. An offset
    // that cannot be parsed is left unset, and the date itself still stands.
    size_t pos = 19;
    if (pos < text.size() && text[pos] == '.') {
        const size_t end = text.find_first_not_of("0123456789", pos + 1);
        date.millisecond = parseMilliseconds(text.substr(pos + 1, end == std::string::npos ? end : end - pos - 1));
        pos = end == std::string::npos ? text.size() : end;
    }
    if (pos < text.size()) {
        date.offset = parseOffset(text.substr(pos));
    }
    return date;
}

// The camera's own rendering from the Fujifilm maker note.
void readMakerRendering(const Exiv2::ExifData& exif, CMetadata& metadata)
{
    // Both fields are assigned in any case, so a file without these tags clears what they held
    // before.
    metadata.makerFilmMode = integerOf(exif, "Exif.Fujifilm.FilmMode");
    metadata.makerColorMode = integerOf(exif, "Exif.Fujifilm.Color");
}

// The fields fall into two groups. Text fields and the orientation are written only when a tag
// gives a value, so earlier contents survive a missing tag. The numeric ones at the end are
// assigned unconditionally, so a missing tag resets them to nullopt.
void readExifFields(const Exiv2::ExifData& exif, CMetadata& metadata)
{
    if (auto make = textOf(exif, "Exif.Image.Make")) {
        metadata.make = *make;
    }
    if (auto model = textOf(exif, "Exif.Image.Model")) {
        metadata.model = *model;
    }
    if (auto software = textOf(exif, "Exif.Image.Software")) {
        metadata.software = *software;
    }
    if (auto lens = textOf(exif, "Exif.Photo.LensModel"); lens && !lens->empty()) {
        metadata.lens = *lens;
    } else {
        // Without a lens model in the standard tag, exiv2 looks for the tag that holds the lens,
        // often a numeric id in the maker note, and its print function turns that into a name.
        const auto it = Exiv2::lensName(exif);
        if (it != exif.end()) {
            std::ostringstream text;
            {
                // exiv2 prints a lens id after reading the user's exiv2 configuration through
                // getpwuid(), which is not thread-safe.
                static std::mutex printMutex;
                std::lock_guard<std::mutex> lock(printMutex);
                it->write(text, &exif);
            }
            // exiv2 prints an unresolved lens id as "(1234)" and a missing one as "n/a".
            const std::string name = text.str();
            if (!name.empty() && name[0] != '(' && name != "n/a" && name != "Unknown") {
                metadata.lens = name;
            }
        }
    }
    // EXIF defines orientations 1 to 8; any other number leaves the field as it was.
    if (auto orientation = integerOf(exif, "Exif.Image.Orientation");
        orientation && *orientation >= 1 && *orientation <= 8) {
        metadata.orientation = uint32_t(*orientation);
    }
    // The date and its two companion tags must come from the same set: the sub-seconds and offset
    // of DateTimeOriginal do not belong to DateTime. So all three keys are switched together when
    // the original date is missing.
    std::optional<std::string> date = textOf(exif, "Exif.Photo.DateTimeOriginal");
    const char* subSecondKey = "Exif.Photo.SubSecTimeOriginal";
    const char* offsetKey = "Exif.Photo.OffsetTimeOriginal";
    if (!date) {
        date = textOf(exif, "Exif.Image.DateTime");
        subSecondKey = "Exif.Photo.SubSecTime";
        offsetKey = "Exif.Photo.OffsetTime";
    }
    if (date) {
        metadata.captureDate = parseDateTime(*date);
        if (metadata.captureDate) {
            // The EXIF date text has neither fraction nor zone; both have tags of their own. They
            // are read only once the date has parsed, because captureDate must hold a value to
            // take them.
            if (auto sub = textOf(exif, subSecondKey)) {
                metadata.captureDate->millisecond = parseMilliseconds(*sub);
            }
            if (auto offset = textOf(exif, offsetKey)) {
                metadata.captureDate->offset = parseOffset(*offset);
            }
        }
    }
    metadata.exposureProgram = integerOf(exif, "Exif.Photo.ExposureProgram");
    metadata.digitalZoomRatio = numberOf(exif, "Exif.Photo.DigitalZoomRatio");
    metadata.whiteBalanceMode = integerOf(exif, "Exif.Photo.WhiteBalance");
    metadata.exposureTimeSeconds = numberOf(exif, "Exif.Photo.ExposureTime");
    metadata.fNumber = numberOf(exif, "Exif.Photo.FNumber");
    metadata.isoSpeed = integerOf(exif, "Exif.Photo.ISOSpeedRatings");
    metadata.focalLengthMm = numberOf(exif, "Exif.Photo.FocalLength");
    readMakerRendering(exif, metadata);
}

// Overlays metadata: a property the packet lacks leaves its field as it was. Where two properties
// can give the same field, the list order sets which one wins.
void readXmpFields(const Exiv2::XmpData& xmp, CMetadata& metadata)
{
    auto text = [&xmp](const char* key) -> std::optional<std::string> {
        const auto it = xmp.findKey(Exiv2::XmpKey(key));
        if (it == xmp.end()) {
            return std::nullopt;
        }
        return it->toString();
    };
    for (const char* key : {"Xmp.exif.DateTimeOriginal", "Xmp.photoshop.DateCreated"}) {
        if (auto date = text(key)) {
            // A date that does not parse does not end the search, so an unusable DateTimeOriginal
            // still lets DateCreated be tried.
            if (auto parsed = parseDateTime(*date)) {
                metadata.captureDate = parsed;
                break;
            }
        }
    }
    if (auto orientation = text("Xmp.tiff.Orientation")) {
        // atoi gives 0 for text that is not a number, which the range test below then refuses.
        const int value = std::atoi(orientation->c_str());
        if (value >= 1 && value <= 8) {
            metadata.orientation = uint32_t(value);
        }
    }
    if (auto make = text("Xmp.tiff.Make")) {
        metadata.make = *make;
    }
    if (auto model = text("Xmp.tiff.Model")) {
        metadata.model = *model;
    }
    for (const char* key : {"Xmp.exifEX.LensModel", "Xmp.aux.Lens"}) {
        if (auto lens = text(key)) {
            metadata.lens = *lens;
            break;
        }
    }
}

// The result has the form "metadata cannot be read: ..." with exiv2's own message after the colon.
CStatus exiv2Failure(const char* what, const std::exception& error)
{
    return CStatus::failure(EStatusCode::Corrupt, std::string(what) + ": " + error.what());
}

} // namespace

namespace {

// The metadata fields of an image exiv2 opened (throws what exiv2 throws).
void readOpenedMetadata(Exiv2::Image& image, CMetadata& metadata)
{
    // Has to come first: opening an image only recognises its format, and the EXIF, XMP and ICC
    // parts are empty until this call.
    image.readMetadata();
    const Exiv2::ExifData& exif = image.exifData();
    readExifFields(exif, metadata);
    if (!image.xmpPacket().empty()) {
        metadata.xmpPacket = image.xmpPacket();
    }
    if (image.iccProfileDefined()) {
        // The buffer belongs to the image and goes away with it, so the profile's bytes are copied
        // out.
        const Exiv2::DataBuf* icc = image.iccProfile();
        metadata.iccProfile.assign(icc->pData_, icc->pData_ + icc->size_);
    }
    // Rebuilds a clean-cut EXIF block from the transferable tags alone and encodes it little
    // endian, whatever order the source used. If no tag passes the filter, metadata.exif is left
    // alone.
    Exiv2::ExifData transferable;
    for (const auto& datum : exif) {
        if (isTransferableTag(datum)) {
            transferable.add(datum);
        }
    }
    if (!transferable.empty()) {
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, transferable);
        metadata.exif.assign(blob.begin(), blob.end());
    }
}

// `open` gives the exiv2 image (null when the format is not recognised).
template <typename TOpen>
CStatus readMetadataWith(TOpen open, CMetadata& metadata)
{
    // The image is opened through a callable so that opening happens inside the try block as well:
    // what exiv2 throws while recognising the format becomes a status like any later failure.
    // Fields filled before a failure stay filled.
    initializeExiv2();
    try {
        auto image = open();
        if (!image.get()) {
            return CStatus::failure(EStatusCode::UnknownFormat, "metadata format not recognised");
        }
        readOpenedMetadata(*image, metadata);
    } catch (const std::exception& error) {
        return exiv2Failure("metadata cannot be read", error);
    }
    return CStatus::success();
}

} // namespace

CStatus readMetadata(const uint8_t* data, size_t size, CMetadata& metadata)
{
    // exiv2 takes the size as a long, which has 32 bits on some platforms; the limit keeps the
    // cast below from changing the value.
    if (!data || size == 0 || size > size_t(INT32_MAX)) {
        return CStatus::failure(EStatusCode::InvalidArgument, "no data for the metadata reader");
    }
    return readMetadataWith([&] { return Exiv2::ImageFactory::open(data, long(size)); }, metadata);
}

CStatus Internal::readMetadataOfFile(const std::string& path, CMetadata& metadata)
{
    return readMetadataWith([&] { return Exiv2::ImageFactory::open(path); }, metadata);
}

// Fills only the two maker fields and leaves the rest of metadata untouched, for a caller that has
// the other values from elsewhere. The full metadata block is still parsed, since the maker note
// lies inside the EXIF.
CStatus readMakerRenderingOfFile(const std::string& path, CMetadata& metadata)
{
    initializeExiv2();
    try {
        auto image = Exiv2::ImageFactory::open(path);
        if (!image.get()) {
            return CStatus::failure(EStatusCode::UnknownFormat, "metadata format not recognised");
        }
        image->readMetadata();
        readMakerRendering(image->exifData(), metadata);
    } catch (const std::exception& error) {
        return exiv2Failure("metadata cannot be read", error);
    } catch (...) {
        return CStatus::failure(EStatusCode::Corrupt, "metadata cannot be read");
    }
    return CStatus::success();
}

CStatus metadataFromExif(const std::vector<uint8_t>& exif, CMetadata& metadata)
{
    // A TIFF header, with which the block must start, takes 8 bytes. The upper limit is 64 MiB,
    // which also keeps the cast to uint32_t exact.
    if (exif.size() < 8 || exif.size() > (64u << 20)) {
        return CStatus::failure(EStatusCode::InvalidArgument, "no EXIF data");
    }
    initializeExiv2();
    try {
        Exiv2::ExifData data;
        Exiv2::ExifParser::decode(data, exif.data(), uint32_t(exif.size()));
        if (data.empty()) {
            return CStatus::failure(EStatusCode::Corrupt, "EXIF data holds no tags");
        }
        readExifFields(data, metadata);
        // Keeps the block exactly as given, maker note included, unlike readOpenedMetadata, which
        // stores a filtered copy. mergeExifForSave applies the filter when such a block goes into
        // a saved file.
        metadata.exif = exif;
    } catch (const std::exception& error) {
        return exiv2Failure("EXIF data cannot be read", error);
    }
    return CStatus::success();
}

// Takes the whole file as the packet. metadata is changed only once the packet has been decoded,
// so a sidecar that is too large or malformed leaves it as it was.
CStatus readXmpSidecar(const std::string& sidecarPath, CMetadata& metadata)
{
    std::vector<uint8_t> bytes;
    CStatus status = readWholeFile(sidecarPath, bytes);
    if (!status.ok()) {
        return status;
    }
    constexpr size_t kMaxSidecarBytes = 16u << 20;
    if (bytes.size() > kMaxSidecarBytes) {
        return CStatus::failure(EStatusCode::TooLarge, "XMP sidecar larger than 16 MiB: " + sidecarPath);
    }
    initializeExiv2();
    try {
        const std::string packet(bytes.begin(), bytes.end());
        Exiv2::XmpData xmp;
        // The parser reports malformed XMP through its return value and not by throwing, so the
        // catch below would not see it.
        if (Exiv2::XmpParser::decode(xmp, packet) != 0) {
            return CStatus::failure(EStatusCode::Corrupt, "XMP sidecar cannot be parsed: " + sidecarPath);
        }
        readXmpFields(xmp, metadata);
        metadata.xmpPacket = packet;
    } catch (const std::exception& error) {
        return exiv2Failure("XMP sidecar cannot be read", error);
    }
    return CStatus::success();
}

// An empty packet is allowed and gives a block with just the pixel size. exif is assigned only
// after the encoding has worked, so it keeps its old contents when the function returns false.
bool exifFromXmp(const std::string& xmpPacket, uint32_t width, uint32_t height, std::vector<uint8_t>& exif)
{
    initializeExiv2();
    try {
        Exiv2::XmpData xmp;
        if (!xmpPacket.empty() && Exiv2::XmpParser::decode(xmp, xmpPacket) != 0) {
            return false;
        }
        Exiv2::ExifData exifData;
        Exiv2::copyXmpToExif(xmp, exifData);
        // exiv2 does not convert the lens name; hosts write it as exifEX:LensModel or aux:Lens.
        if (exifData.findKey(Exiv2::ExifKey("Exif.Photo.LensModel")) == exifData.end()) {
            for (const char* key : {"Xmp.exifEX.LensModel", "Xmp.aux.Lens"}) {
                const auto lens = xmp.findKey(Exiv2::XmpKey(key));
                if (lens != xmp.end() && !lens->toString().empty()) {
                    exifData["Exif.Photo.LensModel"] = lens->toString();
                    break;
                }
            }
        }
        // Set after the conversion so that the caller's size replaces any dimensions the XMP
        // brought along, which may describe another version of the picture.
        exifData["Exif.Photo.PixelXDimension"] = uint32_t(width);
        exifData["Exif.Photo.PixelYDimension"] = uint32_t(height);
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exifData);
        exif.assign(blob.begin(), blob.end());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Edits a block in place. Unlike the merge for a save, it applies no tag filter: whatever exiv2
// decodes is encoded again. An argument that is not given leaves its tags alone, and a false
// result leaves exif unchanged.
bool rewriteExif(std::vector<uint8_t>& exif, std::optional<uint32_t> orientation, const std::string* software,
                 std::optional<std::pair<uint32_t, uint32_t>> pixelSize)
{
    if (exif.size() < 8 || exif.size() > (64u << 20) || (orientation && (*orientation < 1 || *orientation > 8))) {
        return false;
    }
    initializeExiv2();
    try {
        Exiv2::ExifData data;
        const Exiv2::ByteOrder order = Exiv2::ExifParser::decode(data, exif.data(), uint32_t(exif.size()));
        if (orientation) {
            // The integer type chooses the TIFF type exiv2 writes: 16 bits make a SHORT, as EXIF
            // asks for orientation, while the 32-bit pixel sizes below become LONG.
            data["Exif.Image.Orientation"] = uint16_t(*orientation);
        }
        if (software) {
            data["Exif.Image.Software"] = *software;
        }
        if (pixelSize) {
            data["Exif.Photo.PixelXDimension"] = pixelSize->first;
            data["Exif.Photo.PixelYDimension"] = pixelSize->second;
        }
        Exiv2::Blob blob;
        // Keeps the byte order the block came with, and falls back to little endian only when
        // decoding found none.
        Exiv2::ExifParser::encode(blob, order == Exiv2::invalidByteOrder ? Exiv2::littleEndian : order, data);
        if (blob.empty()) {
            return false;
        }
        exif.assign(blob.begin(), blob.end());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

namespace Internal {

namespace {

// Gives the smallest JPEG preview whose longer side reaches minLongSide, and false when none does.
// With previews of 160x120, 1616x1080 and 6000x4000 and a minimum of 1000, the first is too small
// and 1616x1080 wins over the last.
template <typename TOpen>
bool largestExifPreviewWith(TOpen open, uint32_t minLongSide, std::vector<uint8_t>& jpeg)
{
    initializeExiv2();
    try {
        auto image = open();
        if (!image.get()) {
            return false;
        }
        image->readMetadata();
        Exiv2::PreviewManager previews(*image);
        const Exiv2::PreviewPropertiesList list = previews.getPreviewProperties();
        // Points into list, so list has to stay alive and unchanged until the preview has been
        // fetched. The areas are compared in 64 bits because 70000 x 70000 already exceeds 32; on
        // a tie the earlier preview stays.
        const Exiv2::PreviewProperties* best = nullptr;
        for (const auto& properties : list) {
            if (properties.mimeType_ != "image/jpeg" || std::max(properties.width_, properties.height_) < minLongSide) {
                continue;
            }
            // The smallest preview that is big enough decodes fastest.
            if (!best || properties.width_ * uint64_t(properties.height_) < best->width_ * uint64_t(best->height_)) {
                best = &properties;
            }
        }
        if (!best) {
            return false;
        }
        const Exiv2::PreviewImage preview = previews.getPreviewImage(*best);
        jpeg.assign(preview.pData(), preview.pData() + preview.size());
        return !jpeg.empty();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

bool largestExifPreview(const uint8_t* data, size_t size, uint32_t minLongSide, std::vector<uint8_t>& jpeg)
{
    // The same limits as in readMetadata, for the same cast to long.
    if (!data || size == 0 || size > size_t(INT32_MAX)) {
        return false;
    }
    return largestExifPreviewWith([&] { return Exiv2::ImageFactory::open(data, long(size)); }, minLongSide, jpeg);
}

bool largestExifPreviewOfFile(const std::string& path, uint32_t minLongSide, std::vector<uint8_t>& jpeg)
{
    return largestExifPreviewWith([&] { return Exiv2::ImageFactory::open(path); }, minLongSide, jpeg);
}

namespace {

// The EXIF of a saved file: the transferable tags of `exif` over `merged`, upright, with the
// software tag and the pixel size. Throws what exiv2 throws.
void mergeExifForSave(Exiv2::ExifData& merged, const std::vector<uint8_t>& exif, const std::string& software,
                      uint32_t width, uint32_t height)
{
    // Assigning by key replaces a tag that merged already holds, where add would leave two of
    // them. Without source EXIF only the tags set below are written over merged.
    if (!exif.empty()) {
        Exiv2::ExifData source;
        Exiv2::ExifParser::decode(source, exif.data(), uint32_t(exif.size()));
        for (const auto& datum : source) {
            if (isTransferableTag(datum)) {
                merged[datum.key()] = datum.value();
            }
        }
    }
    // The pixels are written upright, so the orientation is reset.
    merged["Exif.Image.Orientation"] = uint16_t(1);
    // An empty name leaves the tag as merged has it. Like the orientation and the pixel size, it
    // is set after the source's tags so that it wins over them.
    if (!software.empty()) {
        merged["Exif.Image.Software"] = software;
    }
    merged["Exif.Photo.PixelXDimension"] = width;
    merged["Exif.Photo.PixelYDimension"] = height;
}

} // namespace

// Builds the block from nothing, for a writer that embeds it itself, whereas writeExifToFile
// merges into the tags a finished file already has. block is assigned only on success.
CStatus exifBlockForSave(const std::vector<uint8_t>& exif, const std::string& software, uint32_t width, uint32_t height,
                         size_t maxBytes, const std::string& path, std::vector<uint8_t>& block)
{
    initializeExiv2();
    try {
        Exiv2::ExifData merged;
        mergeExifForSave(merged, exif, software, width, height);
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, merged);
        // exiv2 itself leaves out tags above 20 kB when the block is too large for a JPEG; many
        // smaller ones still overflow it. The longest carried-over tags go until it fits (the tags
        // this save sets are a few bytes), and the log names them.
        std::string dropped;
        // Each turn removes one tag and encodes again, so the loop ends either with a block that
        // fits or with no tag left to drop. With a limit of 65000, a block of 70000 bytes whose
        // longest tag has 9000 loses that one and fits at about 61000.
        while (blob.size() > maxBytes) {
            auto longest = merged.end();
            for (auto datum = merged.begin(); datum != merged.end(); ++datum) {
                // The tags this save sets are never candidates, or the file could lose its
                // orientation or pixel size while carried-over tags stayed. The first of several
                // equally long tags is taken.
                const bool setHere = datum->key() == "Exif.Image.Orientation" || datum->key() == "Exif.Image.Software"
                                     || datum->tagName() == "PixelXDimension" || datum->tagName() == "PixelYDimension";
                if (!setHere && (longest == merged.end() || datum->size() > longest->size()))
                    longest = datum;
            }
            if (longest == merged.end())
                return CStatus::failure(EStatusCode::WriteFailed, "the EXIF does not fit the file");
            // The name and size are noted before the erase, which invalidates the iterator.
            dropped += (dropped.empty() ? "" : ", ") + longest->key() + " (" + std::to_string(longest->size())
                       + " bytes)";
            merged.erase(longest);
            blob.clear();
            Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, merged);
        }
        if (!dropped.empty())
            logLine(ELogLevel::Warning, "the EXIF of " + path + " is larger than a JPEG holds (" + std::to_string(maxBytes)
                                            + " bytes); left out: " + dropped);
        block.assign(blob.begin(), blob.end());
    } catch (const std::exception& error) {
        return CStatus::failure(EStatusCode::WriteFailed, std::string("writing EXIF failed: ") + error.what());
    }
    return CStatus::success();
}

namespace {

// exiv2's file access to a file being saved, except that the rewritten file exiv2 builds in
// memory is written back through the save's own file: each write checked, the descriptor the
// save syncs and closes, where exiv2's own copy would leave a failed last write unnoticed.
class CSaveFileIo final : public Exiv2::FileIo
{
public:
    // The base class reads the temporary file by its path, while writing back goes through m_file.
    // Only a reference is kept, so the replacement must outlive this object and the image that
    // owns it.
    explicit CSaveFileIo(CFileReplacement& file)
        : Exiv2::FileIo(file.tempPath())
        , m_file(file)
    {
    }

    // exiv2 calls this from writeMetadata with the finished new contents in source. It has no
    // return value, so failures leave by exception, pass through exiv2 and are caught in
    // writeExifToFile.
    void transfer(Exiv2::BasicIo& source) override
    {
        const bool wasOpen = isopen();
        close(); // exiv2's own handle and mapping of the old content
        if (source.open() != 0)
            throw std::runtime_error("the rewritten file cannot be read back");
        // Copies in pieces of 1 MiB, so the copy itself needs little memory however large the file
        // is.
        std::vector<Exiv2::byte> chunk(size_t(1) << 20);
        bool ok = m_file.rewind();
        while (ok) {
            const long got = source.read(chunk.data(), long(chunk.size()));
            if (got <= 0)
                break;
            ok = m_file.write(chunk.data(), size_t(got));
        }
        // A read result of zero or less ends the loop both at the end of the data and on an error;
        // error() tells the two apart, so a partial copy is not taken for a whole one.
        if (ok && source.error())
            m_file.fail("the rewritten file cannot be read back");
        // The new contents may be shorter than the old: going from 5000000 to 4990000 bytes, the
        // last 10000 would otherwise stay behind as stale data.
        ok = ok && m_file.status().ok() && m_file.truncateHere();
        source.close();
        if (!ok)
            throw std::runtime_error(m_file.status().message);
        // Leaves the object open or closed as exiv2 had it, now on the new contents.
        if (wasOpen)
            open();
    }

private:
    CFileReplacement& m_file;
};

} // namespace

// The steps depend on their order: open through CSaveFileIo, read, merge, set, write.
// writeMetadata ends in CSaveFileIo::transfer, so write errors are already recorded in file when
// the status is returned.
CStatus writeExifToFile(CFileReplacement& file, const std::vector<uint8_t>& exif, const std::string& software,
                        uint32_t width, uint32_t height)
{
    initializeExiv2();
    try {
        // This exiv2 takes its own IO object only as a std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        Exiv2::BasicIo::AutoPtr io(new CSaveFileIo(file));
        auto image = Exiv2::ImageFactory::open(io);
#pragma GCC diagnostic pop
        if (!image.get()) {
            return CStatus::failure(EStatusCode::WriteFailed, "saved file cannot be reopened: " + file.tempPath());
        }
        // exiv2 writes back the metadata it holds, so what the encoder already put into the file,
        // such as a colour profile or XMP, must be read first or it would be lost.
        image->readMetadata();
        // Starts from the tags the saved file has, so those that the merge does not replace are
        // kept.
        Exiv2::ExifData merged = image->exifData();
        mergeExifForSave(merged, exif, software, width, height);
        image->setExifData(merged);
        image->writeMetadata();
    } catch (const std::exception& error) {
        // Recording the failure in the replacement marks the save itself as failed, not just this
        // step.
        file.fail(std::string("writing EXIF failed: ") + error.what());
        return file.status();
    }
    return file.status();
}

} // namespace Internal

} // namespace Qov::Codecs
