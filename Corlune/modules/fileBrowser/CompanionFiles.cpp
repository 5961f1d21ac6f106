/*
 * Finds the files that belong together as a raw image and its JPEG, and reads and stores the
 * browser settings for pairing and sort order. The lookups share filesWithExtensions(), which
 * lists one folder by base name and suffix; where a suffix is not enough, the content of the file
 * decides. Apart from the two extension lists, nothing is cached, so folders and settings are read
 * again at each call.
 */
#include "CompanionFiles.h"

#include "FileBrowserTypes.h"

#include <correctionEngine/imageExtensions.h>
#include <keys/settingsKeys.h>
#include <utilsDll/settings/settings.h>

#include <Qov/FileFormat.h>

#include <QDir>

namespace FileBrowser {

namespace {

// Suffixes are lowered before they are looked up, so the entries must be lower case too. Lowering
// can make two entries equal, such as "JPG" and "jpg", hence the removal of duplicates.
QStringList lowerCaseList(const ImageExtensions& extensions)
{
    QStringList list;
    for (const std::string& extension : extensions)
        list.append(QString::fromStdString(extension).toLower());
    list.removeDuplicates();
    return list;
}

int formatByContent(const QString& path)
{
    return Qov::GetFileFormat(QFileInfo(path).absoluteFilePath().toStdString());
}

// A name as a wildcard pattern that matches only itself.
QString escapedForWildcard(QString name)
{
    // The opening bracket must go first, since the later replacements insert brackets of their
    // own. "a*[1]" becomes "a*[[]1]" and then "a[*][[]1]".
    name.replace(QLatin1Char('['), QStringLiteral("[[]"));
    name.replace(QLatin1Char('*'), QStringLiteral("[*]"));
    name.replace(QLatin1Char('?'), QStringLiteral("[?]"));
    return name;
}

// Files of the folder named completeBaseName.<one of the extensions>,
// letter case ignored.
QStringList filesWithExtensions(const QString& folder, const QString& completeBaseName, const QStringList& extensions)
{
    QStringList found;
    const QDir dir(folder);
    const QStringList candidates = dir.entryList({escapedForWildcard(completeBaseName) + QStringLiteral(".*")},
                                                 QDir::Files | QDir::Hidden);
    for (const QString& name : candidates) {
        const QFileInfo candidate(dir, name);
        // The pattern lets too much through: "IMG_1.*" also matches "IMG_1.edit.jpg", whose
        // complete base name is "IMG_1.edit". This comparison drops such names.
        if (candidate.completeBaseName().compare(completeBaseName, Qt::CaseInsensitive) == 0
            && extensions.contains(candidate.suffix().toLower()))
            found.append(candidate.absoluteFilePath());
    }
    return found;
}

bool isJpegOrTiff(int format)
{
    return format == JpegFormat || format == TiffFormat;
}

} // namespace

const QStringList& rawExtensions()
{
    static const QStringList extensions = lowerCaseList(rawExtensionsForLoading());
    return extensions;
}

const QStringList& jpegExtensions()
{
    static const QStringList extensions = lowerCaseList(jpegExtensionsForExport());
    return extensions;
}

bool isJpegSeparated()
{
    return QOV_ztnv7::CSettings()
        .value(CommonSettingsKeys::kSeparateJpeg, CommonSettingsKeys::kSeparateJpegDefault)
        .toBool();
}

int storedSortOrder()
{
    return QOV_ztnv7::CSettings()
        .value(FileBrowserSettingsKeys::kSortOrder, FileBrowserSettingsKeys::kSortOrderDefault)
        .toInt();
}

void storeSortOrder(int order)
{
    QOV_ztnv7::CSettings().setValue(FileBrowserSettingsKeys::kSortOrder, order);
}

bool isSameOrPairedImage(const QString& current, const QString& other, bool pairingWanted)
{
    const QFileInfo currentInfo(current);
    const QFileInfo otherInfo(other);
    // Compares the cleaned text of the paths, so "/a/../b/x.jpg" equals "/b/x.jpg", but symbolic
    // links are not resolved.
    if (QDir::cleanPath(currentInfo.absoluteFilePath()) == QDir::cleanPath(otherInfo.absoluteFilePath()))
        return true;
    if (!pairingWanted || int(Qov::GetFileFormatFromPath(current.toStdString())) != JpegFormat)
        return false;
    // The setting last: a walk over a folder's rows reads it for the pair only.
    return currentInfo.absoluteDir() == otherInfo.absoluteDir()
           && currentInfo.completeBaseName().compare(otherInfo.completeBaseName(), Qt::CaseInsensitive) == 0
           && rawExtensions().contains(otherInfo.suffix().toLower()) && !isJpegSeparated();
}

bool hasRawCompanion(const QString& folder, const QString& completeBaseName)
{
    // The suffix search opens no image. Only when it finds nothing are the files named as TIFF
    // examined by content, because that suffix can stand for a raw file or an ordinary TIFF.
    if (!filesWithExtensions(folder, completeBaseName, rawExtensions()).isEmpty())
        return true;
    const QStringList tiffNamed = filesWithExtensions(folder, completeBaseName,
                                                      {QStringLiteral("tif"), QStringLiteral("tiff")});
    return std::any_of(tiffNamed.cbegin(), tiffNamed.cend(),
                       [](const QString& path) { return isReadableRaw(QFileInfo(path)); });
}

bool hasJpegCompanion(const QString& folder, const QString& completeBaseName)
{
    return !filesWithExtensions(folder, completeBaseName, jpegExtensions()).isEmpty();
}

bool isReadableRaw(const QFileInfo& fileInfo)
{
    // The permission is tested first, so the content of an unreadable file is never examined.
    return fileInfo.isReadable() && isRawFormat(formatByContent(fileInfo.absoluteFilePath()));
}

QStringList jpegCompanions(const QString& path, bool pairingWanted)
{
    if (!pairingWanted || isJpegOrTiff(formatByContent(path)))
        return QStringList();
    const QFileInfo info(path);
    QStringList companions = filesWithExtensions(info.absolutePath(), info.completeBaseName(), jpegExtensions());
    // A file with a JPEG suffix whose content is neither JPEG nor TIFF gets this far and finds
    // itself in the list; it must not become its own companion.
    companions.removeAll(info.absoluteFilePath());
    return companions;
}

QString companionPathFor(const QString& path, const QString& companionPath, bool pairingWanted)
{
    if (!pairingWanted || isJpegOrTiff(formatByContent(path)))
        return QString();
    const QFileInfo info(path);
    // Only the suffix of the companion is used, with its letter case kept: "/a/new.1.raw" and
    // "/b/old.JPG" give "/a/new.1.JPG". Nothing is renamed here.
    return QDir(info.absolutePath())
        .filePath(info.completeBaseName() + QLatin1Char('.') + QFileInfo(companionPath).suffix());
}

} // namespace FileBrowser
