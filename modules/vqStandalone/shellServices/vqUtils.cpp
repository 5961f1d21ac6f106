/*
 * Answers questions about image files, sorts incoming paths and moves the data of an old documents
 * folder. A CFilteredURLs does its work in its constructor: a first pass gathers folders and
 * loadable images, a second derives the flags from those two lists and looks for preset files only
 * if both are empty. The folder move handles one subfolder at a time through moveEntry and records
 * its completion in the settings, so that later calls return at once.
 */
#include "vqUtils.h"

#include <vqPresets/presetUtils.h>

#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/platform/fileManagement.h>
#include <utilsDll/qovConstants.h>
#include <utilsDll/settings/settings.h>

#include <Qov/Dictionary.h>
#include <Qov/Exif.h>
#include <Qov/FileFormat.h>
#include <Qov/Metadata.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpressionValidator>
#include <QStandardPaths>

namespace {

constexpr unsigned kValidatorMaxLength = 10;

// Copies one entry of the old folder and removes it there once copied.
// Missing entries count as moved.
bool moveEntry(const QDir& oldFolder, const QString& name, const QString& target)
{
    // A name that is not in the old folder returns true, which lets a repeated move pass over what
    // an earlier attempt already took away.
    const QString source = oldFolder.filePath(name);
    if (!QFileInfo::exists(source))
        return true;
    if (!QOV_ztnv7::copyRecursively(source, target)) {
        LOG_E("Cannot copy " << source << " to " << target);
        return false;
    }
    // The copy exists by now, so a source that cannot be removed is only logged and the entry
    // still counts as moved. What remains of it keeps the old folder from being empty, and so from
    // being deleted.
    if (!QDir(source).removeRecursively())
        LOG_W("Cannot remove " << source << " after copying it");
    return true;
}

} // namespace

// Decides by format first, so that metadata is loaded for a TIFF only; JPEG and unknown formats
// give false and the remaining formats true without it.
bool is16BitTiffSaveOptionSupported(const QString& path)
{
    ASSERT_X_RETURN_VALUE(QFileInfo::exists(path), "File doesn't exist: " + path, false);
    const std::string utf8Path = path.toStdString();
    switch (Qov::GetFileFormatFromPath(utf8Path)) {
    case Qov::kFileFormatJPEG:
    case Qov::kFileFormatUnknown:
        return false;
    case Qov::kFileFormatTIFF:
        break;
    default:
        return true;
    }
    Qov::ImageStatus status;
    const auto metadata = Qov::Metadata::LoadMetadata(utf8Path, status);
    if (!metadata || !status.IsOK()) {
        LOG_E("Cannot load metadata from file: " << path << "\n" << QString::fromStdString(status.GetMessage()));
        return false;
    }
    const std::shared_ptr<Qov::Exif> exif = metadata->GetExifRepresentation();
    if (!exif) {
        LOG_E("No exif in file: " << path);
        return false;
    }
    bool isArray = false;
    // The tag holds one number per channel and only the first is compared: 16, 16, 16 gives true
    // and 8, 8, 8 gives false. The check before the access guarantees that there is a first
    // element.
    const Qov::ValueArray bits = exif->GetValue(Qov::Exif::kMetaDataBitsPerSampleKey).AsValueArray(&isArray);
    ASSERT_X_RETURN_VALUE(isArray && !bits.IsEmpty(), "Cannot get tag kMetaDataBitsPerSampleKey as ValueArray", false);
    return bits[0].AsUnsignedInt() >= 16;
}

CFilteredURLs::CFilteredURLs(const QList<QUrl>& urls)
{
    // The order matters: collectPresetFiles reads the lists filled here to decide whether presets
    // count at all.
    collectImagesAndFolders(urls);
    collectPresetFiles(urls);
}

CFilteredURLs::CFilteredURLs(const QStringList& localPaths)
{
    QList<QUrl> urls;
    urls.reserve(localPaths.size());
    for (const QString& path : localPaths)
        urls.append(QUrl::fromLocalFile(path));
    collectImagesAndFolders(urls);
    collectPresetFiles(urls);
}

void CFilteredURLs::collectImagesAndFolders(const QList<QUrl>& urls)
{
    static const Qov::LoadingTypes loadingTypes{Qov::kLoadingTypeRaw, Qov::kLoadingTypeJPEGTIFF,
                                                Qov::kLoadingTypeOwnCamera};
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        if (info.isDir()) {
            // Folders are stored with symbolic links resolved, whereas an image below keeps the
            // path it was given, with native separators only.
            m_folders.append(QDir::toNativeSeparators(QDir(info.absoluteFilePath()).canonicalPath()));
        } else if (info.isFile()) {
            const QString path = QDir::toNativeSeparators(info.filePath());
            if (Qov::IsImageSupported(path.toStdString(), loadingTypes).IsOK())
                m_files.append(path);
        }
    }
}

// Two folder-free images give m_hasImages true. One folder with two images gives m_hasImages
// false, yet the images stay in m_files, so a caller has to look at m_folders too. Call it once
// per object: presets listed by one call would be taken for images by the next.
void CFilteredURLs::collectPresetFiles(const QList<QUrl>& urls)
{
    if (!m_folders.isEmpty()) {
        m_accepted = true;
        m_hasImages = false;
        return;
    }
    if (!m_files.isEmpty()) {
        m_accepted = true;
        m_hasImages = true;
        return;
    }
    for (const QUrl& url : urls) {
        // A URL that is not local gives an empty path and is skipped. Presets share m_files with
        // images; m_hasImages being false, with no folders, tells them apart.
        const QString path = QDir::toNativeSeparators(url.toLocalFile());
        if (path.isEmpty() || !(CPresetUtils::isPresetFile(path) || CPresetUtils::isPresetPackFile(path)))
            continue;
        m_accepted = true;
        m_hasImages = false;
        m_files.append(path);
    }
}

QRegularExpression fileNameRegularExpression(unsigned maxLength)
{
    // Only the text is shared; the limit is filled in on each call, so 10 turns the end into
    // {0,10}. The minimum of 0 lets an edit field be emptied while typing.
    static const QString pattern = QStringLiteral("^[^\\\\/:\\*\\?\"<>\\|\\a\\n\\r\\t\\v]{0,%1}$");
    return QRegularExpression(pattern.arg(maxLength));
}

QRegularExpressionValidator* fileNameValidator(QObject* parent)
{
    return new QRegularExpressionValidator(fileNameRegularExpression(kValidatorMaxLength), parent);
}

QString fileSuffix(const QString& path, bool withLeadingDot)
{
    if (path.isEmpty())
        return {};
    // Only what follows the last dot counts, so "a.tar.gz" gives "gz".
    const QString suffix = QFileInfo(path).suffix();
    if (withLeadingDot && !suffix.isEmpty() && !suffix.startsWith(QLatin1Char('.')))
        return QLatin1Char('.') + suffix;
    return suffix;
}

bool moveDocumentsProductFolderToStorageLocation()
{
    const QString movedKey = QString::fromLatin1(ApplicationSettingsKeys::kDocumentsFolderFilesMoved);
    if (QOV_ztnv7::CSettings().value(movedKey, false).toBool())
        return false;

    const QDir oldFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/')
                         + QOV_ztnv7::kApplicationName);
    // Without an old folder there is nothing to do, and setting the flag spares later calls the
    // lookup.
    if (!oldFolder.exists()) {
        QOV_ztnv7::CSettings().setValue(movedKey, true);
        return false;
    }

    // Each failure returns before the flag is set. If the presets were moved and the crash reports
    // then failed, the next call finds no presets folder, counts it as done and goes on with the
    // crash reports.
    if (!moveEntry(oldFolder, QStringLiteral("presets"), QOV_ztnv7::CStorageLocation::getPresetDir())) {
        ASSERT_X(false, "Check permissions!!!");
        return false;
    }
    if (!moveEntry(oldFolder, QStringLiteral("CrashReports"), QOV_ztnv7::CStorageLocation::crashFilesPath()))
        return false;

    // Anything else the user kept there stays.
    if (oldFolder.isEmpty())
        QDir().rmdir(oldFolder.absolutePath());
    QOV_ztnv7::CSettings().setValue(movedKey, true);
    return true;
}
