#include "unZipMod.h"

#include "zipCrypto.h"
#include "zipMod.h"

#include <loggerSupport/qovLog.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <unzip.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

namespace UnZipMod {

namespace {

constexpr qsizetype kBufferSize = 8192;
constexpr uLong kEncryptedFlag = 1u << 0;
constexpr uLong kDataDescriptorFlag = 1u << 3;
constexpr uLong kUtf8NameFlag = 1u << 11;
constexpr int kFailure = -1;

// Folders this extraction created, so a failed one can take them back.
using CreatedFolders = QStringList;

QString entryNameText(const QByteArray& raw, uLong flags)
{
    if (flags & kUtf8NameFlag)
        return QString::fromUtf8(raw);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder(raw);
    return decoder.hasError() ? QString::fromLatin1(raw) : decoded;
}

// Creates `folder` with its parents, recording each folder made.
bool makeFolder(const QString& folder, CreatedFolders& created)
{
    if (QFileInfo(folder).isDir())
        return true;
    QStringList missing;
    for (QString path = folder; !path.isEmpty() && !QFileInfo::exists(path); path = QFileInfo(path).path()) {
        missing.prepend(path);
        if (path == QFileInfo(path).path())
            break;
    }
    if (!QDir().mkpath(folder))
        return false;
    created << missing;
    return true;
}

// Removes the folders of a failed extraction that are still empty.
void removeCreatedFolders(const CreatedFolders& created)
{
    for (auto it = created.crbegin(); it != created.crend(); ++it)
        QDir().rmdir(*it);
}

void setModificationTime(const QString& path, quint32 dosDateTime)
{
    const qint64 seconds = ZipMod::fromDosDateTime(dosDateTime).toSecsSinceEpoch();
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = 0;
    utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

// The destination path of an entry, or an empty string when the entry would
// land outside `destination` (absolute names, names climbing out with "..").
QString targetPathOf(const QString& destination, const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return QString();
    const QString target = QDir::cleanPath(destination + QLatin1Char('/') + name);
    const QString root = QDir::cleanPath(destination);
    const QString rootWithSeparator = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if (!target.startsWith(rootWithSeparator))
        return QString();
    return target;
}

// Copies the current (unencrypted) entry, inflated and CRC-checked by minizip.
int copyPlainEntry(unzFile archive, QSaveFile& output, const QString& name, std::vector<char>& buffer)
{
    for (;;) {
        const int got = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (got < 0) {
            LOG_E("Error with zipfile in unzReadCurrentFile: " << got);
            return got;
        }
        if (got == 0)
            return UNZ_OK;
        if (output.write(buffer.data(), got) != got) {
            LOG_E("Error in writing extracted file: " << name);
            return kFailure;
        }
    }
}

// Copies the current entry opened raw: decrypts, inflates and checks the CRC
// itself, since the system's minizip has no decryption.
int copyEncryptedEntry(unzFile archive, const unz_file_info64& info, int method, const QByteArray& password,
                       QSaveFile& output, const QString& name, std::vector<char>& buffer)
{
    if (password.isEmpty()) {
        LOG_E("Entry is encrypted and no password was given: " << name);
        return kFailure;
    }
    if (method != 0 && method != Z_DEFLATED) {
        LOG_E("Unsupported compression method " << method << " of entry: " << name);
        return kFailure;
    }
    QOV_ztnv7::ZipCrypto::CCipher cipher(password);

    z_stream stream;
    std::memset(&stream, 0, sizeof(stream));
    if (method == Z_DEFLATED && inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return kFailure;
    struct CInflateEnd
    {
        z_stream* stream;
        bool active;
        ~CInflateEnd()
        {
            if (active)
                inflateEnd(stream);
        }
    } inflateGuard{&stream, method == Z_DEFLATED};

    QByteArray header;
    std::vector<char> inflated(kBufferSize);
    uLong crc = crc32(0L, Z_NULL, 0);
    quint64 size = 0;
    bool streamEnded = method != Z_DEFLATED;

    auto deliver = [&](const char* data, qsizetype count) -> bool {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(count));
        size += static_cast<quint64>(count);
        if (output.write(data, count) != count) {
            LOG_E("Error in writing extracted file: " << name);
            return false;
        }
        return true;
    };

    for (;;) {
        const int got = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (got < 0) {
            LOG_E("Error with zipfile in unzReadCurrentFile: " << got);
            return got;
        }
        if (got == 0)
            break;
        char* data = buffer.data();
        qsizetype count = got;
        if (header.size() < QOV_ztnv7::ZipCrypto::kHeaderSize) {
            const qsizetype take = qMin<qsizetype>(QOV_ztnv7::ZipCrypto::kHeaderSize - header.size(), count);
            header.append(data, take);
            data += take;
            count -= take;
            if (header.size() == QOV_ztnv7::ZipCrypto::kHeaderSize) {
                cipher.decrypt(header.data(), header.size());
                const auto check = static_cast<std::uint8_t>(header.at(header.size() - 1));
                const auto expected = static_cast<std::uint8_t>(
                    (info.flag & kDataDescriptorFlag) ? (info.dosDate >> 8) & 0xffu : (info.crc >> 24) & 0xffu);
                if (check != expected) {
                    LOG_E("Wrong password for entry: " << name);
                    return kFailure;
                }
            }
        }
        if (count == 0)
            continue;
        cipher.decrypt(data, count);
        if (method != Z_DEFLATED) {
            if (!deliver(data, count))
                return kFailure;
            continue;
        }
        stream.next_in = reinterpret_cast<Bytef*>(data);
        stream.avail_in = static_cast<uInt>(count);
        while (stream.avail_in > 0 && !streamEnded) {
            stream.next_out = reinterpret_cast<Bytef*>(inflated.data());
            stream.avail_out = static_cast<uInt>(inflated.size());
            const int result = inflate(&stream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END) {
                LOG_E("Error with zipfile in unzReadCurrentFile: " << result);
                return Z_DATA_ERROR;
            }
            const qsizetype produced = static_cast<qsizetype>(inflated.size()) - stream.avail_out;
            if (produced > 0 && !deliver(inflated.data(), produced))
                return kFailure;
            streamEnded = result == Z_STREAM_END;
        }
    }

    if (header.size() < QOV_ztnv7::ZipCrypto::kHeaderSize || !streamEnded || crc != info.crc
        || size != info.uncompressed_size) {
        LOG_E("Error with zipfile in unzCloseCurrentFile: " << UNZ_CRCERROR);
        return UNZ_CRCERROR;
    }
    return UNZ_OK;
}

int doExtractCurrentFile(unzFile archive, const QString& destination, const QByteArray& password,
                         CreatedFolders& created)
{
    unz_file_info64 info;
    int result = unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    QByteArray rawName(static_cast<qsizetype>(info.size_filename), '\0');
    if (result == UNZ_OK)
        result = unzGetCurrentFileInfo64(archive, &info, rawName.data(), static_cast<uLong>(rawName.size() + 1),
                                         nullptr, 0, nullptr, 0);
    if (result != UNZ_OK) {
        LOG_E("Error with zipfile in unzGetCurrentFileInfo: " << result);
        return result;
    }

    // Archives made on Windows may separate folders with backslashes.
    QString name = entryNameText(rawName, info.flag);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString target = targetPathOf(destination, name);
    if (target.isEmpty()) {
        LOG_W("Entry outside the destination folder skipped: " << name);
        return UNZ_OK;
    }

    if (name.endsWith(QLatin1Char('/'))) {
        if (!makeFolder(target, created)) {
            LOG_E("Cannot create directory: " << QFile::encodeName(target));
            return kFailure;
        }
        return UNZ_OK;
    }
    const QString folder = QFileInfo(target).path();
    if (!makeFolder(folder, created)) {
        LOG_E("Cannot create directory: " << QFile::encodeName(folder));
        return kFailure;
    }

    const bool encrypted = (info.flag & kEncryptedFlag) != 0;
    int method = 0;
    int level = 0;
    result = encrypted ? unzOpenCurrentFile3(archive, &method, &level, 1, nullptr) : unzOpenCurrentFile(archive);
    if (result != UNZ_OK) {
        LOG_E("Error with zipfile in unzOpenCurrentFilePassword: " << result);
        return result;
    }

    std::vector<char> buffer(kBufferSize, '\0');
    QSaveFile output(target);
    int status = UNZ_OK;
    if (!output.open(QIODevice::WriteOnly)) {
        LOG_E("Error opening file: " << name);
        status = kFailure;
    } else {
        status = encrypted ? copyEncryptedEntry(archive, info, method, password, output, name, buffer)
                           : copyPlainEntry(archive, output, name, buffer);
    }

    const int closed = unzCloseCurrentFile(archive);
    if (closed != UNZ_OK)
        LOG_E("Error with zipfile in unzCloseCurrentFile: " << closed);

    if (status == UNZ_OK && closed == UNZ_OK) {
        if (!output.commit()) {
            LOG_E("Error in writing extracted file: " << name);
            return kFailure;
        }
        setModificationTime(target, static_cast<quint32>(info.dosDate));
        return UNZ_OK;
    }
    output.cancelWriting();
    return status != UNZ_OK ? status : closed;
}

int doExtractAllFilesInZip(unzFile archive, const QString& destination, const QByteArray& password,
                           CreatedFolders& created)
{
    unz_global_info64 global;
    const int result = unzGetGlobalInfo64(archive, &global);
    if (result != UNZ_OK) {
        LOG_E("Error with zipfile in unzGetGlobalInfo: " << result);
        return result;
    }
    for (ZPOS64_T i = 0; i < global.number_entry; ++i) {
        const int status = doExtractCurrentFile(archive, destination, password, created);
        if (status != UNZ_OK)
            return status;
        if (i + 1 < global.number_entry) {
            const int next = unzGoToNextFile(archive);
            if (next != UNZ_OK) {
                LOG_E("Error with zipfile in unzGoToNextFile: " << next);
                return next;
            }
        }
    }
    return UNZ_OK;
}

bool doExtractOneFile(unzFile archive, const QString& destination, const QString& entry, const QByteArray& password,
                      CreatedFolders& created)
{
    const QByteArray narrowName = entry.toUtf8();
    // 2: compare names ignoring the case of ASCII letters.
    if (unzLocateFile(archive, narrowName.constData(), 2) != UNZ_OK) {
        LOG_E("File not found in the zip archive: " << narrowName);
        return false;
    }
    return doExtractCurrentFile(archive, destination, password, created) == UNZ_OK;
}

// An archive of no entries: only the end-of-central-directory record (and
// its comment). minizip refuses to open those, though they are valid.
bool isEmptyArchive(const QString& archive)
{
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 22 || file.size() > 22 + 0xffff)
        return false;
    const QByteArray bytes = file.readAll();
    const auto u16 = [&bytes](int at) {
        return quint16(quint8(bytes.at(at))) | quint16(quint16(quint8(bytes.at(at + 1))) << 8);
    };
    return bytes.startsWith(QByteArray("PK\x05\x06", 4)) && u16(8) == 0 && u16(10) == 0 && bytes.size() == 22 + u16(20);
}

} // namespace

bool extractZipArchive(const QString& destination, const QString& archive, const QString& entry,
                       const QByteArray& password)
{
    const QByteArray narrowArchive = QFile::encodeName(archive);
    unzFile handle = unzOpen64(narrowArchive.constData());
    if (!handle) {
        if (isEmptyArchive(archive))
            return true;
        LOG_E("Cannot open file: " << narrowArchive);
        return false;
    }
    const QString root = QDir(destination).absolutePath();
    CreatedFolders created;
    const bool extracted = entry.isEmpty() ? doExtractAllFilesInZip(handle, root, password, created) == UNZ_OK
                                           : doExtractOneFile(handle, root, entry, password, created);
    unzClose(handle);
    if (!extracted)
        removeCreatedFolders(created);
    return extracted;
}

} // namespace UnZipMod
