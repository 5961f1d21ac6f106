// A save puts the new file in place in one safe order, over a picture as into a new file: the
// encoder's writes and the metadata rewrite into a temporary file beside it, its mode, a sync of
// that file, its close, the rename over the picture, a sync of the folder. Seen through the file
// calls, for JPEG and TIFF, whole and band by band, upright and turned, with an EXIF that fits a
// JPEG marker and one that does not (a JPEG keeps what fits and the log names what it left out, a
// TIFF keeps all of it). A write, sync, close or rename that fails leaves the old picture whole and
// says so; a folder sync that fails after the rename is reported too, and a folder that cannot be
// opened to sync it, or a mode the file system refuses (logged), does not fail the save. A photo
// reached through a symbolic link is replaced where it lives and the link stays; one of several
// hard-linked names is replaced alone, the others keep the old picture and the log says so. A name
// with no suffix, or a dot only in a folder's name, is refused cleanly by every writer.

#include "codecTestUtil.h"

#include <QovCodecs/codecLog.h>
#include <QovCodecs/fileCalls.h>
#include <QovCodecs/jpegStream.h>
#include <QovCodecs/tiffStream.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <exiv2/exiv2.hpp>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qov::Codecs;

namespace {

// The calls on the temporary file, its folder and the rename, in order (a run of writes is one
// entry); `failing` (an entry's name) fails once with `failingErrno`, a close after closing.
class CWatchedFileCalls final : public CSystemFileCalls
{
public:
    explicit CWatchedFileCalls(const QString& folder)
        : m_folder(QFileInfo(folder).canonicalFilePath())
    {
    }

    QStringList trace;
    QString failing;
    int failingErrno = EIO;

    ssize_t write(int fd, const void* data, size_t size) override
    {
        return watched(fd, "write", [&] { return CSystemFileCalls::write(fd, data, size); });
    }
    int ftruncate(int fd, off_t length) override
    {
        return int(watched(fd, "truncate", [&] { return ssize_t(CSystemFileCalls::ftruncate(fd, length)); }));
    }
    int fchmod(int fd, mode_t mode) override
    {
        return int(watched(fd, "mode", [&] { return ssize_t(CSystemFileCalls::fchmod(fd, mode)); }));
    }
    int fchown(int fd, uid_t owner, gid_t group) override
    {
        return int(watched(fd, "group", [&] { return ssize_t(CSystemFileCalls::fchown(fd, owner, group)); }));
    }
    int fsync(int fd) override
    {
        return int(watched(fd, "sync", [&] { return ssize_t(CSystemFileCalls::fsync(fd)); }));
    }
    int close(int fd) override
    {
        const QString entry = nameOf(fd, "close");
        const int closed = CSystemFileCalls::close(fd);
        return failsNow(entry) ? -1 : closed;
    }
    int openFolder(const char* path) override
    {
        const bool folder = QFileInfo(QString::fromLocal8Bit(path)).canonicalFilePath() == m_folder;
        const QString entry = folder ? QStringLiteral("open folder") : QStringLiteral("open another folder");
        return failsNow(entry) ? -1 : CSystemFileCalls::openFolder(path);
    }
    int rename(const char* from, const char* to) override
    {
        const bool ours = QFileInfo(QString::fromLocal8Bit(from)).fileName().contains(QLatin1String(".qovsave-"));
        const QString entry = ours ? QStringLiteral("rename") : QStringLiteral("rename of another file");
        return failsNow(entry) ? -1 : CSystemFileCalls::rename(from, to);
    }

private:
    template <class FCall>
    ssize_t watched(int fd, const char* call, FCall real)
    {
        return failsNow(nameOf(fd, call)) ? -1 : real();
    }

    // "write" for the temporary file, "sync folder" for the folder, "write elsewhere" else.
    QString nameOf(int fd, const char* call) const
    {
        char link[4096] = {};
        const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
        const ssize_t length = ::readlink(proc.constData(), link, sizeof(link) - 1);
        const QString target = length > 0 ? QString::fromLocal8Bit(link, int(length)) : QString();
        const QString name = QString::fromLatin1(call);
        if (target == m_folder)
            return name + QStringLiteral(" folder");
        if (QFileInfo(target).fileName().contains(QLatin1String(".qovsave-")))
            return name;
        return name + QStringLiteral(" elsewhere");
    }

    bool failsNow(const QString& entry)
    {
        if (trace.isEmpty() || trace.last() != entry || entry != QLatin1String("write"))
            trace.append(entry);
        if (entry != failing)
            return false;
        failing.clear();
        errno = failingErrno;
        return true;
    }

    QString m_folder;
};

std::mutex g_logMutex;
QStringList g_logLines;

void keepLogLine(ELogLevel, const std::string& line)
{
    const std::lock_guard<std::mutex> lock(g_logMutex);
    g_logLines << QString::fromStdString(line);
}

// The codec layer's log lines while it lives.
struct CLogCapture final
{
    CLogCapture()
    {
        const std::lock_guard<std::mutex> lock(g_logMutex);
        g_logLines.clear();
        setLogSink(&keepLogLine);
    }
    ~CLogCapture() { setLogSink(nullptr); }
    QString text() const
    {
        const std::lock_guard<std::mutex> lock(g_logMutex);
        return g_logLines.join(QLatin1Char('\n'));
    }
};

CImageBuffer decoded(const char* name, CMetadata& metadata)
{
    CImageBuffer image;
    const CStatus status = loadFull(CodecTest::photo(name), {}, image, metadata);
    if (!status.ok())
        qWarning("%s: %s", name, status.message.c_str());
    return image;
}

// The pixels a turned photo is saved with: its stored pixels turned a quarter clockwise, as the
// renderer gives them for EXIF orientation 6.
CImageBuffer turnedClockwise(const CImageBuffer& image)
{
    std::vector<uint8_t> storage(size_t(image.width) * image.height * 3);
    for (uint32_t y = 0; y < image.height; ++y) {
        for (uint32_t x = 0; x < image.width; ++x) {
            const size_t to = (size_t(x) * image.height + (image.height - 1 - y)) * 3;
            std::memcpy(storage.data() + to, image.row(y) + size_t(x) * 3, 3);
        }
    }
    return CImageBuffer::fromStorage(image.height, image.width, 3, 8, std::move(storage));
}

// Tags of a few kilobytes each, too many together for a JPEG's EXIF marker (64 KiB), each below
// the size above which exiv2 drops a tag on its own.
const char* const kLongTags[] = {"Exif.Photo.UserComment", "Exif.Photo.CameraOwnerName", "Exif.Photo.LensModel",
                                 "Exif.Photo.BodySerialNumber", "Exif.Photo.LensSerialNumber"};
constexpr size_t kLongTagBytes = 15000;

std::vector<uint8_t> withLongTags(const std::vector<uint8_t>& exif)
{
    Exiv2::ExifData data;
    Exiv2::ExifParser::decode(data, exif.data(), uint32_t(exif.size()));
    for (const char* key : kLongTags)
        data[key] = std::string(kLongTagBytes, 'q');
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, data);
    return std::vector<uint8_t>(blob.begin(), blob.end());
}

// The EXIF of a saved file as exiv2 reads it from the file itself.
Exiv2::ExifData exifOf(const QString& path)
{
    auto image = Exiv2::ImageFactory::open(path.toStdString());
    image->readMetadata();
    return image->exifData();
}

int longTagsIn(const Exiv2::ExifData& exif)
{
    int found = 0;
    for (const char* key : kLongTags) {
        const auto tag = exif.findKey(Exiv2::ExifKey(key));
        found += tag != exif.end() && size_t(tag->size()) >= kLongTagBytes ? 1 : 0;
    }
    return found;
}

// Saves whole (saveImage) or band by band through the format's stream writer.
CStatus save(const std::string& path, const CImageBuffer& image, const CSaveOptions& options, bool banded)
{
    if (!banded)
        return saveImage(path, image, options);
    const auto writeAll = [&image](auto& writer) {
        CStatus status;
        while (status.ok() && writer.nextRow() < image.height)
            status = writer.writeRows(image.row(writer.nextRow()), image.strideBytes,
                                      std::min(64u, image.height - writer.nextRow()));
        return status.ok() ? writer.finish() : status;
    };
    ESaveFormat format;
    saveFormatFromPath(path, format);
    if (format == ESaveFormat::Jpeg) {
        CJpegStreamWriter writer;
        const CStatus opened = writer.open(path, image.width, image.height, 3, options);
        return opened.ok() ? writeAll(writer) : opened;
    }
    CTiffStreamWriter writer;
    const CStatus opened = writer.open(path, image.width, image.height, 3, 8, options);
    return opened.ok() ? writeAll(writer) : opened;
}

const QByteArray kOriginal("the picture that was there");

// What a failed step leaves at the destination.
enum class EOutcome
{
    Kept,                // the old picture, and the save reports the failure
    ReplacedButReported, // the new file (the failure came after the rename), and the save says so
    Replaced,            // the new file, and the save succeeds
};

bool writeOriginal(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(kOriginal) == kOriginal.size();
}

// How the path saved to reaches the picture.
enum class ELinks
{
    Relative, // a symbolic link to "../pictures/<name>"
    Absolute, // a symbolic link to the picture's full path
    Chain,    // a link to a link to the picture
    ToNothing, // a link to where no file is yet
    Hard,     // one of two names of the picture
    Loop,     // two links to each other
};

// The text a symbolic link holds, as written (not made absolute).
QString linkContent(const QString& path)
{
    char text[4096] = {};
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), text, sizeof(text) - 1);
    return length > 0 ? QString::fromLocal8Bit(text, int(length)) : QString();
}

QStringList temporaryFilesIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.qovsave-*")}, QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

Q_DECLARE_METATYPE(EOutcome)
Q_DECLARE_METATYPE(ELinks)

class CFileReplaceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stepsComeInOrder_data();
    void stepsComeInOrder();
    void failedStepLeavesOneWholeFile_data();
    void failedStepLeavesOneWholeFile();
    void linkedPictureIsReplacedWhereItLives_data();
    void linkedPictureIsReplacedWhereItLives();
    void nameWithoutSuffixIsRefused_data();
    void nameWithoutSuffixIsRefused();

private:
    CImageBuffer m_upright;
    CImageBuffer m_turned;
    CMetadata m_uprightMetadata;
    CMetadata m_turnedMetadata;
};

void CFileReplaceTest::initTestCase()
{
    // A temporary file is private; the file it becomes takes the usual mode of a new file.
    ::umask(022);
    m_upright = decoded("canon_eos_6d_adobergb_small.jpg", m_uprightMetadata);
    const CImageBuffer turnedPhoto = decoded("canon_eos_1000d_orient6.jpg", m_turnedMetadata);
    QVERIFY(m_upright.isValid() && turnedPhoto.isValid());
    QCOMPARE(m_turnedMetadata.orientation, 6u);
    QVERIFY(!m_turnedMetadata.exif.empty());
    m_turned = turnedClockwise(turnedPhoto);
}

void CFileReplaceTest::stepsComeInOrder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("turned");
    QTest::addColumn<bool>("oversized");
    QTest::addColumn<bool>("banded");
    QTest::addColumn<bool>("replacing");
    QTest::addColumn<QStringList>("steps");
    for (const char* name : {"photo.jpg", "photo.tif"}) {
        for (const bool turned : {false, true}) {
            for (const bool oversized : {false, true}) {
                for (const bool banded : {false, true}) {
                    // A JPEG's EXIF is a marker written with its header; a TIFF's goes in through
                    // exiv2, which rewrites the whole file, once the pixels are written.
                    QStringList steps{"write"};
                    if (QByteArray(name).endsWith("tif"))
                        steps << "truncate";
                    steps << "mode" << "sync" << "close" << "rename" << "open folder" << "sync folder"
                          << "close folder";
                    for (const bool replacing : {true, false}) {
                        // A new file is synced as a replacing one is: an export into a new folder,
                        // or a Save As whose original is then deleted, is never left empty by a
                        // power loss.
                        if (!replacing && (turned || oversized))
                            continue;
                        QTest::addRow("%s, %s, %s, %s, %s", replacing ? "replacing" : "new", name,
                                      turned ? "turned" : "upright", oversized ? "oversized EXIF" : "EXIF in one marker",
                                      banded ? "banded" : "whole")
                            << name << turned << oversized << banded << replacing << steps;
                    }
                }
            }
        }
    }
}

void CFileReplaceTest::stepsComeInOrder()
{
    QFETCH(QString, name);
    QFETCH(bool, turned);
    QFETCH(bool, oversized);
    QFETCH(bool, banded);
    QFETCH(bool, replacing);
    QFETCH(QStringList, steps);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    if (replacing)
        QVERIFY(writeOriginal(path));
    const CImageBuffer& image = turned ? m_turned : m_upright;
    CSaveOptions options;
    options.softwareTag = "Qov Tintora 7";
    options.exif = (turned ? m_turnedMetadata : m_uprightMetadata).exif;
    if (oversized)
        options.exif = withLongTags(options.exif);

    CWatchedFileCalls calls(folder.path());
    const CLogCapture log;
    CStatus status;
    {
        const CFileCallsOverride watching(calls);
        status = save(path.toStdString(), image, options, banded);
    }
    QVERIFY2(status.ok(), status.message.c_str());
    QCOMPARE(calls.trace, steps);
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0644));

    // What was renamed into place is the whole picture with its metadata.
    CMetadata saved;
    QVERIFY(loadInfo(path.toStdString(), {}, saved).ok());
    QCOMPARE(saved.width, image.width);
    QCOMPARE(saved.height, image.height);
    QCOMPARE(saved.orientation, 1u);
    QCOMPARE(saved.make, (turned ? m_turnedMetadata : m_uprightMetadata).make);
    QCOMPARE(QString::fromStdString(exifOf(path)["Exif.Image.Software"].toString()), QStringLiteral("Qov Tintora 7"));
    // A TIFF carries every tag; a JPEG what fits its marker, the longest tags left out first.
    const int longTags = !oversized ? 0 : name.endsWith(QLatin1String(".tif")) ? 5 : 4;
    QCOMPARE(longTagsIn(exifOf(path)), longTags);
    // Never quietly: the log names the tag left out.
    const QString leftOut = QStringLiteral("the EXIF of %1 is larger than a JPEG holds (65527 bytes); left out: "
                                           "Exif.Photo.").arg(path);
    QCOMPARE(log.text().contains(leftOut), longTags == 4);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

void CFileReplaceTest::failedStepLeavesOneWholeFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("oversized");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<int>("error");
    QTest::addColumn<EOutcome>("outcome");
    for (const char* name : {"photo.jpg", "photo.tif"}) {
        const auto row = [name](const char* what) -> QTestData& { return QTest::addRow("%s, %s", name, what) << QString(name); };
        row("disk full while writing") << false << "write" << ENOSPC << EOutcome::Kept;
        if (QByteArray(name).endsWith("tif"))
            row("metadata rewrite cut short") << true << "truncate" << ENOSPC << EOutcome::Kept;
        row("sync fails") << true << "sync" << EIO << EOutcome::Kept;
        row("close fails") << false << "close" << EIO << EOutcome::Kept;
        row("rename refused") << false << "rename" << EACCES << EOutcome::Kept;
        row("folder sync fails") << false << "sync folder" << EIO << EOutcome::ReplacedButReported;
        // A folder one may write in but not read: nothing to sync it with, the save stands.
        row("folder not readable") << false << "open folder" << EACCES << EOutcome::Replaced;
        // A file system that holds no modes: the picture is saved, and the log says how.
        row("mode refused") << false << "mode" << EPERM << EOutcome::Replaced;
    }
}

void CFileReplaceTest::failedStepLeavesOneWholeFile()
{
    QFETCH(QString, name);
    QFETCH(bool, oversized);
    QFETCH(QString, failing);
    QFETCH(int, error);
    QFETCH(EOutcome, outcome);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QVERIFY(writeOriginal(path));
    CSaveOptions options;
    options.softwareTag = "Qov Tintora 7";
    options.exif = oversized ? withLongTags(m_uprightMetadata.exif) : m_uprightMetadata.exif;

    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                            | QFileDevice::WriteUser | QFileDevice::ReadGroup));
    CWatchedFileCalls calls(folder.path());
    calls.failing = failing;
    calls.failingErrno = error;
    const CLogCapture log;
    CStatus status;
    {
        const CFileCallsOverride watching(calls);
        status = saveImage(path.toStdString(), m_upright, options);
    }
    QVERIFY2(calls.failing.isEmpty(), "the step never came");
    if (failing == QLatin1String("mode")) {
        const QString line = QStringLiteral("cannot give %1 the mode 0640: %2; it is saved with the mode 0600")
                                 .arg(path, QString::fromLocal8Bit(std::strerror(error)));
        QVERIFY2(log.text().contains(line), qPrintable(log.text()));
    }
    QCOMPARE(status.ok(), outcome == EOutcome::Replaced);
    if (!status.ok()) {
        QCOMPARE(status.code, EStatusCode::WriteFailed);
        QVERIFY2(status.message.find(std::strerror(error)) != std::string::npos, status.message.c_str());
    }
    if (outcome == EOutcome::Kept) {
        QVERIFY(!calls.trace.contains(QStringLiteral("rename")) || failing == QLatin1String("rename"));
        QCOMPARE(CodecTest::readBytes(path.toStdString()), kOriginal);
    } else {
        if (outcome == EOutcome::ReplacedButReported)
            QVERIFY2(status.message.find("the new file is in place") != std::string::npos, status.message.c_str());
        CMetadata saved;
        QVERIFY(loadInfo(path.toStdString(), {}, saved).ok());
        QCOMPARE(saved.width, m_upright.width);
    }
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

void CFileReplaceTest::linkedPictureIsReplacedWhereItLives_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("banded");
    QTest::addColumn<ELinks>("links");
    QTest::newRow("relative symbolic link, JPEG") << "photo.jpg" << false << ELinks::Relative;
    QTest::newRow("relative symbolic link, banded TIFF") << "photo.tif" << true << ELinks::Relative;
    QTest::newRow("absolute symbolic link, banded JPEG") << "photo.jpg" << true << ELinks::Absolute;
    QTest::newRow("chain of links, TIFF") << "photo.tif" << false << ELinks::Chain;
    QTest::newRow("link to no file yet, JPEG") << "photo.jpg" << false << ELinks::ToNothing;
    QTest::newRow("hard link, JPEG") << "photo.jpg" << false << ELinks::Hard;
    QTest::newRow("hard link, banded TIFF") << "photo.tif" << true << ELinks::Hard;
    QTest::newRow("links to each other, JPEG") << "photo.jpg" << false << ELinks::Loop;
}

void CFileReplaceTest::linkedPictureIsReplacedWhereItLives()
{
    // The user saves to "album/<name>"; the picture lives in "pictures/<name>". A symbolic link
    // stays a link and the file it names takes the new picture, written beside it and its folder
    // synced; of two hard-linked names the one saved to is replaced and the other keeps the old
    // picture, which the log says.
    QFETCH(QString, name);
    QFETCH(bool, banded);
    QFETCH(ELinks, links);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("album")) && QDir(root.path()).mkpath(QStringLiteral("pictures")));
    const QString album = root.filePath(QStringLiteral("album"));
    const QString pictures = root.filePath(QStringLiteral("pictures"));
    const QString saved = album + QLatin1Char('/') + name;
    const QString picture = (links == ELinks::Hard ? album + QStringLiteral("/other_") : pictures + QLatin1Char('/'))
                            + name;
    if (links != ELinks::ToNothing && links != ELinks::Loop)
        QVERIFY(writeOriginal(picture));
    QString linkTo;
    switch (links) {
    case ELinks::Relative:
    case ELinks::ToNothing:
        linkTo = QStringLiteral("../pictures/") + name;
        break;
    case ELinks::Absolute:
        linkTo = picture;
        break;
    case ELinks::Chain:
        linkTo = QStringLiteral("middle_") + name;
        QVERIFY(QFile::link(picture, album + QStringLiteral("/middle_") + name));
        break;
    case ELinks::Loop:
        linkTo = QStringLiteral("other_") + name;
        QVERIFY(QFile::link(saved, album + QStringLiteral("/other_") + name));
        break;
    case ELinks::Hard:
        QCOMPARE(::link(QFile::encodeName(picture).constData(), QFile::encodeName(saved).constData()), 0);
        break;
    }
    if (!linkTo.isEmpty())
        QCOMPARE(::symlink(QFile::encodeName(linkTo).constData(), QFile::encodeName(saved).constData()), 0);
    CSaveOptions options;
    options.exif = m_uprightMetadata.exif;

    CWatchedFileCalls calls(QFileInfo(picture).absolutePath());
    const CLogCapture log;
    CStatus status;
    {
        const CFileCallsOverride watching(calls);
        status = save(saved.toStdString(), m_upright, options, banded);
    }

    QCOMPARE(linkContent(saved), linkTo);
    QStringList leftovers = temporaryFilesIn(album) + temporaryFilesIn(pictures);
    QCOMPARE(leftovers, QStringList());
    if (links == ELinks::Loop) {
        QVERIFY(!status.ok());
        QVERIFY2(status.message.find(std::strerror(ELOOP)) != std::string::npos, status.message.c_str());
        QCOMPARE(calls.trace, QStringList());
        return;
    }
    QVERIFY2(status.ok(), status.message.c_str());
    // The temporary file was made, renamed and synced in the picture's own folder.
    QStringList steps{"write"};
    if (name.endsWith(QLatin1String(".tif")))
        steps << "truncate";
    steps << "mode" << "sync" << "close" << "rename" << "open folder" << "sync folder" << "close folder";
    QCOMPARE(calls.trace, steps);
    const QString replaced = links == ELinks::Hard ? saved : picture;
    CMetadata metadata;
    QVERIFY(loadInfo(replaced.toStdString(), {}, metadata).ok());
    QCOMPARE(metadata.width, m_upright.width);
    if (links == ELinks::Hard) {
        QCOMPARE(CodecTest::readBytes(picture.toStdString()), kOriginal);
        const QString line = saved + QStringLiteral(" had 1 other name(s) (hard links); they keep the picture it "
                                                    "held before");
        QVERIFY2(log.text().contains(line), qPrintable(log.text()));
    } else {
        QVERIFY(QFileInfo(saved).isSymLink());
        QVERIFY2(!log.text().contains(QLatin1String("other name")), qPrintable(log.text()));
    }
}

void CFileReplaceTest::nameWithoutSuffixIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("writer"); // "whole", "JPEG" or "TIFF"
    for (const char* writer : {"whole", "JPEG", "TIFF"}) {
        QTest::addRow("%s, no dot", writer) << "photo" << writer;
        QTest::addRow("%s, a dot in the folder only", writer) << "album.2024/photo" << writer;
    }
}

void CFileReplaceTest::nameWithoutSuffixIsRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, writer);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("album.2024")));
    const std::string path = root.filePath(name).toStdString();
    CStatus status;
    if (writer == QLatin1String("whole")) {
        status = saveImage(path, m_upright, {});
    } else if (writer == QLatin1String("JPEG")) {
        CJpegStreamWriter jpeg;
        status = jpeg.open(path, m_upright.width, m_upright.height, 3, {});
    } else {
        CTiffStreamWriter tiff;
        status = tiff.open(path, m_upright.width, m_upright.height, 3, 8, {});
    }
    QCOMPARE(status.code, EStatusCode::InvalidArgument);
    QCOMPARE(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(QDir(root.filePath(QStringLiteral("album.2024"))).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QOV_TEST_GUILESS_MAIN(CFileReplaceTest)
#include "tst_fileReplace.moc"
