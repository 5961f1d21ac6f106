/*
 * Transfers blocks of bytes at given offsets of one file, whose descriptor is opened by the
 * constructor and closed by the destructor. Partial transfers are continued until the block is
 * complete, and a read can return the block's CRC for the caller to compare with the one it
 * recorded.
 */
#include "DiskCacheSlotFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <limits>

namespace DiskCache {

quint32 crc32Of(const char* data, qint64 length)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    while (length > 0) {
        // zlib takes the length as a uInt, so longer data goes in pieces, each continuing the CRC
        // of the one before.
        const uInt chunk = static_cast<uInt>(std::min<qint64>(length, std::numeric_limits<uInt>::max()));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), chunk);
        data += chunk;
        length -= chunk;
    }
    return static_cast<quint32>(crc);
}

CDiskCacheSlotFile::CDiskCacheSlotFile(const QString& path, bool readOnly)
    : m_path(path)
{
    const QByteArray native = QFile::encodeName(path);
    if (!readOnly) {
        m_fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
        m_writable = m_fd >= 0;
    }
    // Reached for a read-only request and when opening for writing failed; the file then stays
    // marked as not writable.
    if (m_fd < 0)
        m_fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
}

CDiskCacheSlotFile::~CDiskCacheSlotFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

qint64 CDiskCacheSlotFile::size() const
{
    struct stat status
    {
    };
    return m_fd >= 0 && ::fstat(m_fd, &status) == 0 ? qint64(status.st_size) : 0;
}

bool CDiskCacheSlotFile::write(qint64 offset, const QByteArray& bytes, qint64 slotSize)
{
    if (!isWritable() || offset < 0 || bytes.isEmpty() || bytes.size() > slotSize)
        return false;
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::pwrite(m_fd, data, static_cast<size_t>(left), static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR)
            continue;
        // By now part of the slot may hold new bytes, so after a failure its old content cannot be
        // counted on.
        if (written <= 0)
            return false;
        data += written;
        offset += written;
        left -= written;
    }
    return true;
}

QByteArray CDiskCacheSlotFile::read(qint64 offset, qint64 length, quint32* crc) const
{
    if (crc)
        *crc = 0;
    // The size is checked before the buffer is allocated, so a length beyond the file costs no
    // memory.
    if (!isValid() || offset < 0 || length <= 0 || size() < offset + length)
        return QByteArray();
    QByteArray bytes(length, Qt::Uninitialized);
    qint64 done = 0;
    while (done < length) {
        const ssize_t got = ::pread(m_fd, bytes.data() + done, static_cast<size_t>(length - done),
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        // 0 means the file ended early, for example because it shrank after the size check. No
        // partial block is returned, and the CRC stays 0.
        if (got <= 0)
            return QByteArray();
        done += got;
    }
    if (crc)
        *crc = crc32Of(bytes.constData(), bytes.size());
    return bytes;
}

} // namespace DiskCache
