// The print manager's end of the print link, against a stand-in for the main
// program (two local servers, commands in pieces of any size), and the
// program's start-up as a process of its own.

#include "printManagerTestSupport.h"

#include <qovBuildTree.h>

#include <logCapture.h>
#include <qovTestSupport.h>

#include <printmanager/printManager.h>
#include <printmanager/printPreviewWindow.h>
#include <utilsDll/memory/outOfMemoryHandler.h>

#include <QDir>
#include <QDirIterator>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>

#include <new>

using namespace PrintTest;

// Lets a test table column and QFETCH carry the header struct inside a QVariant. The macro has to
// stand outside every namespace, hence the fully qualified name.
Q_DECLARE_METATYPE(PrintingGlobalData::SImageParams)

namespace {

// Names the setting that holds the crash state of a started print manager. It is built from the
// same flag that printManagerArguments passes, so the two must stay in step.
const QString kKey = kStandaloneCrashFlag + kCrashKeySuffix;

// One linked pair inside the test process. The member order matters: the manager is built from the
// server names of main, and it is destroyed before those servers are.
struct LinkBench
{
    LinkBench()
        : manager(main.managerWritesTo(), main.managerReadsFrom())
        , finished(&manager, &CPrintManager::finished)
    {
        // Counts the crash command in place of obeying it, so the test process survives and a test
        // can assert that none was carried out.
        manager.setCrashHandler([this] { ++crashes; });
    }

    CFakeMainProgram main;
    CPrintManager manager;
    QSignalSpy finished;
    int crashes = 0;
};

// Option names stand at the even positions 0, 2 and 4, each followed by its value. The start-up
// tests cut a pair out by that position, so a change of order here must be matched in their table.
QStringList printManagerArguments(const QString& writeTo, const QString& readFrom)
{
    return {QStringLiteral("--standaloneCrashFlag"),       kStandaloneCrashFlag,
            QStringLiteral("--managerToSenderServerName"), writeTo,
            QStringLiteral("--senderToManagerServerName"), readFrom};
}

} // namespace

class CPrintManagerLinkTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // No printer of this machine takes part (the print manager processes inherit it).
        qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
        m_log.start();
    }

    void piecesDoNotMatter_data();
    void piecesDoNotMatter();
    void imageWhileHiddenIsDropped();
    void printParametersAreTwentyFiveBytes();
    void closingDuringPixelsTellsTheMainProgramAndEnds();
    void unknownCommandIsLoggedAndSkipped_data();
    void unknownCommandIsLoggedAndSkipped();
    void malformedHeaderEndsTheLink_data();
    void malformedHeaderEndsTheLink();
    void hideReplacesTheWindowAndQuitOrDisconnectEnds();
    void eachPictureToPrintArmsTheOutOfMemoryLine();

    // Test slots run in the order declared here. This one expects no stored state and no log file,
    // so it has to stay ahead of the tests below, whose processes leave both.
    void startUpWithoutAnOptionEndsAtOnce_data();
    void startUpWithoutAnOptionEndsAtOnce();
    void startUpWithoutServersLogsAndFinishes();
    void crashCommandLeavesCrashed();

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_printManagerLink")};
};

void CPrintManagerLinkTest::piecesDoNotMatter_data()
{
    QTest::addColumn<int>("piece");
    QTest::addColumn<int>("format");
    // Single bytes cut through every field, and 7 fits neither 4-byte nor 8-byte fields, so the
    // cuts fall in ever different places. 0 stands for no cutting.
    for (const int piece : {1, 7, 0}) {
        // At 37 pixels a 24-bit row has 111 bytes of pixels and 1 of padding, while a 32-bit row
        // has 148 and no padding.
        for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
            const QString row = QStringLiteral("%1, format %2")
                                    .arg(piece ? QString::number(piece) : QStringLiteral("one piece"))
                                    .arg(int(format));
            QTest::newRow(qPrintable(row)) << piece << int(format);
        }
    }
}

// The show command, a header, a name beyond the basic plane and the pixels
// give the same image and document name however the bytes are cut.
void CPrintManagerLinkTest::piecesDoNotMatter()
{
    QFETCH(int, piece);
    QFETCH(int, format);
    LinkBench bench;
    QVERIFY(!bench.manager.hasSocketError());
    QVERIFY(bench.main.accept());
    // 37 pixels: 24-bit rows carry padding.
    const QImage image = patternImage(37, 23, QImage::Format(format));
    // The two pictographs take two UTF-16 units each but one code point each. The 14 units
    // therefore travel as 12 code points of 4 bytes, 48 bytes in all.
    const QString name = QStringLiteral("Fj\u00f6ll \U0001F4F7\U0001F30D.jpg");
    bench.main.send(showCommand(37, 23), piece);
    // Checked without waiting: the test relies on send returning after the manager has handled the
    // bytes.
    QVERIFY(bench.manager.window()->isVisible());
    bench.main.send(imageCommand(image, name), piece);
    QTRY_VERIFY(bench.manager.isImageReady());
    // Image equality includes the format, so a 24-bit picture must arrive as 24-bit and not merely
    // look the same.
    QCOMPARE(bench.manager.image(), image);
    QCOMPARE(bench.manager.window()->printer()->docName(), name);
    QVERIFY(!bench.manager.window()->isBusy());
    QCOMPARE(bench.finished.count(), 0);
}

void CPrintManagerLinkTest::imageWhileHiddenIsDropped()
{
    LinkBench bench;
    QVERIFY(bench.main.accept());
    // The window has not been shown yet. The pixels still have to be read off the link, or the
    // show command sent next would be looked for in the middle of them.
    bench.main.send(imageCommand(patternImage(20, 10), QStringLiteral("a.jpg")));
    QVERIFY(!bench.manager.isImageReady());
    QVERIFY(bench.manager.image().isNull());
    // Shown now, it asks for its own image instead.
    bench.main.send(showCommand(20, 10));
    // One command byte and 24 bytes of print parameters. Their arrival also proves that the
    // manager found the show command right behind the dropped image.
    QVERIFY(bench.main.waitForReceived(25));
    QVERIFY(!bench.manager.isImageReady());
}

void CPrintManagerLinkTest::printParametersAreTwentyFiveBytes()
{
    LinkBench bench;
    QVERIFY(bench.main.accept());
    bench.main.send(showCommand(3000, 2000));
    QVERIFY(bench.main.waitForReceived(25));
    // Leaves time for surplus bytes to arrive; without the pause the exact size check could pass
    // too early.
    QTest::qWait(50);
    const QByteArray bytes = bench.main.received();
    QCOMPARE(bytes.size(), 25);
    QCOMPARE(int(bytes.at(0)), int(PrintManParamsCommand));
    // The 24 bytes are two 8-byte sizes, 4 bytes for the unit and 4 for the resolution.
    const std::optional<SPrintParams> params = SPrintParams::fromBytes(bytes.mid(1));
    QVERIFY(params && params->isSane());
    QCOMPARE(params->printerDpi, bench.manager.window()->getSelectedPrinterDpi());
}

// The user closes the window while pixels arrive: byte 2 goes out and the
// program ends; the image being written is kept until then.
void CPrintManagerLinkTest::closingDuringPixelsTellsTheMainProgramAndEnds()
{
    LinkBench bench;
    QVERIFY(bench.main.accept());
    bench.main.send(showCommand(300, 200));
    // The parameters have to be in before the window closes, so that the byte sent on closing is
    // found at index 25.
    QVERIFY(bench.main.waitForReceived(25));
    const QByteArray image = imageCommand(patternImage(300, 200), QString());
    // Half the command reaches past the 40-byte header and stops among the pixels, so the manager
    // is still waiting for the rest when the window closes.
    bench.main.send(image.left(image.size() / 2));
    bench.manager.window()->close();
    QVERIFY(bench.main.waitForReceived(26));
    QCOMPARE(bench.main.received().size(), 26);
    QCOMPARE(int(bench.main.received().at(25)), int(PrintManActivateMainWindowCommand));
    QVERIFY(!bench.manager.image().isNull());
    QTRY_COMPARE(bench.finished.count(), 1);
}

// 0 and 255 are the ends of what a byte can hold. Where char is signed, 255 is held as -1, which
// must not be taken for a command either.
void CPrintManagerLinkTest::unknownCommandIsLoggedAndSkipped_data()
{
    QTest::addColumn<int>("command");
    QTest::newRow("0") << 0;
    QTest::newRow("6") << 6;
    QTest::newRow("255") << 255;
}

void CPrintManagerLinkTest::unknownCommandIsLoggedAndSkipped()
{
    QFETCH(int, command);
    LinkBench bench;
    QVERIFY(bench.main.accept());
    // Reads away the lines logged so far, so that the count below covers this command alone.
    m_log.newLines();
    // Both go out together: the window appears only if exactly one byte is skipped and the show
    // command is read from the next one.
    bench.main.send(QByteArray(1, char(command)) + showCommand(30, 20));
    QCOMPARE(m_log.newLines().filter(QStringLiteral("Wrong command!")).size(), 1);
    QVERIFY(bench.manager.window()->isVisible());
    QCOMPARE(bench.finished.count(), 0);
    QCOMPARE(bench.crashes, 0);
}

// Each row starts from a good header and spoils one property, adjusting dependent fields where
// needed. The logged text tells which check refused it.
void CPrintManagerLinkTest::malformedHeaderEndsTheLink_data()
{
    QTest::addColumn<SImageParams>("header");
    QTest::addColumn<QString>("logged");
    const QImage image = patternImage(8, 4);
    const SImageParams good = headerFor(image, QStringLiteral("ab"));
    SImageParams header = good;
    header.nameSizeInBytes = 4 * 4097;
    QTest::newRow("name of 4097 code points") << header << "name of";
    header = good;
    // One and a half code points of 4 bytes.
    header.nameSizeInBytes = 6;
    QTest::newRow("name not whole code points") << header << "name of";
    header = good;
    header.width = 0;
    // Zeroed along with the width so that the sizes agree with each other and the height of 4 is
    // what remains wrong.
    header.imageSizeInBytes = 0;
    header.bytesPerLine = 0;
    QTest::newRow("no width but a height") << header << "0 x 4";
    header = good;
    header.width = 30001;
    header.bytesPerLine = 4 * 30001;
    // 120004 bytes a row and 480016 in all: the sizes fit the width, so the width itself has to be
    // refused.
    header.imageSizeInBytes = header.bytesPerLine * 4;
    QTest::newRow("30001 wide") << header << "30001 x 4";
    header = good;
    header.format = QImage::Format_Indexed8;
    QTest::newRow("unknown format") << header << "header with";
    header = good;
    header.imageSizeInBytes -= 4;
    QTest::newRow("fewer pixel bytes than the image") << header << "header with";
    header = good;
    header.bytesPerLine += 4;
    // Rows times height still gives the stated size, so the header agrees with itself. It is
    // refused by comparison with the image's own row length, hence the different text.
    header.imageSizeInBytes = header.bytesPerLine * 4;
    QTest::newRow("rows longer than the image's") << header << "pixel bytes";
}

// A header the main program never sends ends the link at once: the bytes
// behind it (here a crash command) are not read as commands.
void CPrintManagerLinkTest::malformedHeaderEndsTheLink()
{
    QFETCH(SImageParams, header);
    QFETCH(QString, logged);
    LinkBench bench;
    QVERIFY(bench.main.accept());
    // A hidden window drops images anyway. With the window shown, the missing image at the end is
    // due to the header.
    bench.main.send(showCommand(8, 4));
    m_log.newLines();
    bench.main.send(QByteArray(1, char(PrintManImageCommand)) + header.toBytes()
                    + QByteArray(64, char(PrintManCrashCommand)));
    QTRY_COMPARE(bench.finished.count(), 1);
    QCOMPARE(bench.crashes, 0);
    const QStringList lines = m_log.newLines().filter(QStringLiteral("the link ends"));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(logged), qPrintable(lines.first()));
    QVERIFY(!bench.manager.isImageReady());
}

void CPrintManagerLinkTest::hideReplacesTheWindowAndQuitOrDisconnectEnds()
{
    {
        LinkBench bench;
        QVERIFY(bench.main.accept());
        bench.main.send(showCommand(30, 20));
        // This pointer dangles once the hide command has been handled; afterwards only the spy may
        // be used.
        CPrintPreviewWindow* shown = bench.manager.window();
        QVERIFY(shown->isVisible());
        QSignalSpy replaced(shown, &QObject::destroyed);
        bench.main.send(QByteArray(1, char(PrintManHideWndCommand)));
        // The old window is gone as soon as the command is handled, and a fresh hidden one stands
        // in its place for the next show command.
        QCOMPARE(replaced.count(), 1);
        QVERIFY(bench.manager.window());
        QVERIFY(bench.manager.window()->isHidden());
        QCOMPARE(bench.finished.count(), 0);
        bench.main.send(QByteArray(1, char(PrintManQuitCommand)));
        QCOMPARE(bench.finished.count(), 1);
    }
    {
        LinkBench bench;
        QVERIFY(bench.main.accept());
        bench.main.out()->disconnectFromServer();
        // Waited for, unlike the quit command above, since the loss of the connection is noticed
        // through the event loop.
        QTRY_COMPARE(bench.finished.count(), 1);
    }
}

// A failure while a later picture is printed is logged too, not only the
// first failure of the run.
void CPrintManagerLinkTest::eachPictureToPrintArmsTheOutOfMemoryLine()
{
    const QString line = QStringLiteral("OutOfMemoryHandler: Out Of Memory!!!!!");
    QOV_ztnv7::installOutOfMemoryHandler();
    // Calls the handler directly in place of a real shortage. This spends the line, which images
    // sent by earlier tests may have armed again.
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, QOV_ztnv7::OutOfMemoryHandler());
    LinkBench bench;
    QVERIFY(bench.main.accept());
    bench.main.send(showCommand(20, 10));
    qsizetype mark = m_log.mark();
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, QOV_ztnv7::OutOfMemoryHandler());
    // Showing the window does not arm the line again; a picture has to arrive.
    QCOMPARE(m_log.since(mark).count(line), 0);
    bench.main.send(imageCommand(patternImage(20, 10), QStringLiteral("a.jpg")));
    QTRY_VERIFY(bench.manager.isImageReady());
    mark = m_log.mark();
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, QOV_ztnv7::OutOfMemoryHandler());
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, QOV_ztnv7::OutOfMemoryHandler());
    // Two failures after one picture leave one line, as the first of them spends it.
    QCOMPARE(m_log.since(mark).count(line), 1);
}

void CPrintManagerLinkTest::startUpWithoutAnOptionEndsAtOnce_data()
{
    QTest::addColumn<int>("missing");
    // The number is the option's position in printManagerArguments.
    QTest::newRow("standaloneCrashFlag") << 0;
    QTest::newRow("managerToSenderServerName") << 2;
    QTest::newRow("senderToManagerServerName") << 4;
}

void CPrintManagerLinkTest::startUpWithoutAnOptionEndsAtOnce()
{
    QFETCH(int, missing);
    QStringList arguments = printManagerArguments(QStringLiteral("a"), QStringLiteral("b"));
    // Takes out the option together with its value, so the remaining pairs stay intact.
    arguments.remove(missing, 2);
    QProcess process;
    process.start(QovBuildTree::qPath(QOV_PRINT_MANAGER), arguments);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // -1 as the system reports it.
    QCOMPARE(process.exitCode(), 255);
    // No state at all, not even "started": the process ended before it recorded its run.
    QCOMPARE(crashStateOfChild(kKey), QString());
    // Hidden is needed for the search to enter hidden folders below the home folder, where
    // application data may lie.
    QDirIterator anyLog(QDir::homePath(), {QStringLiteral("QovPrintClient*")}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
    QVERIFY(!anyLog.hasNext());
}

void CPrintManagerLinkTest::startUpWithoutServersLogsAndFinishes()
{
    QProcess process;
    // Nothing listens on these two names, so all options are present but the link cannot be made.
    process.start(QovBuildTree::qPath(QOV_PRINT_MANAGER),
                  printManagerArguments(QStringLiteral("tst_print_none_a"), QStringLiteral("tst_print_none_b")));
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    // A failed link counts as an orderly end: exit code 0 and no state that would be reported as a
    // crash.
    QCOMPARE(crashStateOfChild(kKey), QStringLiteral("finished"));
    QDirIterator logs(QDir::homePath(), {QStringLiteral("QovPrintClient.txt")}, QDir::Files | QDir::Hidden,
                      QDirIterator::Subdirectories);
    QVERIFY(logs.hasNext());
    QVERIFY(QovTest::readTextFile(logs.next()).contains(QStringLiteral("Socket error occured in Print server")));
}

void CPrintManagerLinkTest::crashCommandLeavesCrashed()
{
    // Created before the process starts, so that its servers already exist when the print manager
    // looks for them.
    CFakeMainProgram main;
    QProcess process;
    process.start(QovBuildTree::qPath(QOV_PRINT_MANAGER),
                  printManagerArguments(main.managerWritesTo(), main.managerReadsFrom()));
    QVERIFY(main.accept());
    // Waits for the first state to be stored, so that the one read at the end must have been
    // written by the crash itself.
    QTRY_COMPARE(crashStateOfChild(kKey), QStringLiteral("started"));
    main.send(QByteArray(1, char(PrintManCrashCommand)));
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(crashStateOfChild(kKey), QStringLiteral("crashed"));
}

QOV_TEST_MAIN(CPrintManagerLinkTest)
#include "tst_printManagerLink.moc"
