/*
 * Runs the sending side of the print link against a fake print manager, a real child process that
 * stores what it receives as files in a temporary folder. The record tests at the start need no
 * process and check bytes directly. The others build a SenderBench, let printCurrentImage start
 * the child, and then compare the stored files, the sender's signals and the child's process id.
 * The child takes its mode and folder from environment variables, so a bench has to be set up
 * before its child is started, and a newer bench overwrites the settings of an older one.
 */
#include <qovTestSupport.h>

#include <qovBuildTree.h>

#include <interprocessApi/printLinkData.h>
#include <printing/printsender/printSender.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/settings/settings.h>

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using namespace PrintingGlobalData;

namespace {

// A sender wired to the fake print manager, which records into a folder.
struct SenderBench
{
    explicit SenderBench(const QByteArray& mode, std::chrono::milliseconds stallTimeout = std::chrono::seconds(10),
                         bool printer = true)
    {
        // The environment belongs to the whole test process and is inherited by the child when it
        // starts, so these values must be in place before the first print.
        qputenv("QOV_FAKE_PRINT_MODE", mode);
        qputenv("QOV_FAKE_PRINT_DIR", folder.path().toLocal8Bit());
        // A gate set by an earlier test would otherwise hold up this bench's child as well.
        qunsetenv("QOV_FAKE_PRINT_GATE");
        CPrintSender::Options options;
        options.program = QovBuildTree::qPath(QOV_FAKE_PRINT_MANAGER);
        options.preferencesFile = folder.filePath(QStringLiteral("preferences.ini"));
        options.stallTimeout = stallTimeout;
        // Answers in place of the machine's real printers, so the result does not depend on where
        // the test runs.
        options.hasPrinter = [printer] { return printer; };
        // Reads the member when called, so a test may set the name after the bench is built. It
        // holds a pointer to the bench, which therefore must stay where it is.
        options.imageName = [this] { return imageName; };
        sender = std::make_unique<CPrintSender>(options);
        // This size is what the show command carries; printSizesTravelBackOnce looks for it in the
        // file "shows".
        sender->onResultImageSizeChanged(QSize(3000, 2000));
    }

    // A file that does not exist yet reads as empty, which lets tests poll for it with isEmpty.
    QByteArray file(const QString& name) const
    {
        QFile f(folder.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Prints once to start the child and runs the event loop until both are linked, or gives up
    // with false after 10 seconds. The print leaves a show command as the first recorded one.
    bool connectPrintManager()
    {
        sender->printCurrentImage();
        return QTest::qWaitFor([this] { return sender->isConnected(); }, 10000);
    }

    // The print manager started next waits before it connects, until openGate.
    void holdNextPrintManager() { qputenv("QOV_FAKE_PRINT_GATE", QFile::encodeName(gatePath())); }
    void openGate() const
    {
        // Opening for writing creates the empty file, and its existence is the signal the child
        // waits for.
        QFile gate(gatePath());
        QVERIFY(gate.open(QIODevice::WriteOnly));
    }
    QString gatePath() const { return folder.filePath(QStringLiteral("gate")); }

    // Members are destroyed from the bottom up: the sender goes first, while the folder and the
    // name its callback reads still exist.
    QTemporaryDir folder;
    QString imageName;
    std::unique_ptr<CPrintSender> sender;
};

// Neighbouring bytes differ by 7 and rows by 13, so a shifted byte or row shows up: byte 1 of row
// 2 is 7 + 26 = 33. The padding at the end of a row is left unset, so raw rows of this image
// should not be compared.
QImage patternImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width * 3; ++x)
            row[x] = uchar((x * 7 + y * 13) & 0xff);
    }
    return image;
}

} // namespace

class CPrintSenderTest : public QObject
{
    Q_OBJECT
private slots:
    void recordsHaveTheirWireLayout();
    void inconsistentImageRecordsAreRefused_data();
    void inconsistentImageRecordsAreRefused();
    void imageArrivesIntact_data();
    void imageArrivesIntact();
    void printSizesTravelBackOnce();
    void imagesFollowEachOtherWithoutDesync();
    void stalledPeerLosesOnlyItsConnection();
    void absurdPrintSizeEndsTheLink();
    void foreignProcessIsRefused();
    void socketFilesGoWhenTheLinkEnds();
    void noPrinterStartsNothing();
    void printManagerEndIsReportedByItsCrashState_data();
    void printManagerEndIsReportedByItsCrashState();
};

void CPrintSenderTest::recordsHaveTheirWireLayout()
{
    SImageParams image;
    // Eight different bytes, so that any swapped order would show.
    image.imageSizeInBytes = 0x0102030405060708;
    image.nameSizeInBytes = 8;
    image.width = 2;
    image.height = -3;
    image.bytesPerLine = 12;
    image.format = 13;
    // Numbers travel low byte first: the two sizes and the row length take 8 bytes each, width and
    // height 4 each, and the format starts the last 8, which makes 40. The height of -3 becomes
    // fdffffff.
    QCOMPARE(image.toBytes().toHex(), QByteArray("0807060504030201"
                                                 "0800000000000000"
                                                 "02000000fdffffff"
                                                 "0c00000000000000"
                                                 "0d00000000000000"));
    // 258 is 0x0102 and so travels as 02010000. The extra parentheses keep the comma within the
    // braces from splitting the macro's arguments.
    QCOMPARE((SShowWndParams{-1, 258}.toBytes().toHex()), QByteArray("ffffffff02010000"));

    SPrintParams print;
    print.imageWidth = 1.0;
    print.imageHeight = -2.0;
    // The euro sign does not fit the unit field: it travels as zero and comes back as a zero
    // character, while the "i" survives.
    print.setUnit(QStringLiteral("i\u20ac"));
    print.printerDpi = 600;
    QCOMPARE(print.toBytes().toHex(), QByteArray("000000000000f03f"
                                                 "00000000000000c0"
                                                 "6900000058020000"));
    const std::optional<SPrintParams> back = SPrintParams::fromBytes(print.toBytes());
    QVERIFY(back);
    QCOMPARE(back->imageHeight, -2.0);
    QCOMPARE(back->unit(), QString(QStringLiteral("i") + QChar(0)));
    // One byte short of the 24 is refused, not filled up.
    QVERIFY(!SPrintParams::fromBytes(print.toBytes().left(23)));

    const QString name = QStringLiteral("Fj\u00f6ll \U0001F4F7.jpg");
    // Eleven code points, although QString counts twelve units because of the pictograph.
    QCOMPARE(imageNameToBytes(name).size(), 4 * 11);
    // Six characters come before the pictograph, so it starts at byte 24; U+1F4F7 reads f7 f4 01
    // 00, low byte first.
    QCOMPARE(imageNameToBytes(name).mid(4 * 6, 4).toHex(), QByteArray("f7f40100"));
    QCOMPARE(imageNameFromBytes(imageNameToBytes(name)), name);
}

// The format column holds QImage::Format numbers: 4 is RGB32 and 13 is RGB888. 0 goes with an
// image without pixels.
void CPrintSenderTest::inconsistentImageRecordsAreRefused_data()
{
    QTest::addColumn<qint64>("imageBytes");
    QTest::addColumn<qint64>("nameBytes");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<qint64>("bytesPerLine");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("accepted");
    // One 24-bit pixel takes 3 bytes, padded to a row of 4; two rows make 8.
    QTest::newRow("one pixel wide") << qint64(8) << qint64(0) << 1 << 2 << qint64(4) << 13 << true;
    // No pixels, but a name of three code points: a name may travel without an image.
    QTest::newRow("empty image with a name") << qint64(0) << qint64(12) << 0 << 0 << qint64(0) << 0 << true;
    QTest::newRow("rows narrower than the width") << qint64(6) << qint64(0) << 1 << 2 << qint64(2) << 13 << false;
    QTest::newRow("pixel count not rows times height") << qint64(9) << qint64(0) << 1 << 2 << qint64(4) << 13 << false;
    QTest::newRow("name not whole code units") << qint64(8) << qint64(6) << 1 << 2 << qint64(4) << 13 << false;
    // -4 is a multiple of 4, so the test for whole code points alone would let it pass.
    QTest::newRow("negative name length") << qint64(8) << qint64(-4) << 1 << 2 << qint64(4) << 13 << false;
    // The total equals one row of that length, so the fields agree; the sheer size has to be what
    // is refused.
    QTest::newRow("64-bit pixel count") << (qint64(1) << 62) << qint64(0) << 1 << 1 << (qint64(1) << 62) << 13 << false;
    // 4 rows of 2^62 + 1000 bytes wrap around 64 bits to 4000: the row size
    // is refused before it is multiplied.
    QTest::newRow("rows whose total wraps around")
        << qint64(4000) << qint64(0) << 100 << 4 << ((qint64(1) << 62) + 1000) << 13 << false;
    QTest::newRow("32-bit pixels") << qint64(8) << qint64(0) << 1 << 2 << qint64(4) << 4 << true;
    // Two pixels need 8 bytes in this format. Rows of 6 would do for 24-bit pixels, so the least
    // row length has to follow from the format.
    QTest::newRow("32-bit rows narrower than the width")
        << qint64(12) << qint64(0) << 2 << 2 << qint64(6) << 4 << false;
    // Same numbers as the accepted 32-bit row except for the format, which alone causes the
    // refusal.
    QTest::newRow("other pixel format") << qint64(8) << qint64(0) << 1 << 2 << qint64(4) << 7 << false;
    QTest::newRow("empty image with a size") << qint64(0) << qint64(0) << 5 << 5 << qint64(0) << 0 << false;
}

void CPrintSenderTest::inconsistentImageRecordsAreRefused()
{
    QFETCH(qint64, imageBytes);
    QFETCH(qint64, nameBytes);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(qint64, bytesPerLine);
    QFETCH(int, format);
    QFETCH(bool, accepted);
    SImageParams params;
    params.imageSizeInBytes = imageBytes;
    params.nameSizeInBytes = nameBytes;
    params.width = width;
    params.height = height;
    params.bytesPerLine = bytesPerLine;
    params.format = format;
    // toBytes writes inconsistent values as they are; the checks are in fromBytes, on the reading
    // side.
    QCOMPARE(SImageParams::fromBytes(params.toBytes()).has_value(), accepted);
}

void CPrintSenderTest::imageArrivesIntact_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QString>("name");
    QTest::newRow("one pixel wide") << patternImage(1, 7) << QString();
    // Sent as 32-bit pixels, this makes 799 rows of 6004 bytes, nearly 4.8 million bytes.
    QTest::newRow("several chunks, unicode name")
        << patternImage(1501, 799) << QStringLiteral("Fj\u00f6ll \U0001F4F7.jpg");
    // Rows laid out wider than the default are repacked before they travel.
    static uchar wide[5 * 16] = {};
    // An image built over a foreign buffer does not copy it, so the buffer is static to outlive
    // this function until the row is tested.
    for (int i = 0; i < 5 * 16; ++i)
        wide[i] = uchar(i * 3);
    QTest::newRow("rows wider than the default")
        << QImage(wide, 5, 5, 16, QImage::Format_RGB888) << QStringLiteral("a.tif");
    // An image with an alpha channel is converted for the link too; what arrives is plain RGB32.
    QTest::newRow("other pixel format") << patternImage(10, 3).convertToFormat(QImage::Format_ARGB32)
                                        << QStringLiteral("b.png");
}

void CPrintSenderTest::imageArrivesIntact()
{
    QFETCH(QImage, image);
    QFETCH(QString, name);
    SenderBench bench("record");
    bench.imageName = name;
    QVERIFY(bench.connectPrintManager());
    bench.sender->sendImage(image);
    // The child numbers the images by arrival, starting at 1.
    QTRY_VERIFY_WITH_TIMEOUT(!bench.file(QStringLiteral("image1")).isEmpty(), 20000);

    const QByteArray received = bench.file(QStringLiteral("image1"));
    // The file holds the header, then the name, then the pixels; the command byte is recorded
    // separately in "commands".
    const std::optional<SImageParams> params = SImageParams::fromBytes(received.left(SImageParams::kWireSize));
    QVERIFY(params);
    // Whatever format goes in, the sender is expected to send RGB32, so the original is converted
    // the same way before comparing.
    const QImage expected = image.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(params->width, expected.width());
    QCOMPARE(params->height, expected.height());
    QCOMPARE(params->format, int(QImage::Format_RGB32));
    // Four bytes a pixel leave no padding, so the row length follows from the width.
    QCOMPARE(params->bytesPerLine, expected.width() * 4);
    QCOMPARE(params->nameSizeInBytes, 4 * qint64(name.toUcs4().size()));
    QCOMPARE(imageNameFromBytes(received.mid(SImageParams::kWireSize, params->nameSizeInBytes)), name);
    const QByteArray pixels = received.mid(SImageParams::kWireSize + params->nameSizeInBytes);
    // Must come before the image below, which reads straight from these bytes and relies on the
    // header's sizes.
    QCOMPARE(pixels.size(), params->imageSizeInBytes);
    const QImage arrived(reinterpret_cast<const uchar*>(pixels.constData()), params->width, params->height,
                         params->bytesPerLine, QImage::Format_RGB32);
    QCOMPARE(arrived, expected);
}

void CPrintSenderTest::printSizesTravelBackOnce()
{
    SenderBench bench("record");
    QSignalSpy renders(bench.sender.get(), &CPrintSender::renderRequested);
    QSignalSpy activations(bench.sender.get(), &CPrintSender::activateMainWindowRequested);
    // Chosen twice before the print manager connects: one show command.
    bench.sender->printCurrentImage();
    bench.sender->printCurrentImage();
    // The child's request to activate the window is taken as the end of its answer, so the print
    // size should be in by then and can be counted without another wait.
    QTRY_COMPARE_WITH_TIMEOUT(activations.count(), 1, 10000);
    QCOMPARE(renders.count(), 1);
    // The size, unit and resolution with which the fake print manager answers a show command.
    QCOMPARE(renders.at(0), (QVariantList{4.5, 6.25, QStringLiteral("cm"), 300}));
    QCOMPARE(bench.file(QStringLiteral("commands")), QByteArray(1, char(PrintManShowWndCommand)));
    QCOMPARE(bench.file(QStringLiteral("shows")), (SShowWndParams{3000, 2000}.toBytes()));

    // Chosen again while connected: the show command only.
    const qint64 pid = bench.sender->printManagerPid();
    bench.sender->printCurrentImage();
    QTRY_COMPARE_WITH_TIMEOUT(renders.count(), 2, 10000);
    // The same process id shows that the running print manager was used again and no second one
    // started.
    QCOMPARE(bench.sender->printManagerPid(), pid);
}

void CPrintSenderTest::imagesFollowEachOtherWithoutDesync()
{
    SenderBench bench("record");
    QVERIFY(bench.connectPrintManager());
    const QImage first = patternImage(900, 700);
    const QImage second = patternImage(40, 30);
    // The three calls follow each other without waiting, so the first image's bytes are likely
    // still queued when the next commands are added. They must go out whole and in order.
    bench.sender->sendImage(first);
    bench.sender->onImageDeleted();
    bench.sender->sendImage(second);
    QTRY_VERIFY_WITH_TIMEOUT(!bench.file(QStringLiteral("image3")).isEmpty(), 20000);
    QCOMPARE(bench.file(QStringLiteral("commands")),
             QByteArray("\x02\x01\x01\x03\x01", 5)); // show, image, empty image, hide, image
    const QByteArray empty = bench.file(QStringLiteral("image2"));
    // A deleted image travels as a header of 40 zero bytes with no name and no pixels behind it.
    QCOMPARE(empty, SImageParams{}.toBytes());
    const QByteArray last = bench.file(QStringLiteral("image3"));
    const QImage sent = second.convertToFormat(QImage::Format_RGB32);
    // No image name is set in this test, so the pixels follow the header directly. RGB32 rows have
    // no padding, so the memory can be compared as a whole.
    QCOMPARE(last.mid(SImageParams::kWireSize),
             QByteArray(reinterpret_cast<const char*>(sent.constBits()), sent.sizeInBytes()));
    QVERIFY(bench.sender->isConnected());
}

void CPrintSenderTest::stalledPeerLosesOnlyItsConnection()
{
    // Long enough that a busy machine's scheduling never looks like a stall
    // of the show command at connection; the image's megabytes never go.
    SenderBench bench("stall", std::chrono::seconds(2));
    QVERIFY(bench.connectPrintManager());
    QSignalSpy dropped(bench.sender.get(), &CPrintSender::linkDropped);
    // 12 million pixels of 4 bytes are 48 million bytes, far more than a local socket buffers for
    // a peer that does not read.
    bench.sender->sendImage(patternImage(4000, 3000));
    // Nothing waited for the peer: the sender is back while the bytes pile up.
    QVERIFY(bench.sender->isConnected());
    QCOMPARE(dropped.count(), 0);
    // The sender gives up about 2 seconds after the bytes stop moving; the longer wait allows for
    // a busy machine.
    QTRY_COMPARE_WITH_TIMEOUT(dropped.count(), 1, 10000);
    QVERIFY(!bench.sender->isConnected());
    // A later print does not start a second print manager while the first runs.
    const qint64 pid = bench.sender->printManagerPid();
    bench.sender->printCurrentImage();
    QCOMPARE(bench.sender->printManagerPid(), pid);
}

void CPrintSenderTest::absurdPrintSizeEndsTheLink()
{
    SenderBench bench("garbage");
    QSignalSpy renders(bench.sender.get(), &CPrintSender::renderRequested);
    QSignalSpy dropped(bench.sender.get(), &CPrintSender::linkDropped);
    // The bad answer may end the link before the polling ever sees it connected, so a drop already
    // counted is accepted as well.
    QVERIFY(bench.connectPrintManager() || !dropped.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(dropped.count(), 1, 10000);
    // The absurd size must not get through to whoever renders the image.
    QCOMPARE(renders.count(), 0);
    QVERIFY(!bench.sender->isConnected());
}

void CPrintSenderTest::foreignProcessIsRefused()
{
    SenderBench bench("record");
    const QStringList servers{bench.sender->writeServerName(), bench.sender->readServerName()};
    // Nothing listens before a print manager is started.
    for (const QString& server : servers) {
        QLocalSocket early;
        early.connectToServer(server);
        QVERIFY(!early.waitForConnected(1000));
    }
    // Another program that connects before the started child is refused.
    bench.holdNextPrintManager();
    // The gate has to be set before the print below, because the child gets its environment at the
    // start.
    QSignalSpy renders(bench.sender.get(), &CPrintSender::renderRequested);
    bench.sender->printCurrentImage();
    for (const QString& server : servers) {
        QLocalSocket intruder;
        intruder.connectToServer(server);
        // Connecting succeeds at socket level, as the servers are listening by now; the refusal
        // shows when the sender closes the connection.
        QVERIFY(intruder.waitForConnected(5000));
        QTRY_COMPARE_WITH_TIMEOUT(intruder.state(), QLocalSocket::UnconnectedState, 5000);
    }
    QVERIFY(!bench.sender->isConnected());
    // The started child is still let in on the same names.
    bench.openGate();
    // Also shows that turning the intruders away did not use up the servers' places for the real
    // child.
    QTRY_VERIFY_WITH_TIMEOUT(bench.sender->isConnected(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(renders.count(), 1, 10000);

    // Once connected, the intruder is refused all the same.
    QLocalSocket late;
    late.connectToServer(bench.sender->writeServerName());
    QVERIFY(late.waitForConnected(5000));
    QTRY_COMPARE_WITH_TIMEOUT(late.state(), QLocalSocket::UnconnectedState, 5000);
    QVERIFY(bench.sender->isConnected());
}

// The link's socket files are in the user's private runtime folder, only
// while a print manager is started or linked: none is left once the link has
// ended, nor after the sender has gone, and a later print links again.
void CPrintSenderTest::socketFilesGoWhenTheLinkEnds()
{
    // Held by pointer so that the whole bench can be destroyed in the middle of the test.
    auto bench = std::make_unique<SenderBench>("record");
    // Copied out first, since the names are still needed after the sender is gone.
    const QStringList servers{bench->sender->writeServerName(), bench->sender->readServerName()};
    for (const QString& server : servers)
        QCOMPARE(QFileInfo(server).absolutePath(), QOV_ztnv7::CStorageLocation::sessionSingleAppDirectory());
    // The second pass proves that a later print creates the files anew after the first link has
    // ended.
    for (int link = 0; link < 2; ++link) {
        QSignalSpy dropped(bench->sender.get(), &CPrintSender::linkDropped);
        QVERIFY(bench->connectPrintManager());
        for (const QString& server : servers)
            QVERIFY2(QFileInfo::exists(server), qPrintable(server));
        bench->sender->crashPrintManager();
        // The loss of the link and the end of the process are noticed separately, so both are
        // awaited. While the process id is still set, the next print would not start a new print
        // manager.
        QTRY_VERIFY_WITH_TIMEOUT(dropped.count() == 1 && bench->sender->printManagerPid() == 0, 10000);
        for (const QString& server : servers)
            QVERIFY2(!QFileInfo::exists(server), qPrintable(server));
    }
    QVERIFY(bench->connectPrintManager());
    // Destroys the sender while the link is up, the case in which no drop has tidied up
    // beforehand.
    bench.reset();
    for (const QString& server : servers)
        QVERIFY2(!QFileInfo::exists(server), qPrintable(server));
}

void CPrintSenderTest::noPrinterStartsNothing()
{
    SenderBench bench("record", std::chrono::seconds(10), false);
    QSignalSpy missing(bench.sender.get(), &CPrintSender::printerMissing);
    bench.sender->printCurrentImage();
    QCOMPARE(missing.count(), 1);
    // An id of 0 means that no process is running.
    QCOMPARE(bench.sender->printManagerPid(), 0);
    // Gives a print manager started by mistake time to connect before the last check.
    QTest::qWait(200);
    QVERIFY(!bench.sender->isConnected());
}

void CPrintSenderTest::printManagerEndIsReportedByItsCrashState_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("reason");
    // The state a run leaves when it records neither a crash nor an orderly end, hence the reason
    // "Hangout".
    QTest::newRow("left running") << QStringLiteral("started") << QStringLiteral("Hangout");
    QTest::newRow("crashed") << QStringLiteral("crashed") << QStringLiteral("Crashed");
    QTest::newRow("ended in order") << QStringLiteral("finished") << QString();
    // States are compared by exact case, so "Started" is no known state and nothing is reported.
    QTest::newRow("case differs") << QStringLiteral("Started") << QString();
}

void CPrintSenderTest::printManagerEndIsReportedByItsCrashState()
{
    QFETCH(QString, state);
    QFETCH(QString, reason);
    const QString key = kStandaloneCrashFlag + kCrashKeySuffix;
    // Stored in advance, in the place of a state left by the print manager. The child is ended the
    // same way in all rows, so this value alone decides the report.
    QOV_ztnv7::CSettings().setValue(key, state);
    SenderBench bench("record");
    QSignalSpy ended(bench.sender.get(), &CPrintSender::printManagerEndedAbnormally);
    QSignalSpy dropped(bench.sender.get(), &CPrintSender::linkDropped);
    QVERIFY(bench.connectPrintManager());
    bench.sender->crashPrintManager();
    QTRY_VERIFY_WITH_TIMEOUT(dropped.count() == 1 && bench.sender->printManagerPid() == 0, 10000);
    QCOMPARE(ended.count(), reason.isEmpty() ? 0 : 1);
    if (!reason.isEmpty())
        QCOMPARE(ended.at(0).at(0).toString(), reason);
    // A reported state is removed, so that the same end is not reported again; "finished" and
    // "Started", which cause no report, stay as they were.
    QCOMPARE(QOV_ztnv7::CSettings().value(key).toString(), reason.isEmpty() ? state : QString());
}

QOV_TEST_MAIN(CPrintSenderTest)
#include "tst_printSender.moc"
