#pragma once

// What every file save of the open image writes besides the pixels, shared by the whole save
// (savePixelDataToDisk) and the banded JPEG save so both write the same file.

#include <Qov/Dictionary.h>
#include <Qov/Exif.h>
#include <Qov/Metadata.h>

#include <memory>

// The framework's save options: quality, TIFF settings, EXIF on and the software tag
// "Qov Tintora 7".
Qov::Dictionary saveOptionsDictionary(int jpegQuality, bool tiffCompression, bool force8Bits);

// The image's EXIF and ICC profile with the orientation set to 1 (saved pixels are upright); null
// for no metadata or metadata without either.
std::shared_ptr<Qov::Exif> uprightExifForSave(const std::shared_ptr<const Qov::Metadata::Metadata>& metadata);
