/*
 * Keeps bare file names beside one cleaned folder path, replaced together in showFolder(), and
 * builds full paths from them on demand.
 */
#include "FolderFileListing.h"

#include <QDir>

CFolderFileListing::CFolderFileListing(QObject* parent)
    : IFolderListing(parent)
{
}

void CFolderFileListing::showFolder(const QString& folder, bool rememberAsLast)
{
    const QDir dir(folder);
    m_folder = QDir::cleanPath(dir.absolutePath());
    m_files = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    if (rememberAsLast)
        m_lastFolder = m_folder;
    // Emitted last, so a receiver reading rows from its slot already sees the new folder.
    emit listingFinished();
}

QString CFolderFileListing::filePath(int row) const
{
    if (row < 0 || row >= m_files.size())
        return QString();
    return QDir(m_folder).filePath(m_files.at(row));
}

QString CFolderFileListing::displayName(int row) const
{
    if (row < 0 || row >= m_files.size())
        return QString();
    return m_files.at(row);
}
