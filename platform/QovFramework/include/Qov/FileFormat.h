#pragma once

#include <Qov/ImageStatus.h>
#include <Qov/QovFrameworkExport.h>

#include <set>
#include <string>
#include <vector>

namespace Qov {

// File-format codes: -1 unknown, 0 JPEG, 1 TIFF, 2 and above camera raw.
// kFileFormatOwnCamera is the maker's own camera format; no decoder of it
// exists, so it is never reported.
enum FileFormat : int
{
    kFileFormatUnknown = -1,
    kFileFormatJPEG = 0,
    kFileFormatTIFF = 1,
    kFileFormatRaw = 2, // any camera raw except DNG
    kFileFormatDNG = 3,
    kFileFormatOwnCamera = 22,
};

// Loading types: 0 camera raw, 1 JPEG and TIFF, 2 the maker's own camera
// format (never loadable here).
enum LoadingType : int
{
    kLoadingTypeRaw = 0,
    kLoadingTypeJPEGTIFF = 1,
    kLoadingTypeOwnCamera = 2,
};
// Export types: 0 JPEG, 1 TIFF.
enum ExportType : int
{
    kExportTypeJPEG = 0,
    kExportTypeTIFF = 1,
};
using LoadingTypes = std::set<int>;
using ExportTypes = std::set<int>;

// Format of a file from its content (UTF-8 path). A TIFF-based camera raw is
// told apart from a plain TIFF by its content. Unknown for a missing,
// unreadable or unrecognised file.
QOVFRAMEWORK_EXPORT FileFormat GetFileFormat(const std::string& utf8Path);
// Format from the suffix of a path or a bare suffix ("jpg", ".TIFF",
// "out/a.tiff"); the file is not read.
QOVFRAMEWORK_EXPORT FileFormat GetFileFormatFromPath(const std::string& utf8PathOrSuffix);

// Whether the file's content is a format of one of the loading types, and not
// a raw file of a blacklisted camera body. Code 0 when it can be loaded.
QOVFRAMEWORK_EXPORT ImageFormatStatus IsImageSupported(const std::string& utf8Path, const LoadingTypes& loadingTypes);

// Lower-case suffixes without the dot that the decoders load for the given
// loading types, and that saving writes for the given export types.
QOVFRAMEWORK_EXPORT std::set<std::string> ListExtensionsForLoading(const LoadingTypes& loadingTypes);
QOVFRAMEWORK_EXPORT std::set<std::string> ListExtensionsForExport(const ExportTypes& exportTypes);
// The same suffixes in the decoders' own order, as file dialogs list them:
// JPEG, then TIFF, then camera raw, the usual suffix of a format before its
// variants ("jpg" before "jpeg", "tif" before "tiff").
QOVFRAMEWORK_EXPORT std::vector<std::string> OrderedExtensionsForLoading(const LoadingTypes& loadingTypes);
QOVFRAMEWORK_EXPORT std::vector<std::string> OrderedExtensionsForExport(const ExportTypes& exportTypes);

} // namespace Qov
