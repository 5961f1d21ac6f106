/*
 * Extracts a zip archive in two phases: each accepted file entry is first written to a hidden
 * staged file beside its target, and the staged files are renamed into place only after the whole
 * run has succeeded. extractZipArchive opens and positions the archive, has its limits checked,
 * then drives one CExtraction, which holds the staged files and the folders made. Entry bytes pass
 * through one shared buffer into a CEntrySink, either inflated by minizip or decrypted and
 * inflated here. commit must follow the last entry, and rollBack clears up when extraction or
 * commit fails.
 */
#include "unZipMod.h"

#include "unZipCheck.h"
#include "zipCrypto.h"
#include "zipMod.h"

#include <loggerSupport/qovLog.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <unzip.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace UnZipMod {

namespace {

constexpr qsizetype kBufferSize = 8192;
// The three flags are bits of an entry's general purpose flag word: bit 0, bit 3 and bit 11.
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
    // A name without the flag is still tried as UTF-8 first. Only when that fails is it read as
    // Latin-1, which accepts every byte: E9 74 is not valid UTF-8 and becomes "ét".
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder(raw);
    return decoder.hasError() ? QString::fromLatin1(raw) : decoded;
}

// Creates `folder` with its parents, recording each folder made.
bool makeFolder(const QString& folder, CreatedFolders& created)
{
    // A folder that already exists is not recorded, so a rollback leaves it alone.
    if (QFileInfo(folder).isDir())
        return true;
    QStringList missing;
    // Climbs from the folder to its first existing ancestor, before mkpath makes the gaps
    // invisible. Prepending keeps parents ahead of children: for /out/a/b with only /out present,
    // the list is /out/a, /out/a/b. The inner test ends the climb at a path that is its own
    // parent.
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
    // Goes backwards so that children leave before their parents; rmdir refuses a folder that
    // still holds something, so content from elsewhere survives.
    for (auto it = created.crbegin(); it != created.crend(); ++it)
        QDir().rmdir(*it);
}

void setModificationTime(const QString& path, quint32 dosDateTime)
{
    const qint64 seconds = ZipMod::fromDosDateTime(dosDateTime).toSecsSinceEpoch();
    struct timespec times[2];
    times[0].tv_sec = 0;
    // UTIME_OMIT leaves the access time as it is; only the modification time, in the second slot,
    // is set.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = 0;
    utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

// The destination path of an entry, or an empty string when the entry would
// land outside `destination` (absolute names, names climbing out with "..")
// or has no usable name (empty, or holding a zero character).
QString targetPathOf(const QString& destination, const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QChar(0)))
        return QString();
    // cleanPath folds "." and ".." as text, so the prefix test below sees the final path. The root
    // needs its trailing slash there: with root /out, the name "../outer/x" becomes /outer/x,
    // which starts with /out but not with /out/. A name such as "a/.." folds to the root itself
    // and is refused too.
    const QString target = QDir::cleanPath(destination + QLatin1Char('/') + name);
    const QString root = QDir::cleanPath(destination);
    const QString rootWithSeparator = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if (!target.startsWith(rootWithSeparator))
        return QString();
    return target;
}

// Where an entry's bytes go: its staged file, checked against the sizes and
// CRC its directory entry declares. Writing past the declared size fails, so
// no entry is inflated further than it claims.
class CEntrySink
{
public:
    CEntrySink(QFile& output, const unz_file_info64& info, const QString& name)
        : m_output(output)
        , m_info(info)
        , m_name(name)
    {
    }

    bool write(const char* data, qsizetype count)
    {
        // Tested before the CRC and the file are touched, so m_size never passes the declared
        // size. With 100 bytes declared and 90 written, a block of 11 is refused whole.
        if (m_size + static_cast<quint64>(count) > m_info.uncompressed_size) {
            LOG_E("Entry holds more than the " << m_info.uncompressed_size << " bytes it declares: " << m_name);
            return false;
        }
        m_crc = crc32(m_crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(count));
        m_size += static_cast<quint64>(count);
        if (m_output.write(data, count) != count) {
            LOG_E("Error in writing extracted file: " << m_name);
            return false;
        }
        return true;
    }

    // All the declared bytes arrived and match the declared CRC.
    bool complete() const
    {
        if (m_size == m_info.uncompressed_size && m_crc == m_info.crc)
            return true;
        LOG_E("Entry data does not match its declared size and CRC: " << m_name);
        return false;
    }

private:
    // The sink only borrows these three, so the file, the entry info and the name must outlive it.
    QFile& m_output;
    const unz_file_info64& m_info;
    const QString& m_name;
    uLong m_crc = crc32(0L, Z_NULL, 0);
    quint64 m_size = 0;
};

// Copies the current (unencrypted) entry, inflated by minizip.
int copyPlainEntry(unzFile archive, CEntrySink& sink, std::vector<char>& buffer)
{
    for (;;) {
        const int got = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (got < 0) {
            LOG_E("Error with zipfile in unzReadCurrentFile: " << got);
            return got;
        }
        // Zero means the end of the entry's data. Only here can a short entry be noticed, since
        // write refuses only an excess.
        if (got == 0)
            return sink.complete() ? UNZ_OK : UNZ_CRCERROR;
        if (!sink.write(buffer.data(), got))
            return kFailure;
    }
}

// Copies the current entry opened raw: decrypts and inflates it itself,
// since the system's minizip has no decryption.
int copyEncryptedEntry(unzFile archive, const unz_file_info64& info, int method, const QByteArray& password,
                       CEntrySink& sink, const QString& name, std::vector<char>& buffer)
{
    // Checked before any byte is read, so a missing password is reported as such and not as a
    // wrong one.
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
    // inflateInit2 reads the allocator and input fields, so they must be zero beforehand.
    std::memset(&stream, 0, sizeof(stream));
    // Negative window bits select raw deflate, the form zip entries use, with no zlib header or
    // trailer.
    if (method == Z_DEFLATED && inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return kFailure;
    // Frees the inflate state on each of the many returns below; a stored entry never set one up,
    // so the guard is inactive for it.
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
    // A stored entry has no deflate stream to finish, so it starts as ended and passes the final
    // test.
    bool streamEnded = method != Z_DEFLATED;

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
        // The encryption header comes ahead of the data and may be split over several reads, so it
        // is gathered until complete. With 5 bytes held and 8192 read, take is 7 and the other
        // 8185 bytes are entry data.
        if (header.size() < QOV_ztnv7::ZipCrypto::kHeaderSize) {
            const qsizetype take = qMin<qsizetype>(QOV_ztnv7::ZipCrypto::kHeaderSize - header.size(), count);
            header.append(data, take);
            data += take;
            count -= take;
            if (header.size() == QOV_ztnv7::ZipCrypto::kHeaderSize) {
                // The header has to pass through the cipher even though only its last byte is
                // used: decrypting it brings the keys to the state in which the data was
                // encrypted.
                cipher.decrypt(header.data(), header.size());
                const auto check = static_cast<std::uint8_t>(header.at(header.size() - 1));
                // The last header byte repeats a known value: the high byte of the CRC, or of the
                // DOS time when a data descriptor follows. A CRC of 0xA1B2C3D4 expects 0xA1. One
                // byte lets about 1 in 256 wrong passwords through; those are left to inflate and
                // the CRC comparison to catch.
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
        // Decrypts in place. The keys carry over from one read to the next, so every byte must
        // pass here exactly once and in order.
        cipher.decrypt(data, count);
        if (method != Z_DEFLATED) {
            if (!sink.write(data, count))
                return kFailure;
            continue;
        }
        stream.next_in = reinterpret_cast<Bytef*>(data);
        stream.avail_in = static_cast<uInt>(count);
        // One block of input can inflate to many blocks of output, so the output buffer is emptied
        // into the sink and offered again each round. Input behind the end of the deflate stream
        // is ignored.
        while (stream.avail_in > 0 && !streamEnded) {
            stream.next_out = reinterpret_cast<Bytef*>(inflated.data());
            stream.avail_out = static_cast<uInt>(inflated.size());
            const int result = inflate(&stream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END) {
                LOG_E("Error with zipfile in unzReadCurrentFile: " << result);
                return Z_DATA_ERROR;
            }
            // inflate lowers avail_out by what it wrote: 8192 bytes offered and 8000 left means
            // 192 produced.
            const qsizetype produced = static_cast<qsizetype>(inflated.size()) - stream.avail_out;
            if (produced > 0 && !sink.write(inflated.data(), produced))
                return kFailure;
            streamEnded = result == Z_STREAM_END;
        }
    }

    // The data may end early without a read error, so a cut header, an unfinished deflate stream
    // and a size or CRC mismatch are all tested here.
    if (header.size() < QOV_ztnv7::ZipCrypto::kHeaderSize || !streamEnded || !sink.complete())
        return UNZ_CRCERROR;
    return UNZ_OK;
}

// What one extraction has made so far. Entries are written to hidden staged
// files beside their targets and put in place only once every entry was
// read whole; a failure removes the staged files and the folders made.
class CExtraction
{
public:
    CExtraction(const QString& root, const QByteArray& password)
        : m_root(root)
        , m_password(password)
        , m_buffer(kBufferSize, '\0')
    {
    }

    int extractCurrentFile(unzFile archive);
    // Entries left out because their name would leave the destination or is no name.
    const QStringList& skipped() const { return m_skipped; }
    // Moves every staged file to its target; false when one cannot move.
    bool commit();
    void rollBack();

private:
    struct CStaged
    {
        QString staged;
        QString target;
        quint32 dosDate;
    };

    bool openStaged(QFile& file, const QString& target);

    QString m_root;
    QByteArray m_password;
    std::vector<char> m_buffer;
    CreatedFolders m_createdFolders;
    std::vector<CStaged> m_staged;
    // Grows with every name tried and is never reset, so two entries of one extraction cannot
    // share a staged name, even in the same folder.
    int m_stagedNames = 0;
    QStringList m_skipped;
};

bool CExtraction::openStaged(QFile& file, const QString& target)
{
    const QString folder = QFileInfo(target).path() + QLatin1Char('/');
    // A leftover of an extraction that was killed may hold a name; the next
    // free one is taken.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        file.setFileName(folder + QStringLiteral(".unzip%1.part").arg(m_stagedNames++));
        // NewOnly makes the open fail on an existing file instead of truncating it. If the name
        // turns out not to exist, the failure has another cause, such as a folder that cannot be
        // written, and further names would not help.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        if (!file.exists())
            return false;
    }
    return false;
}

int CExtraction::extractCurrentFile(unzFile archive)
{
    unz_file_info64 info;
    int result = unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    // One byte more than the name: minizip ends it with a zero.
    std::vector<char> rawName(info.size_filename + 1, '\0');
    if (result == UNZ_OK)
        result = unzGetCurrentFileInfo64(archive, &info, rawName.data(), static_cast<uLong>(rawName.size()), nullptr, 0,
                                         nullptr, 0);
    if (result != UNZ_OK) {
        LOG_E("Error with zipfile in unzGetCurrentFileInfo: " << result);
        return result;
    }

    // Archives made on Windows may separate folders with backslashes.
    QString name = entryNameText(QByteArray(rawName.data(), static_cast<qsizetype>(info.size_filename)), info.flag);
    // Has to come before targetPathOf, which knows only forward slashes: "..\x" must be judged as
    // "../x".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString target = targetPathOf(m_root, name);
    if (target.isEmpty()) {
        LOG_W("Entry outside the destination folder skipped: " << name);
        m_skipped.append(name);
        // Reported as success so that the remaining entries are still extracted; the caller learns
        // of it through skipped().
        return UNZ_OK;
    }

    // A trailing slash marks a folder entry. The test looks at the name because cleanPath has
    // already dropped the slash from the target. A folder entry has no data to open or stage.
    if (name.endsWith(QLatin1Char('/'))) {
        if (!makeFolder(target, m_createdFolders)) {
            LOG_E("Cannot create directory: " << QFile::encodeName(target));
            return kFailure;
        }
        return UNZ_OK;
    }
    // An archive need not list the folders of its files, so the parent is created here as well.
    const QString folder = QFileInfo(target).path();
    if (!makeFolder(folder, m_createdFolders)) {
        LOG_E("Cannot create directory: " << QFile::encodeName(folder));
        return kFailure;
    }
    // A file cannot be renamed over a folder, so this is caught now and not when commit is already
    // moving files.
    if (QFileInfo(target).isDir()) {
        LOG_E("A folder stands where an entry goes: " << name);
        return kFailure;
    }

    const bool encrypted = (info.flag & kEncryptedFlag) != 0;
    int method = 0;
    int level = 0;
    // Raw mode, the 1, hands out the stored bytes as they are and reports the compression method,
    // which copyEncryptedEntry needs. Otherwise minizip inflates the data itself and method stays
    // unused.
    result = encrypted ? unzOpenCurrentFile3(archive, &method, &level, 1, nullptr) : unzOpenCurrentFile(archive);
    if (result != UNZ_OK) {
        LOG_E("Error with zipfile in unzOpenCurrentFilePassword: " << result);
        return result;
    }

    QFile output;
    int status = UNZ_OK;
    if (!openStaged(output, target)) {
        LOG_E("Error opening file: " << name);
        status = kFailure;
    } else {
        // Recorded before the first byte is copied, so that rollBack also finds a file that was
        // only partly written.
        m_staged.push_back({output.fileName(), target, static_cast<quint32>(info.dosDate)});
        CEntrySink sink(output, info, name);
        status = encrypted ? copyEncryptedEntry(archive, info, method, m_password, sink, name, m_buffer)
                           : copyPlainEntry(archive, sink, m_buffer);
        // Flushing brings out write errors of data still buffered in QFile. An earlier failure
        // keeps its own code.
        if (!output.flush())
            status = status == UNZ_OK ? kFailure : status;
        output.close();
    }

    // Reached on failed copies too, because the entry must be closed whatever happened. The copy's
    // error takes precedence over the one from closing.
    const int closed = unzCloseCurrentFile(archive);
    if (closed != UNZ_OK)
        LOG_E("Error with zipfile in unzCloseCurrentFile: " << closed);
    return status != UNZ_OK ? status : closed;
}

bool CExtraction::commit()
{
    bool moved = true;
    for (const CStaged& file : m_staged) {
        // Staged file and target share a folder, so the rename stays within one file system, and
        // it replaces an existing file. Two entries with the same target are moved in archive
        // order, so the last one remains. After the first failure moved stays false, and that
        // staged file and all later ones are deleted.
        if (moved
            && std::rename(QFile::encodeName(file.staged).constData(), QFile::encodeName(file.target).constData())
                   != 0) {
            LOG_E("Cannot put the extracted file in place: " << file.target);
            moved = false;
        }
        if (moved)
            setModificationTime(file.target, file.dosDate);
        else
            QFile::remove(file.staged);
    }
    // Nothing staged is left on either outcome, so a rollBack after a failed commit has only
    // folders to deal with.
    m_staged.clear();
    return moved;
}

void CExtraction::rollBack()
{
    // Files go first, since a folder still holding a staged file could not be removed.
    for (const CStaged& file : m_staged)
        QFile::remove(file.staged);
    m_staged.clear();
    removeCreatedFolders(m_createdFolders);
}

int extractAllFiles(unzFile archive, CExtraction& extraction)
{
    int result = UNZ_OK;
    // The limit check left the archive at its first entry.
    do {
        result = extraction.extractCurrentFile(archive);
        if (result != UNZ_OK)
            return result;
        result = unzGoToNextFile(archive);
    } while (result == UNZ_OK);
    // Running off the end of the list is the normal way out of the loop; other codes mean a
    // directory that could not be read.
    if (result != UNZ_END_OF_LIST_OF_FILE) {
        LOG_E("Error with zipfile in unzGoToNextFile: " << result);
        return result;
    }
    return UNZ_OK;
}

// An archive of no entries: only the end-of-central-directory record (and
// its comment). minizip refuses to open those, though they are valid.
bool isEmptyArchive(const QString& archive)
{
    QFile file(archive);
    // The record has 22 fixed bytes plus a comment of at most 65535, so larger files are turned
    // down before they are read into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() < 22 || file.size() > 22 + 0xffff)
        return false;
    const QByteArray bytes = file.readAll();
    const auto u16 = [&bytes](int at) {
        return quint16(quint8(bytes.at(at))) | quint16(quint16(quint8(bytes.at(at + 1))) << 8);
    };
    // Offsets 8 and 10 hold the entry counts for this disk and in total, offset 20 the comment
    // length, all little-endian. A comment of 5 bytes requires a file of exactly 27.
    return bytes.startsWith(QByteArray("PK\x05\x06", 4)) && u16(8) == 0 && u16(10) == 0 && bytes.size() == 22 + u16(20);
}

} // namespace

bool extractZipArchive(const QString& destination, const QString& archive, const QString& entry,
                       const QByteArray& password, const CExtractLimits& limits, QStringList* skipped)
{
    const QByteArray narrowArchive = QFile::encodeName(archive);
    unzFile handle = unzOpen64(narrowArchive.constData());
    if (!handle) {
        if (isEmptyArchive(archive))
            return true;
        LOG_E("Cannot open file: " << narrowArchive);
        return false;
    }
    // Closes the archive on every return from here on.
    const struct CCloseArchive
    {
        unzFile handle;
        ~CCloseArchive() { unzClose(handle); }
    } closeGuard{handle};

    if (!entry.isEmpty()) {
        const QByteArray narrowName = entry.toUtf8();
        // 2: compare names ignoring the case of ASCII letters.
        if (unzLocateFile(handle, narrowName.constData(), 2) != UNZ_OK) {
            LOG_E("File not found in the zip archive: " << narrowName);
            return false;
        }
    }
    // With a single entry only that one is measured. The check also leaves the archive at the
    // entry where extraction has to begin.
    if (checkArchiveLimits(handle, limits, !entry.isEmpty()) != UNZ_OK) {
        LOG_E("Archive refused, it passes the extraction limits: " << narrowArchive);
        return false;
    }

    CExtraction extraction(QDir(destination).absolutePath(), password);
    const int result = entry.isEmpty() ? extractAllFiles(handle, extraction) : extraction.extractCurrentFile(handle);
    // commit runs only after a clean extraction; if either step fails, control falls through to
    // rollBack and skipped is left unassigned.
    if (result == UNZ_OK && extraction.commit()) {
        if (skipped)
            *skipped = extraction.skipped();
        return true;
    }
    extraction.rollBack();
    return false;
}

} // namespace UnZipMod
