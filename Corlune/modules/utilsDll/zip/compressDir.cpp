/*
 * Packs a folder tree into a zip archive, optionally deleting what was packed, and unpacks
 * archives within limits. Packing walks the tree into a list of relative paths and hands it to
 * ZipMod; that list then serves both as the result, empty meaning failure, and as the exact set of
 * files to delete.
 */
#include "compressDir.h"

#include "unZipMod.h"
#include "zipMod.h"

#include <loggerSupport/qovLog.h>

#include <QStringList>

namespace QOV_ztnv7 {

namespace {

// The path in double quotes, with a backslash before each quote or backslash.
QString quoted(const QString& path)
{
    QString escaped = path;
    // Backslashes go first: a"b becomes a\"b, whereas in the reverse order the backslash just
    // added would itself be doubled, giving a\\"b.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Appends the files below relativePath as paths relative to root, such as sub/a.txt; an empty
// relativePath starts at root itself. Folders are not listed, so an empty one leaves no trace in
// the archive.
void collectFiles(const QDir& root, const QString& relativePath, QStringList& files)
{
    const QDir folder(relativePath.isEmpty() ? root.absolutePath() : root.absoluteFilePath(relativePath));
    const QFileInfoList entries = folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot,
                                                       QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        const QString path = relativePath.isEmpty() ? entry.fileName()
                                                    : relativePath + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            // Linked folders are not followed: a link to a parent would
            // never end.
            if (!entry.isSymLink())
                collectFiles(root, path, files);
        } else {
            files << path;
        }
    }
}

bool removePathItems(const QDir& folder, const QStringList& files)
{
    bool result = true;
    for (const QString& relativePath : files) {
        const QString fullPath = folder.absoluteFilePath(relativePath);
        const QFileInfo info(fullPath);
        // exists() follows links and is false for a dangling one, hence the extra isSymLink()
        // test. A link to a folder is removed as a link, and the folder it points to keeps its
        // content. An item already gone counts as a failure.
        const bool removed = info.isDir() && !info.isSymLink()
                                 ? QDir(fullPath).removeRecursively()
                                 : (info.exists() || info.isSymLink()) && QFile::remove(fullPath);
        if (!removed) {
            LOG_W("Cannot remove item: " << quoted(fullPath));
            result = false;
        }
    }
    return result;
}

QStringList doCompressDir(const QDir& folder, const QFileInfo& archive)
{
    LOG_D("Try to compress all files in folder: " << folder.absolutePath());
    QStringList files;
    collectFiles(folder, QString(), files);
    ASSERT_X_RETURN_VALUE(!files.isEmpty(), "No files to compress", QStringList());
    if (!ZipMod::addToZipFile(archive.absoluteFilePath(), 0, folder.absolutePath(), files, 9, QByteArray()))
        return QStringList();
    return files;
}

} // namespace

bool CompressDir(const QDir& folder, const QFileInfo& archive)
{
    return !doCompressDir(folder, archive).isEmpty();
}

bool CompressDirAndClearContent(const QDir& folder, const QFileInfo& archive)
{
    const QStringList files = doCompressDir(folder, archive);
    LOG_D("delete all compressed files in folder: " << folder.absolutePath());
    // After a failed packing the list is empty, so nothing is deleted.
    removePathItems(folder, files);
    return !files.isEmpty();
}

bool DecompressFiles(const QFileInfo& archive, const QDir& destination, const QString& password,
                     const UnZipMod::CExtractLimits& limits, QStringList* skipped)
{
    return UnZipMod::extractZipArchive(destination.absolutePath(), archive.absoluteFilePath(), QString(),
                                       password.toUtf8(), limits, skipped);
}

} // namespace QOV_ztnv7
