#pragma once

// Raw files and the JPEG files of the same name beside them (their
// companions): which extensions count, where a companion lies and where it
// goes when its raw file is renamed. A companion is always a file of the
// same folder whose name, without its last suffix, equals the raw file's;
// names compare without regard to letter case. With the setting
// "separateJPEG" JPEG companions are files of their own.

#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace FileBrowser {

// Lower-case extensions without the dot, read from the framework once.
const QStringList& rawExtensions();
const QStringList& jpegExtensions();

bool isJpegSeparated();
int storedSortOrder();
void storeSortOrder(int order);

// Equal paths, or (pairing wanted, JPEGs not separated) current is a JPEG
// and other its raw file.
bool isSameOrPairedImage(const QString& current, const QString& other, bool pairingWanted);
// Whether the folder holds a raw file (by extension, or a raw file named
// .tif) or a JPEG file with that name before the last suffix.
bool hasRawCompanion(const QString& folder, const QString& completeBaseName);
bool hasJpegCompanion(const QString& folder, const QString& completeBaseName);
// Readable, and raw by its content.
bool isReadableRaw(const QFileInfo& fileInfo);
// The JPEG companions of a raw file (empty for a JPEG or TIFF file, or
// when pairing is not wanted).
QStringList jpegCompanions(const QString& path, bool pairingWanted);
// Where the companion goes when its raw file becomes path: path's folder
// and name with the companion's suffix; empty for a JPEG or TIFF path.
QString companionPathFor(const QString& path, const QString& companionPath, bool pairingWanted);

} // namespace FileBrowser
