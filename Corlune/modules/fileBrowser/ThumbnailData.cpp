/*
 * Holds a file's names, time and format as they were when last read; nothing here follows the
 * disk, so the owner calls update or moveToDirectory after a change.
 */
#include "ThumbnailData.h"

#include <loggerSupport/qovLog.h>

#include <correctionEngine/qovimageproxy.h>

#include <Qov/FileFormat.h>
#include <Qov/Metadata.h>

CFileBrowserThumbnailData::CFileBrowserThumbnailData(const QFileInfo& fileInfo, int format)
    : m_lastModified(fileInfo.lastModified())
    , m_format(format)
{
    setNames(fileInfo);
}

void CFileBrowserThumbnailData::setNames(const QFileInfo& fileInfo)
{
    m_fileName = fileInfo.fileName();
    m_filePath = fileInfo.filePath();
    m_completeBaseName = fileInfo.completeBaseName();
}

void CFileBrowserThumbnailData::update(const QFileInfo& fileInfo, int flags)
{
    // The names come first, because the format and the shoot date are read through m_filePath.
    setNames(fileInfo);
    if (flags & UpdateTime)
        m_lastModified = fileInfo.lastModified();
    if (flags & UpdateFormat)
        m_format = Qov::GetFileFormat(m_filePath.toStdString());
    if (flags & UpdateShootDate) {
        // A failed read leaves the date held before.
        if (const std::optional<QDateTime> date = readShootDate(m_filePath))
            m_shootDate = date;
    }
}

void CFileBrowserThumbnailData::moveToDirectory(const QDir& folder)
{
    // Only the new path is built here; the file itself is not moved, so it should already be there
    // for its time to be read.
    const QFileInfo moved(folder, m_fileName);
    setNames(moved);
    m_lastModified = moved.lastModified();
}

std::optional<QDateTime> readShootDate(const QString& filePath)
{
    const QString absolute = QFileInfo(filePath).absoluteFilePath();
    Qov::ImageStatus status;
    const std::shared_ptr<const Qov::Metadata::Metadata> metadata = Qov::Metadata::LoadMetadata(absolute.toStdString(),
                                                                                                status);
    if (!metadata || !status.IsOK()) {
        LOG_E("Error loading metadata from file: " << absolute << "\n" << QString::fromStdString(status.GetMessage()));
        return std::nullopt;
    }
    // The default date still fills the optional, so a file without a capture date counts as read.
    return metadataCaptureDateTime(*metadata).value_or(metadataDateTimeToQDateTime(Qov::Metadata::DateTime()));
}
