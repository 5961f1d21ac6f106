// The connector library: its rules on their own (byte sizes, free space,
// result codes, the main program's arguments) and the real library, loaded
// from an install folder, handing pictures to a stub main program.

#include "connectorHarness.h"

#include <qovBuildTree.h>

#include <connector/HandOverRules.h>
#include <connector/PluginImageData.h>
#include <connector/StandaloneLauncher.h>

#include <qovTestSupport.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

using namespace QovPhotoshopPlugin;

namespace {

// An input picture with its own pixel buffer. The tests recognise the input by the address of that
// buffer, so the vector must not be resized between create() and the last comparison.
struct SPicture
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 8;
    std::vector<uint8_t> pixels;
};

SPicture picture(int32_t width, int32_t height, int32_t depth)
{
    // Three channels per pixel: 64 x 48 takes 9216 bytes at 8 bits and 18432 at 16.
    SPicture result{width, height, depth, std::vector<uint8_t>(imageDataSize(width, height, depth))};
    // The values climb by 7, 7 and 8 in turn (0, 7, 14, 22, 29) and repeat only after 384 bytes,
    // so pixels shifted by a byte or with swapped channels fail the comparison.
    for (size_t i = 0; i < result.pixels.size(); ++i)
        result.pixels[i] = uint8_t((i * 7 + i / 3) & 0xff);
    return result;
}

std::vector<uint8_t> inverted(const SPicture& in)
{
    std::vector<uint8_t> out(in.pixels);
    // Flipping byte by byte also works for 16 bits, whatever the byte order: 0x1234 becomes
    // 0xEDCB, which is 65535 - 0x1234.
    for (uint8_t& byte : out)
        byte = uint8_t(~byte); // 255 - v for 8 bits, 65535 - v for 16
    return out;
}

// At namespace scope, so that the pointers create() hands over stay valid after it returns.
const std::string kIcc = "icc profile bytes";
const std::string kParameters = "recorded parameters";

// Makes the library's current application for a picture. The connector hands back this same pixel
// pointer while there is no result, so the picture has to stay alive and unchanged as long as the
// test asks for the image.
QovConnectorApp* create(const CConnectorHarness& harness, const SPicture& in, bool showUI)
{
    return harness.functions().createPhotoshopPluginApplication(
        "25.0.5", "/photos/holiday.tif", "<x:xmpmeta/>", showUI, in.pixels.data(), in.width, in.height, in.depth,
        reinterpret_cast<const uint8_t*>(kIcc.data()), kIcc.size(),
        reinterpret_cast<const uint8_t*>(kParameters.data()), kParameters.size());
}

// Returns the rest of each matching line in its old order: "arg photoshop" with the prefix "arg "
// gives "photoshop". An empty list means that no line matched, which the tests also use to check
// that something was not reported.
QStringList withPrefix(const QStringList& lines, const QString& prefix)
{
    QStringList found;
    for (const QString& line : lines)
        if (line.startsWith(prefix))
            found << line.mid(prefix.size());
    return found;
}

} // namespace

// Qt Test calls a slot once for each row that the slot of the same name ending in _data adds. The
// rule tests call the connector's functions directly; the tests that run the library each build a
// harness of their own, so no application object passes from one row to the next.
class TestPhotoshopConnector : public QObject
{
    Q_OBJECT

private slots:
    void imageByteSize_data();
    void imageByteSize();
    void freeSpace_data();
    void freeSpace();
    void resultCodes_data();
    void resultCodes();
    void commandLine_data();
    void commandLine();
    void libraryExportsOnlyItsNineFunctions();
    void currentImageBeforeAnyRun();
    void stubAnswers_data();
    void stubAnswers();
    void resultOfAnotherSizeAndFallbackToInput();
    void programThatCannotStart();
    void temporaryFolderThatIsNotUtf8();
};

void TestPhotoshopConnector::imageByteSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("depth");
    QTest::addColumn<quint64>("bytes");
    // 1000 * 500 pixels * 3 channels * 2 bytes = 3000000.
    QTest::newRow("1000x500, 16 bits") << 1000 << 500 << 16 << quint64(3000000);
    QTest::newRow("1000x500, 8 bits") << 1000 << 500 << 8 << quint64(1500000);
    // A negative measure gives 0, where a plain conversion to unsigned would give a huge size.
    QTest::newRow("negative width") << -1000 << 500 << 8 << quint64(0);
    QTest::newRow("negative depth") << 10 << 10 << -8 << quint64(0);
    // 30000 * 30000 * 6 is 5400000000, past the 4294967295 that 32 bits can hold, so the product
    // has to be formed in 64 bits.
    QTest::newRow("30000 x 30000, 16 bits, no 32-bit overflow") << 30000 << 30000 << 16 << quint64(5400000000);
}

void TestPhotoshopConnector::imageByteSize()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, depth);
    QFETCH(quint64, bytes);
    QCOMPARE(imageDataSize(width, height, depth), bytes);
}

void TestPhotoshopConnector::freeSpace_data()
{
    QTest::addColumn<quint64>("freeBytes");
    QTest::addColumn<quint64>("imageBytes");
    QTest::addColumn<bool>("room");
    // The rule asks for the picture plus 30000 bytes for the record, and the limit itself still
    // passes: 144030000 free bytes are enough, 144029999 are not.
    QTest::newRow("exactly enough") << quint64(144000000 + 30000) << quint64(144000000) << true;
    QTest::newRow("one byte short") << quint64(144000000 + 29999) << quint64(144000000) << false;
    QTest::newRow("empty picture still needs the record's room") << quint64(29999) << quint64(0) << false;
    QTest::newRow("empty picture, room for the record") << quint64(30000) << quint64(0) << true;
    QTest::newRow("size near the top of 64 bits") << quint64(1) << quint64(UINT64_MAX - 10) << false;
}

void TestPhotoshopConnector::freeSpace()
{
    QFETCH(quint64, freeBytes);
    QFETCH(quint64, imageBytes);
    QFETCH(bool, room);
    QCOMPARE(hasRoomForImage(freeBytes, imageBytes), room);
    // Independent of the row. The line adds the record's 30000 bytes to the picture and prints
    // units of 1048576 bytes, so 3 * 1048576 - 30000 comes out as exactly 3.000000.
    QCOMPARE(QString::fromStdString(tooSmallFreeSpaceLine(1048576, 3 * 1048576 - 30000)),
             QString("Too small free space. fRequiredDiskSize: 3.000000< freeSpace: 1.000000"));
}

// The launch outcome is judged first, then whether the record could be read, then its exitCode,
// and the pixel file last. The rows are chosen so that a changed order shows up in the code
// returned.
void TestPhotoshopConnector::resultCodes_data()
{
    QTest::addColumn<int>("launch");
    QTest::addColumn<bool>("recordRead");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("wholePixels");
    QTest::addColumn<int>("code");
    const int ended = int(ELaunchOutcome::Ended);
    QTest::newRow("success") << ended << true << 0 << true << 0;
    // An exitCode of 0 is not enough for success; the pixel file has to be whole as well.
    QTest::newRow("exitCode 0 without a whole pixel file") << ended << true << 0 << false << -36;
    QTest::newRow("control error") << ended << true << -1 << false << -17;
    QTest::newRow("never answered (3)") << ended << true << 3 << false << -128;
    QTest::newRow("other code 5") << ended << true << 5 << false << -128;
    // With a readable record, -1 would give -17. Getting -36 shows that the exitCode of an
    // unreadable record is ignored.
    QTest::newRow("record unreadable") << ended << false << -1 << false << -36;
    QTest::newRow("cannot start") << int(ELaunchOutcome::NotStarted) << false << -1 << false << -17;
    QTest::newRow("bad arguments") << int(ELaunchOutcome::BadArguments) << false << -1 << false << -17;
    // The answer is a full success here, yet the launcher's own error outweighs it.
    QTest::newRow("launcher error") << int(ELaunchOutcome::LauncherError) << true << 0 << true << -17;
}

void TestPhotoshopConnector::resultCodes()
{
    QFETCH(int, launch);
    QFETCH(bool, recordRead);
    QFETCH(int, exitCode);
    QFETCH(bool, wholePixels);
    QFETCH(int, code);
    QCOMPARE(hostResultCode(ELaunchOutcome(launch), SAnswer{recordRead, exitCode, wholePixels}), code);
}

// The expected list starts with the program's path, made of the folder and "/ztnv7". An empty list
// means that the builder refused the input.
void TestPhotoshopConnector::commandLine_data()
{
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("with a record") << QByteArray("/opt/qov") << QByteArray("/tmp/qov-photoshop-1000/6f1c")
                                   << QStringList{"/opt/qov/ztnv7", "--plugin-name", "photoshop", "--process-image",
                                                  "/tmp/qov-photoshop-1000/6f1c"};
    QTest::newRow("without a record") << QByteArray("/opt/qov") << QByteArray()
                                      << QStringList{"/opt/qov/ztnv7", "--plugin-name", "photoshop"};
    // No shell is meant to split this, so blanks and quotes are neither escaped nor cut.
    QTest::newRow("blanks and quotes stay one argument")
        << QByteArray("/opt/my \"qov\"") << QByteArray("/tmp/a b/c")
        << QStringList{"/opt/my \"qov\"/ztnv7", "--plugin-name", "photoshop", "--process-image", "/tmp/a b/c"};
    QTest::newRow("UTF-8 record path") << QByteArray("/opt/qov") << QByteArray("/tmp/\xc3\xa9t\xc3\xa9/r")
                                       << QStringList{"/opt/qov/ztnv7", "--plugin-name", "photoshop", "--process-image",
                                                      QString::fromUtf8("/tmp/été/r")};
    // The byte 0xff cannot occur in UTF-8. One bad path refuses the whole command line instead of
    // just dropping the record.
    QTest::newRow("record path not UTF-8") << QByteArray("/opt/qov") << QByteArray("/tmp/\xff/r") << QStringList();
    // 0xc0 0xaf is a two-byte spelling of "/", which UTF-8 allows only as the single byte 0x2f.
    QTest::newRow("overlong UTF-8") << QByteArray("/opt/qov") << QByteArray("/tmp/\xc0\xaf/r") << QStringList();
    // 0xe2 announces three bytes, but only two are there.
    QTest::newRow("cut-off UTF-8") << QByteArray("/opt/qov") << QByteArray("/tmp/\xe2\x82") << QStringList();
    // 0xed 0xa0 0x80 would decode to U+D800, a surrogate half, which is not a character of its
    // own.
    QTest::newRow("surrogate in UTF-8") << QByteArray("/opt/qov") << QByteArray("/tmp/\xed\xa0\x80") << QStringList();
    // Without this refusal the path would become "/ztnv7" in the root folder.
    QTest::newRow("no folder") << QByteArray() << QByteArray("/tmp/r") << QStringList();
}

void TestPhotoshopConnector::commandLine()
{
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, record);
    QFETCH(QStringList, arguments);
    QStringList built;
    for (const std::string& argument : buildStandaloneCommandLine(folder.toStdString(), record.toStdString()))
        built << QString::fromUtf8(argument.c_str());
    QCOMPARE(built, arguments);
}

void TestPhotoshopConnector::libraryExportsOnlyItsNineFunctions()
{
    QProcess nm;
    nm.start("nm", {"-D", "--defined-only", QovBuildTree::qPath(QOV_CONNECTOR_LIBRARY)});
    QVERIFY(nm.waitForFinished());
    QStringList names;
    // Each line of nm ends with the symbol's name, so the last field is enough.
    for (const QString& line : QString::fromLatin1(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        names << line.section(' ', -1);
    // The comparison depends on order, so a new export has to go into the list below at its sorted
    // place, with capitals before small letters: deleteICCProfileData comes before
    // deleteImageData.
    names.sort();
    QCOMPARE(names, (QStringList{"createPhotoshopPluginApplication", "deleteICCProfileData", "deleteImageData",
                                 "deletePhotoshopPluginApplication", "doStart", "getImageData",
                                 "getPhotoshopPluginApplication", "getPluginData", "getSize"}));

    QProcess readelf;
    readelf.start("readelf", {"-d", QovBuildTree::qPath(QOV_CONNECTOR_LIBRARY)});
    QVERIFY(readelf.waitForFinished());
    const QString dynamic = QString::fromLatin1(readelf.readAllStandardOutput());
    // Without any output the negative checks below would pass unnoticed, so the section must first
    // show at least one dependency.
    QVERIFY(dynamic.contains("NEEDED"));
    // The whole section is searched, not just its NEEDED entries: a run path containing "Qt6"
    // would fail this too.
    QVERIFY2(!dynamic.contains("Qt6") && !dynamic.contains("UtilsDll") && !dynamic.contains("log4cplus"),
             qPrintable(dynamic));
}

void TestPhotoshopConnector::currentImageBeforeAnyRun()
{
    CConnectorHarness harness;
    QVERIFY(harness.isLoaded());
    const SConnectorFunctions& f = harness.functions();
    QCOMPARE(f.getPhotoshopPluginApplication(), nullptr);
    const SPicture in = picture(40, 30, 16);
    QovConnectorApp* app = create(harness, in, false);
    QVERIFY(app != nullptr);
    QCOMPARE(f.getPhotoshopPluginApplication(), app);
    int32_t width = 0, height = 0;
    // getSize fills in the current size and returns whether it differs from the input's. Before a
    // run the current image is the input, hence false.
    QVERIFY(!f.getSize(app, &width, &height));
    QCOMPARE(width, 40);
    QCOMPARE(height, 30);
    uint64_t bytes = 0;
    QCOMPARE(f.getImageData(app, &bytes), in.pixels.data());
    // 16 bits take 2 bytes for each of 3 channels, so 7200 bytes in all.
    QCOMPARE(bytes, quint64(40 * 30 * 6));
    // Both start with values that are neither null nor zero, to prove that getPluginData resets
    // them when there is no result. The pointer is compared but not read through.
    const uint8_t* data = reinterpret_cast<const uint8_t*>(1);
    uint64_t size = 7;
    QCOMPARE(f.getPluginData(app, &data, &size), nullptr);
    QCOMPARE(data, nullptr);
    QCOMPARE(size, quint64(0));
    // Without a result these free nothing of the host's.
    f.deleteImageData(app);
    f.deleteICCProfileData(app);
    QCOMPARE(f.getImageData(app, &bytes), in.pixels.data());
    f.deletePhotoshopPluginApplication();
    QCOMPARE(f.getPhotoshopPluginApplication(), nullptr);
    // Deleting with no application present has to be harmless, as the harness destructor makes the
    // same call once more.
    f.deletePhotoshopPluginApplication();
}

void TestPhotoshopConnector::stubAnswers_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("showUI");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("logLine");

    QTest::newRow("inverted, 8 bits, silent") << "invert" << 8 << false << 0 << "exitCode = 0";
    QTest::newRow("inverted, 16 bits, window") << "invert" << 16 << true << 0 << "exitCode = 0";
    QTest::newRow("slow answer, window") << "delay:300" << 8 << true << 0 << "exitCode = 0";
    QTest::newRow("control error") << "controlError" << 8 << false << -17 << "result = controlErr";
    QTest::newRow("exitCode 5") << "exit5" << 16 << false << -128 << "result = userCanceledErr";
    QTest::newRow("no answer") << "noAnswer" << 8 << true << -128 << "exitCode = 3";
    // Signal 6 is SIGABRT on Linux.
    QTest::newRow("crash") << "crash" << 8 << false << -128 << "Standalone process ended by signal 6";
    QTest::newRow("pixel file one byte short") << "shortPixels" << 16 << false << -36 << "result = no whole pixel file";
    // The record has to fill its file exactly: one that ends early and one followed by extra bytes
    // are both refused.
    QTest::newRow("record cut short") << "truncatedRecord" << 8 << false << -36
                                      << "deserialization of output data was failed";
    QTest::newRow("bytes after the record")
        << "trailingBytes" << 8 << false << -36 << "deserialization of output data was failed";
    // Here the record itself can be read, but the size it claims is checked against the pixel
    // file, so the run ends like the one with a missing byte.
    QTest::newRow("record claiming a huge picture")
        << "hugeSize" << 16 << false << -36 << "result = no whole pixel file";
}

void TestPhotoshopConnector::stubAnswers()
{
    QFETCH(QString, mode);
    QFETCH(int, depth);
    QFETCH(bool, showUI);
    QFETCH(int, code);
    QFETCH(QString, logLine);

    CConnectorHarness harness;
    QVERIFY(harness.isLoaded());
    const SConnectorFunctions& f = harness.functions();
    // Set before doStart, because the stub gets its environment when it is started. The harness
    // destructor clears the mode for the next row.
    qputenv("QOV_STUB_MODE", mode.toUtf8());
    const SPicture in = picture(64, 48, depth);
    QovConnectorApp* app = create(harness, in, showUI);
    QCOMPARE(f.doStart(app), code);

    // What the main program was given.
    const QStringList report = harness.stubReport();
    const QStringList arguments = withPrefix(report, "arg ");
    // Checked before the list is indexed: QCOMPARE leaves the function on a mismatch, so the
    // accesses below stay in range.
    QCOMPARE(arguments.size(), 5);
    QCOMPARE(arguments[0], harness.installFolder() + "/ztnv7");
    QCOMPARE(arguments.mid(1, 3), (QStringList{"--plugin-name", "photoshop", "--process-image"}));
    // The record's name is a UUID in small hex digits, grouped 8-4-4-4-12, directly inside the
    // private exchange folder.
    QVERIFY2(QRegularExpression("^" + harness.exchangeFolderPattern() + "/[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$")
                 .match(arguments[4])
                 .hasMatch(),
             qPrintable(arguments[4]));
    QCOMPARE(withPrefix(report, "stream "), (QStringList{"0 /dev/null", "1 /dev/null", "2 /dev/null"}));
    QCOMPARE(withPrefix(report, "inherited "), QStringList());
    // Octal modes: the files can be read and written by their owner alone, and the folder can be
    // entered by its owner alone.
    QCOMPARE(withPrefix(report, "recordMode "), QStringList{"600"});
    QCOMPARE(withPrefix(report, "pixelMode "), QStringList{"600"});
    QCOMPARE(withPrefix(report, "folderMode "), QStringList{"700"});
    // Holds for each row, so the exchange folder has to be removed after a crash or an unreadable
    // answer just as after a success.
    QCOMPARE(harness.leftovers(), QStringList());

    const QStringList log = connectorLogTextsSince(0);
    QVERIFY(!log.isEmpty());
    QCOMPARE(log.first(), QString("---Photoshop Logger started---"));
    QVERIFY2(log.contains(logLine), qPrintable(log.join('\n')));
    QVERIFY(log.contains(QString("data.showUI()") + (showUI ? "true" : "false")));
    QVERIFY(log.contains("Source image size: 64, 48"));
    QVERIFY(log.contains("Host app version: 25.0.5"));

    uint64_t bytes = 0;
    const uint8_t* pixels = f.getImageData(app, &bytes);
    int32_t width = 0, height = 0;
    QVERIFY(!f.getSize(app, &width, &height));
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    const void* result = f.getPluginData(app, &data, &size);
    if (code != 0) {
        // Nothing of a failed run is kept: the current image is the input.
        QCOMPARE(pixels, in.pixels.data());
        QCOMPARE(result, nullptr);
        return;
    }
    // The result lies in a buffer of its own and the input is untouched, which lets inverted(in)
    // serve as the expected picture.
    QVERIFY(pixels != in.pixels.data());
    // Comes before memcmp, which reads that many bytes from both buffers.
    QCOMPARE(bytes, quint64(in.pixels.size()));
    QVERIFY(std::memcmp(pixels, inverted(in).data(), bytes) == 0);
    QVERIFY(result != nullptr);
    // The data comes with a length, so the text is built from both and no closing zero byte is
    // relied on.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(data), int(size)), QByteArray("stub parameters"));
}

void TestPhotoshopConnector::resultOfAnotherSizeAndFallbackToInput()
{
    CConnectorHarness harness;
    const SConnectorFunctions& f = harness.functions();
    qputenv("QOV_STUB_MODE", "wider");
    const SPicture in = picture(100, 80, 8);
    QovConnectorApp* app = create(harness, in, false);
    QCOMPARE(f.doStart(app), 0);
    int32_t width = 0, height = 0;
    // True this time, as the stub's answer is one column wider than the input: 101 against 100.
    QVERIFY(f.getSize(app, &width, &height));
    QCOMPARE(width, 101);
    QCOMPARE(height, 80);
    uint64_t bytes = 0;
    QVERIFY(f.getImageData(app, &bytes) != in.pixels.data());
    // 24240 bytes, against the input's 24000, so the size follows the result.
    QCOMPARE(bytes, quint64(101 * 80 * 3));

    f.deleteImageData(app);
    // The second call finds no result image left and must do nothing.
    f.deleteImageData(app);
    f.deleteICCProfileData(app);
    // With the result image gone, size and pixels fall back to the input together, so the host
    // does not get one picture's size with the other's pixels.
    QVERIFY(!f.getSize(app, &width, &height));
    QCOMPARE(width, 100);
    QCOMPARE(f.getImageData(app, &bytes), in.pixels.data());
    QCOMPARE(bytes, quint64(in.pixels.size()));
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    // The parameters are held apart from the image and the ICC profile, and outlive the deletion
    // of both.
    QVERIFY(f.getPluginData(app, &data, &size) != nullptr);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(data), int(size)), QByteArray("stub parameters"));

    // A new object replaces the old one with its result.
    QovConnectorApp* second = create(harness, in, false);
    QCOMPARE(f.getPhotoshopPluginApplication(), second);
    // Nothing of the first run's parameters carries over. The old pointer in app must not be used
    // after the second create().
    QCOMPARE(f.getPluginData(second, &data, &size), nullptr);
}

void TestPhotoshopConnector::programThatCannotStart()
{
    // No ztnv7 is linked into the install folder, so the path the connector builds leads nowhere.
    CConnectorHarness harness(false);
    const SPicture in = picture(20, 10, 8);
    QovConnectorApp* app = create(harness, in, true);
    QCOMPARE(harness.functions().doStart(app), -17);
    QCOMPARE(harness.leftovers(), QStringList());
    const QStringList log = connectorLogTextsSince(0);
    // Only the beginning is compared, because the last argument is the record's path, whose name
    // differs from run to run. The log puts each argument in quotes of its own.
    QVERIFY2(!withPrefix(log, "Standalone process failed to start, command line: \"" + harness.installFolder()
                                  + "/ztnv7\" \"--plugin-name\" \"photoshop\" \"--process-image\" ")
                  .isEmpty(),
             qPrintable(log.join('\n')));
    QVERIFY(log.contains("result = controlErr"));
}

void TestPhotoshopConnector::temporaryFolderThatIsNotUtf8()
{
    CConnectorHarness harness;
    // Linux accepts these bytes in a file name, but they are not valid UTF-8. The folder is made
    // with mkdir on raw bytes, since a QString could not carry them faithfully.
    const QByteArray odd = QFile::encodeName(harness.temporaryFolder()) + "/\xff\xfe";
    QVERIFY(::mkdir(odd.constData(), 0700) == 0);
    // Has to follow the harness constructor, which sets TMPDIR itself; its destructor puts the
    // earlier value back.
    qputenv("TMPDIR", odd);
    const SPicture in = picture(20, 10, 8);
    QovConnectorApp* app = create(harness, in, false);
    // The record's path inherits the odd bytes, so the command line is refused and the outcome
    // counts as bad arguments, -17.
    QCOMPARE(harness.functions().doStart(app), -17);
    // No report means that the stub was not started at all.
    QVERIFY(harness.stubReport().isEmpty());
    const QStringList log = connectorLogTextsSince(0);
    QVERIFY(log.contains("Failed to build args for process"));
    // The exchange folder made there is gone with its record: the folder is
    // empty again.
    DIR* folder = ::opendir(odd.constData());
    QVERIFY(folder != nullptr);
    int entries = 0;
    // Skips "." and "..", and with them any other name starting with a dot; such an entry would
    // still make the rmdir below fail, as that needs an empty folder.
    while (const dirent* entry = ::readdir(folder))
        entries += entry->d_name[0] != '.';
    ::closedir(folder);
    QCOMPARE(entries, 0);
    QVERIFY(::rmdir(odd.constData()) == 0);
}

// The class with Q_OBJECT is declared in a .cpp file, so its generated .moc has to be included at
// the end of this file or the link fails.
QOV_TEST_GUILESS_MAIN(TestPhotoshopConnector)
#include "tst_photoshopConnector.moc"
