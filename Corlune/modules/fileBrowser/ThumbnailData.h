#pragma once

// What the browser knows about one listed file: name, path, modification
// time, format code, the last load error, the decoded size and the shoot
// date, which is read from the file's metadata only when asked for.

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSize>
#include <QString>

#include <optional>

class CFileBrowserThumbnailData
{
public:
    enum UpdateFlag
    {
        UpdateTime = 1,
        UpdateShootDate = 2,
        UpdateFormat = 4,
    };

    CFileBrowserThumbnailData(const QFileInfo& fileInfo, int format);

    const QDateTime& lastModified() const { return m_lastModified; }
    const QString& fileName() const { return m_fileName; }
    const QString& filePath() const { return m_filePath; }
    // The file name without its last suffix, as the rows show it.
    const QString& completeBaseName() const { return m_completeBaseName; }
    int format() const { return m_format; }
    void setFormat(int format) { m_format = format; }
    const QString& errorText() const { return m_errorText; }
    void setErrorText(const QString& text) { m_errorText = text; }
    const QSize& imageSize() const { return m_imageSize; }
    void setImageSize(const QSize& size) { m_imageSize = size; }

    // Name and path always; the rest as the flags say.
    void update(const QFileInfo& fileInfo, int flags);
    // The file moved into another folder under its name; what was read of
    // it stays.
    void moveToDirectory(const QDir& folder);

    // Invalid until read; a file whose metadata cannot be read stays unread.
    const std::optional<QDateTime>& shootDate() const { return m_shootDate; }
    void setShootDate(const QDateTime& date) { m_shootDate = date; }
    bool isShootDateRead() const { return m_shootDate.has_value(); }
    void forgetShootDate() { m_shootDate.reset(); }

private:
    void setNames(const QFileInfo& fileInfo);

    QDateTime m_lastModified;
    QString m_fileName;
    QString m_filePath;
    QString m_completeBaseName;
    int m_format = -1;
    QString m_errorText;
    QSize m_imageSize = QSize(-1, -1);
    std::optional<QDateTime> m_shootDate;
};

// The capture date of the file, with its time-zone offset when recorded;
// nothing when the metadata cannot be read. A file without a capture date
// gives the framework's default date. Any thread.
std::optional<QDateTime> readShootDate(const QString& filePath);
