/*
 * Packs files into a zip archive and converts between local times and DOS timestamps. addToZipFile
 * opens one entry per file and feeds it block by block. Plain data goes straight to minizip, which
 * deflates it and tracks its size and CRC; with a password, a CEncryptedEntryWriter deflates and
 * encrypts the data and minizip stores the result raw. An encrypted entry needs a fixed order: the
 * CRC in a first pass, then the header, the data, finish, and the raw close with size and CRC.
 */
#include "zipMod.h"

#include "zipCrypto.h"

#include <loggerSupport/qovLog.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace ZipMod {

namespace {

constexpr qsizetype kBufferSize = 16384;
constexpr uLong kUtf8NameFlag = 1u << 11;
constexpr uLong kEncryptedFlag = 1u << 0;
constexpr qint64 kZip64Threshold = 0xFFFFFFFFLL;

// CRC-32 of a whole file; 0 when it cannot be opened.
uLong fileCrc(const QString& path, std::vector<char>& buffer)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    for (;;) {
        // The caller's buffer must hold at least kBufferSize bytes.
        const qint64 got = file.read(buffer.data(), kBufferSize);
        if (got <= 0)
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(got));
    }
    return crc;
}

// Deflates and encrypts one entry's data; minizip receives the raw bytes.
class CEncryptedEntryWriter
{
public:
    CEncryptedEntryWriter(zipFile archive, const QByteArray& password, int level)
        : m_archive(archive)
        , m_cipher(password)
        , m_out(kBufferSize)
    {
        std::memset(&m_stream, 0, sizeof(m_stream));
        // Negative window bits produce raw deflate, as zip entries need. m_ready records whether
        // there is a state to free, and writeHeader refuses to start without one.
        m_ready = deflateInit2(&m_stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~CEncryptedEntryWriter()
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }

    int writeHeader(uLong crcForCheck)
    {
        if (!m_ready)
            return ZIP_INTERNALERROR;
        // Must come before any write, because encrypting the header advances the cipher keys that
        // the data continues from. A CRC of 0xA1B2C3D4 gives the check byte 0xA1.
        QByteArray header = m_cipher.makeHeader(static_cast<std::uint8_t>((crcForCheck >> 24) & 0xffu));
        return zipWriteInFileInZip(m_archive, header.constData(), static_cast<unsigned>(header.size()));
    }

    int write(const char* data, qint64 size)
    {
        // CRC and size count the plain input, before deflate, because the zip directory declares
        // the uncompressed data.
        m_crc = crc32(m_crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(size));
        m_size += static_cast<quint64>(size);
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        m_stream.avail_in = static_cast<uInt>(size);
        return pump(Z_NO_FLUSH);
    }

    int finish() { return pump(Z_FINISH); }

    uLong crc() const { return m_crc; }
    quint64 size() const { return m_size; }

private:
    int pump(int flush)
    {
        for (;;) {
            m_stream.next_out = reinterpret_cast<Bytef*>(m_out.data());
            m_stream.avail_out = static_cast<uInt>(m_out.size());
            const int result = deflate(&m_stream, flush);
            // Only a stream error counts as failure. Z_BUF_ERROR merely says that no progress was
            // possible, which happens when the previous round filled the output exactly, and the
            // exit test below then ends the loop.
            if (result == Z_STREAM_ERROR)
                return ZIP_INTERNALERROR;
            const qsizetype produced = static_cast<qsizetype>(m_out.size()) - m_stream.avail_out;
            if (produced > 0) {
                // Encryption comes after compression, since encrypted bytes would hardly shrink,
                // and only the bytes produced may pass, or the keys would run ahead of the
                // reader's.
                m_cipher.encrypt(m_out.data(), produced);
                const int written = zipWriteInFileInZip(m_archive, m_out.data(), static_cast<unsigned>(produced));
                if (written != ZIP_OK)
                    return written;
            }
            // Without a flush, room left in the output means all input was taken. When finishing,
            // the loop goes on until deflate reports the end of its stream.
            if (flush == Z_FINISH ? result == Z_STREAM_END : m_stream.avail_out != 0)
                return ZIP_OK;
        }
    }

    zipFile m_archive;
    QOV_ztnv7::ZipCrypto::CCipher m_cipher;
    std::vector<char> m_out;
    z_stream m_stream;
    bool m_ready = false;
    uLong m_crc = crc32(0L, Z_NULL, 0);
    quint64 m_size = 0;
};

QString entryNameOf(const QString& element)
{
    qsizetype start = 0;
    // Stored names must be relative: "//a/b" becomes "a/b". The extractor skips names that begin
    // with a slash.
    while (start < element.size() && (element.at(start) == QLatin1Char('/') || element.at(start) == QLatin1Char('\\')))
        ++start;
    return element.mid(start);
}

} // namespace

quint32 toDosDateTime(const QDateTime& localTime)
{
    const QDateTime local = localTime.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    // Year 0 stands for 1980, so earlier dates cannot be stored. Month 1 lands at bit 21 and day 1
    // at bit 16 of the combined value.
    if (!date.isValid() || date.year() < 1980)
        return (1u << 21) | (1u << 16);
    // 2024-03-15 gives 44 << 9 | 3 << 5 | 15 = 0x586F, and 10:30:45 gives 10 << 11 | 30 << 5 | 22
    // = 0x53D6, together 0x586F53D6. Seconds are stored halved, so 45 comes back as 44.
    const quint32 dosDate = (static_cast<quint32>(date.year() - 1980) << 9) | (static_cast<quint32>(date.month()) << 5)
                            | static_cast<quint32>(date.day());
    const quint32 dosTime = (static_cast<quint32>(time.hour()) << 11) | (static_cast<quint32>(time.minute()) << 5)
                            | static_cast<quint32>(time.second() / 2);
    return (dosDate << 16) | dosTime;
}

QDateTime fromDosDateTime(quint32 dosDateTime)
{
    const quint32 dosDate = dosDateTime >> 16;
    const quint32 dosTime = dosDateTime & 0xffffu;
    const QDate date(static_cast<int>((dosDate >> 9) & 0x7fu) + 1980, static_cast<int>((dosDate >> 5) & 0x0fu),
                     static_cast<int>(dosDate & 0x1fu));
    const QTime time(static_cast<int>((dosTime >> 11) & 0x1fu), static_cast<int>((dosTime >> 5) & 0x3fu),
                     static_cast<int>((dosTime & 0x1fu) * 2));
    return QDateTime(date, time, Qt::LocalTime);
}

bool addToZipFile(const QString& archivePath, int mode, const QString& baseFolder, const QStringList& files, int level,
                  const QByteArray& password)
{
    std::vector<char> buffer(kBufferSize, '\0');
    const QByteArray narrowArchive = QFile::encodeName(archivePath);
    const bool encrypt = !password.isEmpty();

    int status = ZIP_OK;
    zipFile archive = zipOpen64(narrowArchive.constData(), mode);
    if (archive) {
        LOG_I("Creating zip file: " << narrowArchive);
    } else {
        LOG_E("Error opening zip file: " << narrowArchive);
        status = -1;
    }

    for (qsizetype i = 0; archive && status == ZIP_OK && i < files.size(); ++i) {
        const QString& element = files.at(i);
        const QString source = QDir::cleanPath(baseFolder + QLatin1Char('/') + element);
        const QByteArray narrowSource = QFile::encodeName(source);
        const QFileInfo sourceInfo(source);

        zip_fileinfo fileInfo;
        std::memset(&fileInfo, 0, sizeof(fileInfo));
        fileInfo.dosDate = sourceInfo.exists() ? toDosDateTime(sourceInfo.lastModified()) : 0;

        // The header with its check byte precedes the data, so the CRC has to be known beforehand
        // and the file is read twice.
        const uLong crcForCheck = encrypt ? fileCrc(source, buffer) : 0;
        // Has to be decided when the entry is opened, because the local header is written then and
        // a size of 4 GiB needs the wider fields.
        const int zip64 = sourceInfo.exists() && sourceInfo.size() >= kZip64Threshold ? 1 : 0;
        const QByteArray entryName = entryNameOf(element).toUtf8();

        // The encrypted bit is set by hand, as minizip only sees raw bytes; the extractor relies
        // on it to choose decryption.
        const uLong flags = kUtf8NameFlag | (encrypt ? kEncryptedFlag : 0u);
        const int opened = zipOpenNewFileInZip4_64(archive, entryName.constData(), &fileInfo, nullptr, 0, nullptr, 0,
                                                   nullptr, Z_DEFLATED, level, encrypt ? 1 : 0, -MAX_WBITS, 8,
                                                   Z_DEFAULT_STRATEGY, nullptr, 0, 0, flags, zip64);
        if (opened != ZIP_OK) {
            LOG_E("Error opening zipfile: " << element);
            status = -1;
            break;
        }

        QFile input(source);
        if (!input.open(QIODevice::ReadOnly)) {
            LOG_E("Error opening for reading: " << narrowSource);
            status = -1;
            break;
        }

        // Built anew for each file, because the keys must start from the password for every entry,
        // as they do when reading.
        CEncryptedEntryWriter encrypted(archive, password, level);
        if (encrypt)
            status = encrypted.writeHeader(crcForCheck);

        while (status == ZIP_OK) {
            const qint64 got = input.read(buffer.data(), kBufferSize);
            if (got < 0) {
                LOG_E("Error reading: " << source);
                status = -1;
                break;
            }
            if (got == 0)
                break;
            status = encrypt ? encrypted.write(buffer.data(), got)
                             : zipWriteInFileInZip(archive, buffer.data(), static_cast<unsigned>(got));
            if (status < 0)
                LOG_E("Error writing zipfile: " << source);
        }
        input.close();
        if (encrypt && status == ZIP_OK) {
            // deflate may still hold back output after the last write, so it is drained before the
            // entry is closed.
            status = encrypted.finish();
            // The header check byte came from the first pass; a file that
            // changed in between would not decrypt.
            if (status == ZIP_OK && encrypted.crc() != crcForCheck) {
                LOG_E("Error reading: " << source << " changed while it was packed");
                status = -1;
            }
        }

        if (status < 0) {
            status = -1;
            break;
        }
        // For a raw entry minizip cannot work out the uncompressed size and CRC, so both are
        // handed over.
        const int closed = encrypt ? zipCloseFileInZipRaw64(archive, encrypted.size(), encrypted.crc())
                                   : zipCloseFileInZip(archive);
        if (closed != ZIP_OK) {
            LOG_E("Error closing zipfile: " << source);
            status = closed;
        }
    }

    // Closes after a failed file too, which writes the directory and releases the handle. Success
    // needs both the files and this close to be without error.
    const int closeResult = archive ? zipClose(archive, nullptr) : ZIP_PARAMERROR;
    if (closeResult != ZIP_OK)
        LOG_E("Error in closing: " << narrowArchive);
    return status == ZIP_OK && closeResult == ZIP_OK;
}

} // namespace ZipMod
