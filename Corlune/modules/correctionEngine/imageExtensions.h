#pragma once

// The file kinds the program opens and writes, asked of the image framework
// once per kind and kept until exit: lower-case extensions without the point,
// in the framework's order (the usual extension of a format before its
// variants, "jpg" before "jpeg"), so a file dialog lists them that way and
// the first one is the one to propose. Callers add "*." or "." themselves.
//
// Each list is filled on its first use under the thread-safe start of a
// function-local static: two threads asking at once make one framework call
// and get the same list. A failing framework call leaves the list unfilled,
// so the next use asks again. The lists never change afterwards, so a caller
// may keep the reference.

#include <Qov/FileFormat.h>

#include <QString>

#include <algorithm>
#include <string>
#include <vector>

using ImageExtensions = std::vector<std::string>;

// Camera raw files.
inline const ImageExtensions& rawExtensionsForLoading()
{
    static const ImageExtensions extensions = Qov::OrderedExtensionsForLoading({Qov::kLoadingTypeRaw});
    return extensions;
}

// Everything that opens: camera raw and the other images.
inline const ImageExtensions& allExtensionsForLoading()
{
    static const ImageExtensions extensions =
        Qov::OrderedExtensionsForLoading({Qov::kLoadingTypeRaw, Qov::kLoadingTypeJPEGTIFF});
    return extensions;
}

// Images that open and are not camera raw (JPEG and TIFF).
inline const ImageExtensions& nonRawExtensionsForLoading()
{
    static const ImageExtensions extensions = Qov::OrderedExtensionsForLoading({Qov::kLoadingTypeJPEGTIFF});
    return extensions;
}

inline const ImageExtensions& jpegExtensionsForExport()
{
    static const ImageExtensions extensions = Qov::OrderedExtensionsForExport({Qov::kExportTypeJPEG});
    return extensions;
}

inline const ImageExtensions& tiffExtensionsForExport()
{
    static const ImageExtensions extensions = Qov::OrderedExtensionsForExport({Qov::kExportTypeTIFF});
    return extensions;
}

// Whether `suffix` (a file's suffix as it stands, any case, no point) is one
// of `extensions`.
inline bool hasImageExtension(const ImageExtensions& extensions, const QString& suffix)
{
    const std::string lower = suffix.toLower().toStdString();
    return !lower.empty() && std::find(extensions.begin(), extensions.end(), lower) != extensions.end();
}

// "*.jpg *.jpeg": the file-dialog patterns of `extensions`, in their order.
inline QString imageExtensionPatterns(const ImageExtensions& extensions)
{
    QString patterns;
    for (const std::string& extension : extensions) {
        if (!patterns.isEmpty())
            patterns += QLatin1Char(' ');
        patterns += QStringLiteral("*.") + QString::fromStdString(extension);
    }
    return patterns;
}
