/*
 * Turns a path into an Image through the codecs library and answers which files and extensions can
 * be loaded or exported. The public loaders differ in the kind, options and progress they hand to
 * one shared routine, which builds the codec options, decodes, rejects blacklisted cameras,
 * chooses a colour space and passes everything to ImageFactory. A failed load returns null with
 * the reason in the status. The support check and the extension lists share one mapping from codec
 * formats to loading types, so they agree on what a type covers.
 */
#include "image/imagePrivate.h"

#include <Qov/CameraBlacklist.h>
#include <Qov/FileFormat.h>
#include <Qov/ImageLoading.h>
#include <Qov/Logging.h>
#include <Qov/Progress.h>

#include <QovCodecs/codecs.h>
#include <QovCodecs/lensCalibration.h>

#include <sys/stat.h>

namespace Qov {

const char* const kImageLoadOptionXMPSidecar = "XMPSidecar";
// Zero or a negative value acts as if the option were absent. A positive value also turns off
// DecodeOnFirstUse.
const char* const kImageLoadOptionMinLongSide = "MinLongSide";
const char* const kImageLoadOptionDecodeOnFirstUse = "DecodeOnFirstUse";

namespace {

// How much of the file is decoded. Info yields metadata without pixels.
enum class ELoad
{
    Info,
    Small,
    Full
};

// Tests for an empty blacklist before building the camera body id, so the usual case costs no
// lookup.
bool isBlacklistedRaw(const Codecs::CMetadata& metadata)
{
    return metadata.isRaw() && !Internal::rawBlacklistIsEmpty()
           && IsCameraBodyRawBlacklisted(CameraBodyId(metadata.make, metadata.model));
}

// The colour space of decoded pixels: the embedded profile when it can read
// them, linear working RGB for a raw decode, sRGB otherwise.
const ColorSpace* colorSpaceFor(const Codecs::CMetadata& metadata, ELoad load, const Codecs::CImageBuffer& buffer)
{
    // The caller receives one reference on whichever path returns, and ImageFactory takes it over.
    if (!metadata.iccProfile.empty()) {
        auto* space = new ColorSpace(metadata.iccProfile.data(), metadata.iccProfile.size());
        if (space->IsValidForReadingData())
            return space;
        // An unusable profile is dropped here and the choice goes on as if the file had none.
        space->Release();
    }
    // A raw's small image and a full decode of 8 bits or fewer fall through to sRGB; a full decode
    // at 16 bits gets the linear space.
    if (metadata.isRaw() && load == ELoad::Full && buffer.bitsPerSample > 8)
        return Internal::retainedLinearWorking();
    return Internal::retainedSrgb();
}

// The shared path of the public loaders. Both options and progress may be null. On success the
// status stays as Reset left it; each null return sets it first.
Image* load(ELoad kind, const std::string& path, const Dictionary* options, ImageStatus& status, Progress* progress)
{
    status.Reset();
    if (path.empty()) {
        status.Set(kImageStatusInvalidArgument, "empty path");
        return nullptr;
    }
    Codecs::CLoadOptions loadOptions;
    // Null options mean no sidecar is read and no minimum size applies.
    loadOptions.readXmpSidecar = options && options->GetValueForKey(kImageLoadOptionXMPSidecar).AsBool();
    const int minLongSide = options ? options->GetValueForKey(kImageLoadOptionMinLongSide).AsInt() : 0;
    if (minLongSide > 0) {
        // Both limits are set because the kind of load decides which one the codec would look at.
        loadOptions.fullMinLongSide = uint32_t(minLongSide);
        loadOptions.smallMinLongSide = uint32_t(minLongSide);
    }
    // The pointer is captured, not the object, so progress must outlive the codec's use of this
    // callback. A null progress means the load cannot be cancelled.
    loadOptions.cancel = [progress] { return progress && progress->TestCancel(); };
    // The renderer wants linear raw data at the brightness of LibRaw's default conversion.
    loadOptions.rawLinear = true;
    loadOptions.rawDefaultBrightness = true;

    // Every raw's metadata asks the lens database, whose load takes longer than a small raw's
    // decode: it goes on beside the first raw's decode (the one copy is this library's).
    if (Codecs::isRawFormat(Codecs::formatFromExtension(path)))
        Codecs::CLensDatabase::loadInBackground();

    Codecs::CMetadata metadata;
    Codecs::CImageBuffer buffer;
    Codecs::CStatus result;
    // Deferred decoding keeps the file's bytes in the image and leaves the pixels for their first
    // read. It applies to a full load without a size minimum, as the kept bytes stand for the
    // whole picture.
    if (kind == ELoad::Full && minLongSide <= 0 && options
        && options->GetValueForKey(kImageLoadOptionDecodeOnFirstUse).AsBool()) {
        std::vector<uint8_t> encoded;
        result = Codecs::loadEncoded(path, loadOptions, encoded, metadata);
        if (result.ok()) {
            // The colour space and the size must be taken before metadata is moved into
            // makeMetadata below. The buffer is still empty at this point.
            const ColorSpace* space = colorSpaceFor(metadata, kind, buffer);
            const uint32_t width = metadata.width;
            const uint32_t height = metadata.height;
            return ImageFactory::createEncoded(std::move(encoded), width, height,
                                               Internal::makeMetadata(std::move(metadata)), space);
        }
        // Unsupported means that this file cannot be kept encoded, so the ordinary decode gets its
        // turn. Other errors, cancelling included, end the load instead of starting a second
        // attempt.
        if (result.code != Codecs::EStatusCode::Unsupported) {
            Internal::setStatus(status, result);
            Log("QovFramework", kLogLevelDebug, "Loading %s failed: %s", path.c_str(), result.message.c_str());
            return nullptr;
        }
        // Clears whatever the first attempt filled in, so that the ordinary load starts from empty
        // metadata.
        metadata = Codecs::CMetadata(); // not a JPEG: loaded whole below
    }
    switch (kind) {
    case ELoad::Info:
        // The buffer stays empty here, and the image is created with metadata alone.
        result = Codecs::loadInfo(path, loadOptions, metadata);
        break;
    case ELoad::Small:
        result = Codecs::loadSmall(path, loadOptions, buffer, metadata);
        break;
    case ELoad::Full:
        result = Codecs::loadFull(path, loadOptions, buffer, metadata);
        break;
    }
    if (!result.ok()) {
        Internal::setStatus(status, result);
        Log("QovFramework", kLogLevelDebug, "Loading %s failed: %s", path.c_str(), result.message.c_str());
        return nullptr;
    }
    // The make and model are known after the codec has read the file, so the check comes this late
    // and a decoded buffer is thrown away on a match.
    if (isBlacklistedRaw(metadata)) {
        status.Set(kImageStatusBlacklisted,
                   "raw files of " + metadata.make + " " + metadata.model + " are not supported");
        return nullptr;
    }
    // Must precede the next statement, which moves both the buffer and the metadata this call
    // reads.
    const ColorSpace* space = colorSpaceFor(metadata, kind, buffer);
    return ImageFactory::create(std::move(buffer), Internal::makeMetadata(std::move(metadata)), space);
}

// stat follows symbolic links, so a link to a regular file counts, while a folder, a device or a
// dangling link does not.
bool fileExists(const std::string& path)
{
    struct stat info
    {
    };
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Raw formats are tested first, then JPEG and TIFF, which share one loading type. Another format,
// Unknown included, belongs to no type and gives false.
bool formatHasType(Codecs::EFileFormat format, const LoadingTypes& types)
{
    if (Codecs::isRawFormat(format))
        return types.count(kLoadingTypeRaw) != 0;
    if (format == Codecs::EFileFormat::Jpeg || format == Codecs::EFileFormat::Tiff)
        return types.count(kLoadingTypeJPEGTIFF) != 0;
    return false;
}

} // namespace

// Passes no progress, so reading the information cannot be cancelled.
Image* LoadInfoImage(const std::string& utf8Path, const Dictionary& options, ImageStatus& status)
{
    return load(ELoad::Info, utf8Path, &options, status, nullptr);
}

// Without options the sidecar is ignored and the codec's own default sizes hold.
Image* LoadSmallImage(const std::string& utf8Path, ImageStatus& status, Progress* progress)
{
    return load(ELoad::Small, utf8Path, nullptr, status, progress);
}

Image* LoadSmallImage(const std::string& utf8Path, const Dictionary& options, ImageStatus& status, Progress* progress)
{
    return load(ELoad::Small, utf8Path, &options, status, progress);
}

Image* LoadFullImage(const std::string& utf8Path, const Dictionary& options, ImageStatus& status, Progress* progress)
{
    return load(ELoad::Full, utf8Path, &options, status, progress);
}

FileFormat GetFileFormat(const std::string& utf8Path)
{
    if (!fileExists(utf8Path))
        return kFileFormatUnknown;
    // The cast relies on FileFormat and Codecs::EFileFormat giving the same numbers to the same
    // formats; a change to one needs the same change in the other.
    return static_cast<FileFormat>(Codecs::detectFileFormat(utf8Path));
}

// Unlike GetFileFormat, this does not ask whether the file exists, so a bare suffix will do.
FileFormat GetFileFormatFromPath(const std::string& utf8PathOrSuffix)
{
    return static_cast<FileFormat>(Codecs::formatFromExtension(utf8PathOrSuffix));
}

// The checks run from cheap to costly, and the first that fails decides the answer: existence,
// format, loading type, then the camera.
ImageFormatStatus IsImageSupported(const std::string& utf8Path, const LoadingTypes& loadingTypes)
{
    if (!fileExists(utf8Path))
        return ImageFormatStatus(kImageFormatFileNotFound, "no such file: " + utf8Path);
    const Codecs::EFileFormat format = Codecs::detectFileFormat(utf8Path);
    if (format == Codecs::EFileFormat::Unknown)
        return ImageFormatStatus(kImageFormatUnknown, "not a JPEG, TIFF or camera raw file: " + utf8Path);
    if (!formatHasType(format, loadingTypes))
        return ImageFormatStatus(kImageFormatTypeNotAsked, "a file of a loading type not asked for: " + utf8Path);
    if (Codecs::isRawFormat(format) && !Internal::rawBlacklistIsEmpty()) {
        Codecs::CMetadata metadata;
        // If the metadata cannot be read the file still counts as supported; the error then shows
        // when it is loaded.
        if (Codecs::loadInfo(utf8Path, {}, metadata).ok() && isBlacklistedRaw(metadata)) {
            return ImageFormatStatus(kImageFormatBlacklisted,
                                     "raw files of " + metadata.make + " " + metadata.model + " are not supported");
        }
    }
    return {};
}

// Keeps the order of the codec library's list, which the set variant below loses.
std::vector<std::string> OrderedExtensionsForLoading(const LoadingTypes& loadingTypes)
{
    std::vector<std::string> extensions;
    for (const std::string& extension : Codecs::extensionsForLoading()) {
        if (formatHasType(Codecs::formatFromExtension(extension), loadingTypes))
            extensions.push_back(extension);
    }
    return extensions;
}

std::vector<std::string> OrderedExtensionsForExport(const ExportTypes& exportTypes)
{
    std::vector<std::string> extensions;
    for (const std::string& extension : Codecs::extensionsForExport()) {
        Codecs::ESaveFormat format;
        // The codec call takes a path, so a dummy name is put in front: jpg becomes x.jpg. An
        // extension without a save format is left out.
        if (!Codecs::saveFormatFromPath("x." + extension, format))
            continue;
        // A save format other than JPEG counts as TIFF, so a new format in the codec library needs
        // its own case here.
        const int type = format == Codecs::ESaveFormat::Jpeg ? kExportTypeJPEG : kExportTypeTIFF;
        if (exportTypes.count(type))
            extensions.push_back(extension);
    }
    return extensions;
}

// The set sorts the extensions by name; use the ordered variant where their rank matters.
std::set<std::string> ListExtensionsForLoading(const LoadingTypes& loadingTypes)
{
    const std::vector<std::string> ordered = OrderedExtensionsForLoading(loadingTypes);
    return {ordered.begin(), ordered.end()};
}

std::set<std::string> ListExtensionsForExport(const ExportTypes& exportTypes)
{
    const std::vector<std::string> ordered = OrderedExtensionsForExport(exportTypes);
    return {ordered.begin(), ordered.end()};
}

} // namespace Qov
