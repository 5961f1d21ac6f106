/*
 * Translates between the program's image facts and the engine's forms: the output orientation
 * entry of a parameter dictionary, and the kind and description flags taken from metadata. Each
 * flag question returns its own answer or bit, and describeImageFlags joins them into one word.
 * Nothing is stored between calls; the results depend on the arguments alone. Missing metadata
 * gives false, zero or an empty kind, except that automatic noise reduction can be allowed by the
 * file format alone.
 */
#include "CEImageUtils.h"

#include <keys/correctionEngineKeys.h>
#include <loggerSupport/qovLog.h>

#include <Qov/FileFormat.h>
#include <Qov/Image.h>

#include <cmath>
#include <sstream>
#include <variant>

using CorrectionEngineKeys::kOutputOrientation;

namespace CeUtils {

void setOutputOrientation(Qov::Dictionary& parameters, ImageOrientation orientation)
{
    // Named even when it is the file's stored side: without the key the
    // engine turns the picture by the file's EXIF orientation.
    parameters.SetValueForKey(kOutputOrientation.stdString(), Qov::Value(orientation.toEngineString()));
}

Qov::Value outputOrientationValue(const Qov::Dictionary& parameters)
{
    return parameters.GetValueForKey(kOutputOrientation.stdString());
}

ImageOrientation outputOrientation(const Qov::Dictionary& parameters)
{
    // Held in a named variable because the string view points into it while the name is looked up.
    const Qov::Value value = outputOrientationValue(parameters);
    return ImageOrientation::fromEngineString(value.AsStringView()).value_or(ImageOrientation());
}

} // namespace CeUtils

namespace CeUtils {

ImageKind readRawInfo(const Qov::Image* image)
{
    if (!image)
        return {};
    const MetadataPtr metadata = image->GetMetadata();
    return readRawInfo(metadata.get());
}

ImageKind readRawInfo(const Qov::Metadata::Metadata* metadata)
{
    if (!metadata)
        return {};
    // Whether the file is raw is known without the image kind, whose lens-calibration answer waits
    // for the lens database; the kind is never 2 (the maker's own camera), see Qov/Metadata.h.
    return ImageKind{metadata->IsRaw(), metadata->IsPocketa(), false};
}

bool opticalCorrectionsAreAllowed(const MetadataPtr& metadata)
{
    // The unsigned subtraction below tests both ends of the range at once: kinds 2 and 3 become 0
    // and 1 and pass, 4 becomes 2 and fails, and 0 and 1 wrap round to huge numbers and fail.
    if (!metadata) {
        LOG_E("Metadata is null");
        return false;
    }
    // Kinds 2 and 3 have the lens data the optical corrections need.
    return unsigned(metadata->GetImageKind() - 2) <= 1u;
}

bool autoNoiseAllowed(int fileFormat, const MetadataPtr& metadata)
{
    switch (fileFormat) {
    case Qov::kFileFormatUnknown:
        return false;
    case Qov::kFileFormatJPEG:
    case Qov::kFileFormatTIFF:
        // Only these two formats need metadata; the formats under default are allowed without
        // looking at it.
        ASSERT_X_RETURN_VALUE(metadata, "Metadata is null", false);
        return metadata->IsBodyCalibrated();
    default:
        return true;
    }
}

bool hasEmbeddedDigitalZoom(const MetadataPtr& metadata)
{
    if (!metadata) {
        LOG_E("Metadata is null");
        return false;
    }
    return hasEmbeddedDigitalZoom(metadata->GetTagItem(Qov::Metadata::kTagDigitalZoomRatio));
}

bool hasEmbeddedDigitalZoom(const std::optional<Qov::Metadata::TagItem>& ratio)
{
    if (!ratio)
        return false;
    // Only a double is read. A ratio stored as another type becomes 0 and so counts as no zoom.
    const double* value = std::get_if<double>(&*ratio);
    const double zoom = value ? *value : 0.0;
    // Zero is taken out first, since the comparison below would call it a zoom. That comparison is
    // relative, with a tolerance of about 1e-12: 1.0 gives 0 <= 1 and is no zoom, 1 + 1e-13 gives
    // about 0.1 <= 1 and is none either, 1.5 gives 5e11 <= 1, which is false, and is a zoom.
    if (zoom == 0.0)
        return false;
    // A NaN compares false here, so it counts as a zoom.
    return !(std::fabs(zoom - 1.0) * 1e12 <= std::min(std::fabs(zoom), 1.0));
}

uint32_t imageOrientation(const Qov::Metadata::Metadata& metadata)
{
    return imageOrientation(metadata.GetTagItem(Qov::Metadata::kTagExposureProgram));
}

uint32_t imageOrientation(const MetadataPtr& metadata)
{
    return metadata ? imageOrientation(*metadata) : 0;
}

// The result is a scene bit for the flag word, not a rotation. The tag may hold the named program
// or a plain number, and both are brought to an int before the choice.
uint32_t imageOrientation(const std::optional<Qov::Metadata::TagItem>& exposureProgram)
{
    if (!exposureProgram)
        return 0;
    int program = 0;
    if (const auto* named = std::get_if<Qov::Metadata::ExposureProgram>(&*exposureProgram))
        program = int(*named);
    else if (const int* number = std::get_if<int>(&*exposureProgram))
        program = *number;
    switch (program) {
    case 0:
        return 0;
    case int(Qov::Metadata::ExposureProgram::Portrait):
        return ImageFlags::kPortraitScene;
    case int(Qov::Metadata::ExposureProgram::Landscape):
        return ImageFlags::kLandscapeScene;
    default:
        break;
    }
    std::ostringstream text;
    Qov::Metadata::operator<<(text, *exposureProgram);
    LOG_E("Unsupported metadata value: " << text.str() << ", " << 0 << " will be used instead");
    return 0;
}

uint32_t nightModeFlag(const Qov::Metadata::Metadata* metadata)
{
    return metadata && metadata->IsNightMode() ? ImageFlags::kNightScene : 0;
}

uint32_t nightModeFlag(const MetadataPtr& metadata)
{
    return nightModeFlag(metadata.get());
}

uint32_t describeImageFlags(int fileFormat, const MetadataPtr& metadata)
{
    uint32_t flags = 0;
    // Metadata is tested here so that a file without it does not log an error for each question.
    // The noise question is asked regardless, because a raw file gets its bit without metadata.
    // Example: a JPEG of kind 3 from a calibrated body, with zoom 2.0 and the portrait program,
    // gives 1 | 2 | 4 | 64 = 71. Bit 16 is not decided here.
    if (metadata && opticalCorrectionsAreAllowed(metadata))
        flags |= ImageFlags::kOpticsAllowed;
    if (autoNoiseAllowed(fileFormat, metadata))
        flags |= ImageFlags::kAutoNoiseAllowed;
    if (metadata && hasEmbeddedDigitalZoom(metadata))
        flags |= ImageFlags::kDigitalZoom;
    flags |= nightModeFlag(metadata);
    flags |= imageOrientation(metadata);
    return flags;
}

QString metadataTagText(const Qov::Metadata::Metadata& metadata, int tag, const std::string& fallback)
{
    const std::optional<Qov::Metadata::TagItem> item = metadata.GetTagItem(tag);
    // A number in the tag is not turned into text; it gives the fallback.
    if (item && std::holds_alternative<std::string>(*item))
        return QString::fromStdString(std::get<std::string>(*item));
    return QString::fromStdString(fallback);
}

} // namespace CeUtils
