/*
 * Builds what the image writers need besides pixels: one dictionary of options covering both JPEG
 * and TIFF, whichever is written, and the EXIF data marked as upright.
 */
#include "SaveFileOptions.h"

#include <Qov/Image.h>

namespace {

const char* const kSoftwareTag = "Qov Tintora 7";

} // namespace

Qov::Dictionary saveOptionsDictionary(int jpegQuality, bool tiffCompression, bool force8Bits)
{
    Qov::Dictionary options;
    options.SetValueForKey(Qov::kImageSaveOptionJPEGQuality, Qov::Value(jpegQuality));
    options.SetValueForKey(Qov::kImageSaveOptionTIFFCompression, Qov::Value(tiffCompression));
    options.SetValueForKey(Qov::kImageSaveOptionTIFFForce8bits, Qov::Value(force8Bits));
    options.SetValueForKey(Qov::kImageSaveOptionCustomSoftwareTag, Qov::Value(kSoftwareTag));
    options.SetValueForKey(Qov::kImageSaveOptionEXIFData, Qov::Value(true));
    return options;
}

std::shared_ptr<Qov::Exif> uprightExifForSave(const std::shared_ptr<const Qov::Metadata::Metadata>& metadata)
{
    std::shared_ptr<Qov::Exif> exif = metadata ? metadata->GetExifRepresentation() : nullptr;
    // In EXIF, orientation 1 means no turning; a camera's leftover value would make viewers rotate
    // upright pixels again. Without metadata the result stays null.
    if (exif)
        exif->SetValue(Qov::Exif::kMetaDataOrientationKey, Qov::Value(1));
    return exif;
}
