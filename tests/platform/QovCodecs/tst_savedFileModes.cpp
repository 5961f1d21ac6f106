// The permissions and the leftovers of saving: a replaced file keeps its mode on both save paths
// (whole image, streamed JPEG), and its group where the user may give it that group, a new file
// gets the user's umask, and the temporary files of saves
// killed half-way are removed by the next save into their folder, or wherever they are by a later
// start that reads the record of saves under way.

#include "codecTestUtil.h"

#include <QovCodecs/jpegStream.h>
#include <QovCodecs/saveRecord.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <vector>

#include <grp.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qov::Codecs;

namespace {

CImageBuffer smallImage()
{
    std::vector<uint8_t> storage(16 * 8 * 3);
    for (size_t i = 0; i < storage.size(); ++i)
        storage[i] = uint8_t(i * 13);
    return CImageBuffer::fromStorage(16, 8, 3, 8, std::move(storage));
}

// Saves `image` to `path` whole, or streamed band by band when `streamed`.
CStatus save(const std::string& path, const CImageBuffer& image, bool streamed)
{
    if (!streamed)
        return saveImage(path, image, {});
    CJpegStreamWriter writer;
    CStatus status = writer.open(path, image.width, image.height, 3, {});
    while (status.ok() && writer.nextRow() < image.height)
        status = writer.writeRows(image.row(writer.nextRow()), image.strideBytes, 1);
    return status.ok() ? writer.finish() : status;
}

mode_t modeOf(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

gid_t groupOf(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_gid : gid_t(-1);
}

// A group other than the one new files get that the user may give a file: any for the
// administrator, else one the user belongs to besides; -1 when there is none.
gid_t anotherGroupOfTheUser()
{
    if (::geteuid() == 0)
        return ::getegid() + 4242;
    std::vector<gid_t> groups(size_t(std::max(0, ::getgroups(0, nullptr))));
    groups.resize(size_t(std::max(0, ::getgroups(int(groups.size()), groups.data()))));
    for (const gid_t group : groups)
        if (group != ::getegid())
            return group;
    return gid_t(-1);
}

// A process id that no process holds now: a child that has ended.
pid_t endedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

} // namespace

class CSavedFileModesTest : public QObject
{
    Q_OBJECT

private slots:
    void modes_data();
    void modes();
    void groupIsKept_data() { modes_data(); }
    void groupIsKept();
    void leftoversOfEndedSavesAreRemoved();
    void partialsOfKilledSavesAreRemovedLater_data();
    void partialsOfKilledSavesAreRemovedLater();
};

void CSavedFileModesTest::modes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("streamed");
    QTest::newRow("whole JPEG") << "photo.jpg" << false;
    QTest::newRow("whole TIFF") << "photo.tif" << false;
    QTest::newRow("streamed JPEG") << "photo.jpg" << true;
}

void CSavedFileModesTest::modes()
{
    // Saving over a private photo keeps it private (and an open one open); a new photo gets the
    // mode the user's umask allows.
    QFETCH(QString, name);
    QFETCH(bool, streamed);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    const CImageBuffer image = smallImage();
    for (const mode_t mode : {mode_t(0600), mode_t(0664)}) {
        QVERIFY(QovTest::writeFile(path, "old"));
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
        QVERIFY(save(path.toStdString(), image, streamed).ok());
        QCOMPARE(modeOf(path), mode);
    }

    const mode_t previous = ::umask(027);
    const QString fresh = folder.filePath(QStringLiteral("new_") + name);
    const bool saved = save(fresh.toStdString(), image, streamed).ok();
    ::umask(previous);
    QVERIFY(saved);
    QCOMPARE(modeOf(fresh), mode_t(0640));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void CSavedFileModesTest::groupIsKept()
{
    // A photo shared through its group stays in that group when it is saved over; the mode that
    // opens it to the group goes with it.
    QFETCH(QString, name);
    QFETCH(bool, streamed);
    const gid_t shared = anotherGroupOfTheUser();
    if (shared == gid_t(-1))
        QSKIP("the user belongs to no second group");
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QVERIFY(QovTest::writeFile(path, "old"));
    QCOMPARE(::chown(QFile::encodeName(path).constData(), uid_t(-1), shared), 0);
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);

    QVERIFY(save(path.toStdString(), smallImage(), streamed).ok());

    QCOMPARE(groupOf(path), shared);
    QCOMPARE(modeOf(path), mode_t(0640));
}

void CSavedFileModesTest::leftoversOfEndedSavesAreRemoved()
{
    // The temporary files of saves whose process ended are removed by the next save into their
    // folder; those of a running process and other hidden files stay.
    QTemporaryDir folder;
    const QString ended = QStringLiteral(".photo.jpg.qovsave-%1-a1B2c3.jpg").arg(endedProcess());
    const QString running = QStringLiteral(".photo.jpg.qovsave-%1-d4E5f6.jpg").arg(::getppid());
    const QString other = QStringLiteral(".photo.jpg.XYZ123.jpg");
    for (const QString& name : {ended, running, other})
        QVERIFY(QovTest::writeFile(folder.filePath(name), "partial"));

    QVERIFY(save(folder.filePath("other.jpg").toStdString(), smallImage(), false).ok());
    QStringList expected{running, other, QStringLiteral("other.jpg")};
    expected.sort();
    QStringList found = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    found.sort();
    QCOMPARE(found, expected);
}

void CSavedFileModesTest::partialsOfKilledSavesAreRemovedLater_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("streamed");
    QTest::newRow("whole JPEG") << "photo.jpg" << false;
    QTest::newRow("whole TIFF") << "photo.tif" << false;
    QTest::newRow("streamed JPEG") << "photo.jpg" << true;
}

void CSavedFileModesTest::partialsOfKilledSavesAreRemovedLater()
{
    // A process killed in the middle of a save leaves its temporary file; the record of saves
    // under way names it, so that a later start removes it without another save into that
    // folder. The record of a save still running, and its file, stay until it ends.
    QFETCH(QString, name);
    QFETCH(bool, streamed);
    QTemporaryDir folder;
    QTemporaryDir record;
    QTemporaryDir elsewhere;
    setSaveRecordFolder(record.path().toStdString());
    const std::string path = folder.filePath(name).toStdString();
    std::vector<uint8_t> storage(64 * 64 * 3, 128);
    const CImageBuffer image = CImageBuffer::fromStorage(64, 64, 3, 8, std::move(storage));
    const pid_t writer = ::fork();
    if (writer == 0) {
        if (streamed) {
            CJpegStreamWriter partial;
            if (partial.open(path, image.width, image.height, 3, {}).ok())
                partial.writeRows(image.row(0), image.strideBytes, 16);
            ::raise(SIGKILL);
        }
        CSaveOptions options;
        options.cancel = [] {
            ::raise(SIGKILL);
            return false;
        };
        saveImage(path, image, options);
        ::_exit(3);
    }
    int status = 0;
    QCOMPARE(::waitpid(writer, &status, 0), writer);
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const QStringList partial{QStringLiteral(".*qovsave-*")};
    QCOMPARE(QDir(folder.path()).entryList(partial, QDir::Files | QDir::Hidden).size(), 1);

    CJpegStreamWriter running;
    QVERIFY(running.open(elsewhere.filePath("running.jpg").toStdString(), image.width, image.height, 3, {}).ok());
    QCOMPARE(QDir(record.path()).entryList(QDir::Files).size(), 2);

    QCOMPARE(removeAbandonedSaves(), 1);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(QDir(elsewhere.path()).entryList(partial, QDir::Files | QDir::Hidden).size(), 1);
    QCOMPARE(QDir(record.path()).entryList(QDir::Files).size(), 1);

    QVERIFY(running.writeRows(image.row(0), image.strideBytes, image.height).ok());
    QVERIFY(running.finish().ok());
    QCOMPARE(QDir(record.path()).entryList(QDir::Files), QStringList());
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"running.jpg"});
    setSaveRecordFolder(std::string());
}

QOV_TEST_GUILESS_MAIN(CSavedFileModesTest)
#include "tst_savedFileModes.moc"
