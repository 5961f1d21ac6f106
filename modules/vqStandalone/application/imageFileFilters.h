#pragma once

// The image kinds the program reads and writes, as lower-case extensions
// without the dot (built once, kept until exit), and the file-dialog filters
// made from them.

#include <QString>
#include <QStringList>

// Camera raw and RGB images: everything that can be opened.
const QStringList& loadableImageExtensions();
// Camera raw only.
const QStringList& rawImageExtensions();
const QStringList& jpegExportExtensions();
const QStringList& tiffExportExtensions();

// "*.a *.b ..." for each extension of the list.
QString extensionPatterns(const QStringList& extensions);
// "JPEG Image files (*.jpg ...)".
QString jpegSaveFilter();
// "TIFF Image files (*.tif ...)".
QString tiffSaveFilter();
// "Image files (*.jpg ... *.nef ...)".
QString openImageFilter();
// The JPEG filter, ";;", the TIFF filter.
QString saveImageFilters();
// The TIFF filter when `extension` is one of the TIFF export extensions
// (exact comparison), else the JPEG filter.
QString saveFilterForExtension(const QString& extension);

// A proposed save name that still ends in a raw extension gets the first
// extension of the filter ("name.NEF" with the save filters -> "name.jpg");
// any other name is returned unchanged.
QString correctedSaveFileName(const QString& proposedName, const QString& filter);
