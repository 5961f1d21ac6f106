#pragma once

// The data file of the thumbnail disk cache: fixed-size slots, each holding
// one encoded image from its first byte (no header). Reads and writes are
// positioned (pread/pwrite) on one descriptor, so several threads may read
// at once; the cache front serialises writes against reads with its lock.
// A new file is created readable and writable by its owner only.

#include <QByteArray>
#include <QString>

namespace DiskCache {

// CRC-32 as zlib and PNG compute it.
quint32 crc32Of(const char* data, qint64 length);

class CDiskCacheSlotFile
{
public:
    // Opens the file for reading and writing (created when missing), or
    // only for reading when readOnly is set or writing is refused. A
    // read-only opening never creates the file.
    CDiskCacheSlotFile(const QString& path, bool readOnly);
    ~CDiskCacheSlotFile();
    CDiskCacheSlotFile(const CDiskCacheSlotFile&) = delete;
    CDiskCacheSlotFile& operator=(const CDiskCacheSlotFile&) = delete;

    bool isValid() const { return m_fd >= 0; }
    bool isWritable() const { return m_fd >= 0 && m_writable; }
    qint64 size() const;
    const QString& path() const { return m_path; }

    // Writes the bytes at offset when they fit into one slot of slotSize
    // bytes; nothing is written past the slot. False on any failure.
    bool write(qint64 offset, const QByteArray& bytes, qint64 slotSize);
    // The length bytes at offset and their CRC-32; empty when the file is
    // shorter than offset + length or cannot be read.
    QByteArray read(qint64 offset, qint64 length, quint32* crc = nullptr) const;

private:
    QString m_path;
    int m_fd = -1;
    bool m_writable = false;
};

} // namespace DiskCache
