// The record exchanged with the photo host: its bytes, records that lie about
// their sizes, writing back only what was read whole, and a run between two
// processes.

#include <photoshopRecord/PhotoshopClientDataStructure.h>
#include <photoshopRecord/PhotoshopDataStructure.h>
#include <photoshopRecord/PhotoshopServerDataStructure.h>

#include <qovBuildTree.h>

#include <qovTestSupport.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include <unistd.h>

using QOV_ztnv7::PhotoshopClientDataStructure;
using QOV_ztnv7::PhotoshopDataStructure;
using QOV_ztnv7::PhotoshopServerDataStructure;

namespace {

// Builds the expected bytes without the record's own code, and in little-endian order on every
// machine. All four bytes are overwritten, so they need no initial value.
QByteArray le32(qint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray le64(qint64 value)
{
    QByteArray bytes(8, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A key as it stands in the file: tag 7, tag 4, the length as 64 bits, then the name without a
// closing zero. For exitCode that is 4 + 4 + 8 + 8 = 24 bytes.
QByteArray key(const QByteArray& name)
{
    return le32(7) + le32(4) + le64(name.size()) + name;
}

std::string path(const QString& file)
{
    return QFile::encodeName(file).toStdString();
}

} // namespace

// Tests that write files name a scratch folder each of their own. The pixels lie in a second file,
// the record's name with -image added, so a record can be read whole and still have no image.
class TestPhotoshopRecord : public QObject
{
    Q_OBJECT

private slots:
    void goldenBytes();
    void pixelFileSize_data();
    void pixelFileSize();
    void hostileRecords_data();
    void hostileRecords();
    void partlyReadRecordIsNotWrittenBack();
    void pixelFileOfAnotherSizeIsNoImage();
    void unknownKeysAreKept();
    void roundTripWithAnotherProcess();
    void hostRunningOnlyIfStartedBefore();
    void connectorReadsPixelsOnlyFromASuccessfulAnswer_data();
    void connectorReadsPixelsOnlyFromASuccessfulAnswer();
    void connectorTakesItsPixelFileAlong();
    void mainProgramEndNeedsItsPath();
    void namedValues_data();
    void namedValues();
};

void TestPhotoshopRecord::goldenBytes()
{
    const QString file = QovTest::scratchFolder("golden") + "/record";
    PhotoshopDataStructure record;
    // Set in the reverse of the file's order: H sorts before e by byte value, so HostAppName comes
    // first in the file whichever was set first.
    record.setExitCode(3);
    record.setString("HostAppName", "Host");
    QVERIFY(record.saveData(path(file)));
    // Count, then entries in key order: key (tag 7, tag 4, length, text), value.
    const QByteArray expected = le32(4) + le64(2) + key("HostAppName") + le32(7) + le32(4) + le64(4) + "Host"
                                + key("exitCode") + le32(1) + le32(3);
    // 91 bytes: 12 for the header, 27 + 20 for the host name's key and text, 24 + 8 for the exit
    // code.
    QCOMPARE(QovTest::readFile(file), expected);
    // No pixels: no pixel file.
    QVERIFY(!QFile::exists(file + "-image"));
    PhotoshopDataStructure back;
    QVERIFY(back.loadData(path(file), false));
    QCOMPARE(back.exitCode(), 3);
    QCOMPARE(QString::fromStdString(back.bytes("HostAppName")), QStringLiteral("Host"));
}

void TestPhotoshopRecord::pixelFileSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("depth");
    QTest::addColumn<qulonglong>("bytes");
    // Three samples per pixel of two bytes each: 3 x 2 x 3 x 2 = 36. The next row has one byte per
    // sample, so 18.
    QTest::newRow("3 x 2 x 16") << 3 << 2 << 16 << qulonglong(36);
    QTest::newRow("3 x 2 x 8") << 3 << 2 << 8 << qulonglong(18);
    QTest::newRow("depth 12") << 3 << 2 << 12 << qulonglong(0);
    QTest::newRow("negative width") << -3 << 2 << 8 << qulonglong(0);
    // 25769017350 bytes, far above what 32 bits hold. The ull on the first factor keeps the whole
    // expected product in 64 bits.
    QTest::newRow("largest, in 64 bits") << 65535 << 65535 << 16 << qulonglong(65535ull * 65535 * 6);
}

void TestPhotoshopRecord::pixelFileSize()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, depth);
    QFETCH(qulonglong, bytes);
    QCOMPARE(qulonglong(PhotoshopDataStructure::pixelFileBytes(width, height, depth)), bytes);
}

void TestPhotoshopRecord::hostileRecords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // How many entries are still there after the failed load: those read in full before the first
    // fault.
    QTest::addColumn<int>("entriesKept");
    const QByteArray exitEntry = key("exitCode") + le32(1) + le32(0);
    QTest::newRow("first tag not 4") << QByteArray(le32(1) + le64(1) + exitEntry) << 0;
    // The good entry behind the header is not kept either, so a count the file cannot hold is
    // refused before any entry is taken.
    QTest::newRow("2^62 entries") << QByteArray(le32(4) + le64(qint64(1) << 62) + exitEntry) << 0;
    QTest::newRow("negative count") << QByteArray(le32(4) + le64(-1) + exitEntry) << 0;
    QTest::newRow("key longer than the file")
        << QByteArray(le32(4) + le64(1) + le32(7) + le32(4) + le64(1'000'000) + "exitCode" + le32(1) + le32(0)) << 0;
    // Claims 2^40 bytes where one follows. Setting aside memory by the stated length would ask for
    // 1 TiB.
    QTest::newRow("string longer than the file")
        << QByteArray(le32(4) + le64(2) + exitEntry + key("exif") + le32(7) + le32(4) + le64(qint64(1) << 40) + "x")
        << 1;
    // The 30 filler bytes make sure that tag 9 stops the reading, not the end of the file.
    QTest::newRow("unknown value tag") << QByteArray(le32(4) + le64(2) + exitEntry + key("odd") + le32(9) + le32(0)
                                                     + QByteArray(30, 'x'))
                                       << 1;
    QTest::newRow("cut short") << QByteArray(le32(4) + le64(2) + exitEntry + key("width") + le32(1) + "\x01") << 1;
    // Every entry counted is read, yet the two bytes left over still make the load fail.
    QTest::newRow("bytes after the last entry") << QByteArray(le32(4) + le64(1) + exitEntry + "??") << 1;
}

void TestPhotoshopRecord::hostileRecords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, entriesKept);
    const QString file = QovTest::scratchFolder("hostile") + "/record";
    QVERIFY(QovTest::writeFile(file, bytes));
    PhotoshopDataStructure record;
    QVERIFY(!record.loadData(path(file), true));
    QVERIFY(!record.readWhole());
    QCOMPARE(int(record.values().size()), entriesKept);
    QVERIFY(!record.hasImage());
}

void TestPhotoshopRecord::partlyReadRecordIsNotWrittenBack()
{
    const QString file = QovTest::scratchFolder("partly") + "/record";
    // The header promises three entries, but the bytes end after the first tag of the second
    // entry's value.
    const QByteArray cut = le32(4) + le64(3) + key("exitCode") + le32(1) + le32(3) + key("exif") + le32(7);
    QVERIFY(QovTest::writeFile(file, cut));
    PhotoshopDataStructure record;
    QVERIFY(!record.loadData(path(file), false));
    record.setExitCode(0);
    // Writing now would replace the file with the one entry that was read and lose the rest, so
    // saving is refused and the file must stay byte for byte as it was.
    QVERIFY(!record.saveData(path(file)));
    QCOMPARE(QovTest::readFile(file), cut);
}

void TestPhotoshopRecord::pixelFileOfAnotherSizeIsNoImage()
{
    const QString file = QovTest::scratchFolder("pixels") + "/record";
    PhotoshopDataStructure record;
    QVERIFY(!record.setImage(3, 2, 16, std::vector<uint8_t>(35)));
    QVERIFY(record.setImage(3, 2, 16, std::vector<uint8_t>(36, 9)));
    QVERIFY(record.saveData(path(file)));
    QCOMPARE(QFileInfo(file + "-image").size(), qint64(36));
    PhotoshopDataStructure back;
    QVERIFY(back.loadData(path(file), true));
    QVERIFY(back.hasImage());
    // Only the pixel file changes, by one byte too many. The record still loads as whole, and just
    // the image is missing.
    QVERIFY(QovTest::writeFile(file + "-image", QByteArray(37, 9)));
    PhotoshopDataStructure longer;
    QVERIFY(longer.loadData(path(file), true));
    QVERIFY(!longer.hasImage());
}

void TestPhotoshopRecord::unknownKeysAreKept()
{
    const QString file = QovTest::scratchFolder("unknown") + "/record";
    const QByteArray bytes = le32(4) + le64(2) + key("exitCode") + le32(1) + le32(3) + key("futureKey") + le32(3)
                             + le64(0x0102030405060708);
    QVERIFY(QovTest::writeFile(file, bytes));
    PhotoshopDataStructure record;
    QVERIFY(record.loadData(path(file), false));
    record.setExitCode(-1);
    QVERIFY(record.saveData(path(file)));
    QVERIFY(QovTest::readFile(file).contains(key("futureKey") + le32(3) + le64(0x0102030405060708)));
}

void TestPhotoshopRecord::roundTripWithAnotherProcess()
{
    const QString file = QovTest::scratchFolder("roundTrip") + "/record";
    // execute waits for the peer to end and returns its exit code, so the file is complete before
    // it is read. A peer that cannot start or crashes gives a negative value and fails here too.
    QCOMPARE(QProcess::execute(QovBuildTree::qPath(QOV_RECORD_PEER), {"create", file}), 0);
    PhotoshopDataStructure record;
    QVERIFY(record.loadData(path(file), true));
    QCOMPARE(record.exitCode(), 3);
    QCOMPARE(record.width(), 3);
    QCOMPARE(record.depth(), 16);
    QCOMPARE(int(record.pixels().size()), 36);
    QCOMPARE(QProcess::execute(QovBuildTree::qPath(QOV_RECORD_PEER), {"answer", file}), 0);
    PhotoshopDataStructure answer;
    QVERIFY(answer.loadData(path(file), true));
    QCOMPARE(answer.exitCode(), 0);
    QCOMPARE(int(answer.pixels().size()), 36);
    // The peer wrote sample i as i * 7, at most 35 * 7 = 245, and then inverted it: sample 1 goes
    // from 7 to 248.
    for (size_t i = 0; i < answer.pixels().size(); ++i)
        QCOMPARE(int(answer.pixels()[i]), 255 - int(uint8_t(i * 7)));
    QCOMPARE(QString::fromStdString(answer.bytes("connectorNote")), QStringLiteral("kept as it is"));
    QCOMPARE(QString::fromStdString(answer.bytes("originalImageFilePath")),
             QStringLiteral("/photos/host document.psd"));
    // Written through temporary files: none is left.
    QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::Files).size(), 2);
}

void TestPhotoshopRecord::hostRunningOnlyIfStartedBefore()
{
    PhotoshopDataStructure record;
    QVERIFY(!record.isServerProcessRunning()); // no pid
    record.setInt64("serverPID", ::getppid());
    QVERIFY(record.isServerProcessRunning()); // our parent started before us
    // Process ids are reused, so a live pid alone does not prove that the host is still there. The
    // host has to be older than the process that asks, and this child is younger.
    QProcess later;
    later.start(QStringLiteral("sleep"), {"5"});
    QVERIFY(later.waitForStarted());
    record.setInt64("serverPID", later.processId());
    QVERIFY(!record.isServerProcessRunning()); // a pid of a process started after us
    later.kill();
    // Waiting also collects the ended child; until then its pid would remain as a zombie.
    later.waitForFinished();
    QVERIFY(!record.isServerProcessRunning()); // gone
}

// The connector reads the answer's pixels only when the main program
// succeeded; an answer it cannot read counts as exit code -1.
void TestPhotoshopRecord::connectorReadsPixelsOnlyFromASuccessfulAnswer_data()
{
    QTest::addColumn<int>("answerCode"); // the main program's exitCode; -2: no entry
    QTest::addColumn<bool>("cutShort");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("pixels");
    QTest::newRow("succeeded") << 0 << false << true << 0 << true;
    QTest::newRow("failed with 3") << 3 << false << true << 3 << false;
    // A missing exit code reads as -1 and counts as failure: the record loads, but the pixels stay
    // unread.
    QTest::newRow("no exit code") << -2 << false << true << -1 << false;
    // The exit code written was 0, but it does not count once the record cannot be read whole.
    QTest::newRow("answer cut short") << 0 << true << false << -1 << false;
}

void TestPhotoshopRecord::connectorReadsPixelsOnlyFromASuccessfulAnswer()
{
    QFETCH(int, answerCode);
    QFETCH(bool, cutShort);
    QFETCH(bool, loaded);
    QFETCH(int, exitCode);
    QFETCH(bool, pixels);
    const QString file = QovTest::scratchFolder("answer") + "/record";
    PhotoshopDataStructure answer;
    if (answerCode != -2)
        answer.setExitCode(answerCode);
    // The pixel file is written in every row, so where no image is expected the reason is the exit
    // code or the cut record, not a missing file. 3 x 2 x 3 samples at 8 bits are 18 bytes.
    QVERIFY(answer.setImage(3, 2, 8, std::vector<uint8_t>(18, 5)));
    QVERIFY(answer.saveData(path(file)));
    if (cutShort) {
        const QByteArray whole = QovTest::readFile(file);
        QVERIFY(QovTest::writeFile(file, whole.left(whole.size() - 3)));
    }
    PhotoshopServerDataStructure connector(path(file));
    QCOMPARE(connector.load(), loaded);
    QCOMPARE(connector.exitCode(), exitCode);
    QCOMPARE(connector.hasImage(), pixels);
}

void TestPhotoshopRecord::connectorTakesItsPixelFileAlong()
{
    const QString file = QovTest::scratchFolder("connector") + "/record";
    {
        PhotoshopServerDataStructure connector(path(file));
        connector.setServerPID(::getpid());
        QVERIFY(connector.setImage(3, 2, 16, std::vector<uint8_t>(36, 1)));
        QVERIFY(connector.save());
        QVERIFY(QFile::exists(file + "-image"));
        // The main program's side loads while the connector still lives, because the connector's
        // end removes the pixel file.
        PhotoshopClientDataStructure mainProgram;
        mainProgram.setFilePath(path(file));
        QVERIFY(mainProgram.load());
        QCOMPARE(mainProgram.serverPID(), qint64(::getpid()));
        QCOMPARE(int(mainProgram.pixels().size()), 36);
    }
    // The connector's destructor took the pixel file with it but leaves the record itself.
    QVERIFY(!QFile::exists(file + "-image"));
    QVERIFY(QFile::exists(file));
}

void TestPhotoshopRecord::mainProgramEndNeedsItsPath()
{
    PhotoshopClientDataStructure record;
    record.setExitCode(0);
    // Without a path neither saving nor loading has a file to work on, and both report failure.
    QVERIFY(!record.save());
    QVERIFY(!record.load());
    const QString file = QovTest::scratchFolder("mainProgram") + "/record";
    record.setFilePath(path(file));
    QVERIFY(record.setImage(1, 1, 16, std::vector<uint8_t>(6, 2)));
    QVERIFY(record.save());
    PhotoshopClientDataStructure back;
    back.setFilePath(path(file));
    QVERIFY(back.load());
    QCOMPARE(back.exitCode(), 0);
    QCOMPARE(back.pixels(), std::vector<uint8_t>(6, 2));
    back.clear();
    QVERIFY(back.values().empty());
    QVERIFY(!back.hasImage());
}

// The named values read their key only when it holds the expected kind.
void TestPhotoshopRecord::namedValues_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("kind"); // 0: 32-bit integer 7, 1: text "seven", 2: 64-bit integer 7
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("number");
    QTest::newRow("host name as text") << QByteArray("HostAppName") << 1 << "seven" << qint64(0);
    // A value of another kind reads as if the key were missing: empty text here, not the number as
    // text.
    QTest::newRow("host name as number") << QByteArray("HostAppName") << 0 << "" << qint64(0);
    QTest::newRow("host version") << QByteArray("HostAppVersion") << 1 << "seven" << qint64(0);
    QTest::newRow("original path") << QByteArray("originalImageFilePath") << 1 << "seven" << qint64(0);
    QTest::newRow("icc profile") << QByteArray("IccProfile") << 1 << "seven" << qint64(0);
    QTest::newRow("exif") << QByteArray("exif") << 1 << "seven" << qint64(0);
    QTest::newRow("plug-in data") << QByteArray("pPluginData") << 1 << "seven" << qint64(0);
    QTest::newRow("host pid") << QByteArray("serverPID") << 2 << "" << qint64(7);
    // The host pid is read only as a 64-bit integer; the same 7 stored in 32 bits gives 0 and is
    // not widened.
    QTest::newRow("host pid as 32 bits") << QByteArray("serverPID") << 0 << "" << qint64(0);
}

void TestPhotoshopRecord::namedValues()
{
    QFETCH(QByteArray, key);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(qint64, number);
    PhotoshopClientDataStructure record;
    if (kind == 0)
        record.setInt32(key.toStdString(), 7);
    else if (kind == 1)
        record.setString(key.toStdString(), "seven");
    else
        record.setInt64(key.toStdString(), 7);
    // All six texts are read in each row although only one key is set. A method reading the wrong
    // key would then give text under a name that must stay empty.
    const std::map<QByteArray, std::string> texts{{"HostAppName", record.hostAppName()},
                                                  {"HostAppVersion", record.hostAppVersion()},
                                                  {"originalImageFilePath", record.originalImageFilePath()},
                                                  {"IccProfile", record.iccProfile()},
                                                  {"exif", record.exif()},
                                                  {"pPluginData", record.pluginData()}};
    for (const auto& [name, value] : texts)
        QCOMPARE(QString::fromStdString(value), name == key ? text : QString());
    QCOMPARE(qint64(record.serverPID()), number);
}

// The moc output is included below because the Q_OBJECT class is declared in this source and not
// in a header.
QOV_TEST_GUILESS_MAIN(TestPhotoshopRecord)
#include "tst_photoshopRecord.moc"
