// The photo host's round trip: the simulator writes a real photo's record and
// pixel file and starts the real program (silent runs, hostile records), or
// the test runs the program's own application and window in-process on such a
// record (interactive runs).

#include "hostSimulator.h"
#include "loopbackUsage.h"

#include <qovBuildTree.h>

#include <programApplication.h>

#include <imageComparison.h>
#include <modalAnswerer.h>

#include <vqStandalone/application/PSHelper.h>

#include <photoshopRecord/PhotoshopClientDataStructure.h>
#include <processEngine/ProcessEngine.h>
#include <undo/UndoController.h>

#include <QBoxLayout>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

using namespace QovTest;
using HostSimulator::PhotoAnswer;
using HostSimulator::PhotoHandOver;

namespace {

// A process id that no process has.
constexpr qint64 kGoneHostPid = 999999999;

QByteArray stateText(const QList<QByteArray>& entries, int announced)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << quint32(announced);
    for (const QByteArray& entry : entries)
        stream << entry;
    return bytes.toBase64();
}

QImage answerImage(const PhotoAnswer& answer)
{
    return HostSimulator::imageFromHostPixels(answer.pixels, answer.width, answer.height, answer.depth);
}


} // namespace

// The engine's render of the handed-over photo as opened, for each depth.
class CPlainRenders
{
public:
    void make(const QString& folder);
    QImage of(int depth) const { return m_renders.value(depth); }

private:
    QHash<int, QImage> m_renders;
};

// Runs of the program in its own process, started as the photo host starts it.
class TestHostPhotoshop : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void silentRunHandsBackThePlainRender_data();
    void silentRunHandsBackThePlainRender();
    void hostileRecordsAreNotRewritten_data();
    void hostileRecordsAreNotRewritten();
    // The interactive runs below, each in a process of its own (the program
    // runs its event loop once per process).
    void interactiveRuns_data();
    void interactiveRuns();

private:
    QString recordPath(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    CPlainRenders m_plainRender;
};

// The program's own application and window in this process, on a record the
// simulator wrote; the user's part played through the window.
class TestHostPhotoshopInteractive : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void interactiveSaveReturnsTheEditAndARepeatGivesItAgain();
    void interactiveRunWithoutChangesAnswersNothing();
    void hostGoneOffersAFileInstead();
    void handBackCountsAsSavedOnceTheHostHasIt_data();
    void handBackCountsAsSavedOnceTheHostHasIt();

private:
    QString recordPath(const QString& name) const { return m_dir.filePath(name); }
    static PhotoHandOver inProcessHandOver(int depth);
    // Starts the in-process program on a record; false when the start failed.
    bool startInProcess(const QString& record);

    QTemporaryDir m_dir;
    CPlainRenders m_plainRender;
};

void TestHostPhotoshop::initTestCase()
{
    CProgramSession::startApplication();
    QVERIFY(CApplication::startEngine());
    m_plainRender.make(m_dir.path());
}

void TestHostPhotoshopInteractive::initTestCase()
{
    CProgramSession::startApplication();
    QVERIFY(CApplication::startEngine());
    m_plainRender.make(m_dir.path());
}

void TestHostPhotoshop::interactiveRuns_data()
{
    QTest::addColumn<QString>("run");
    for (const char* run :
         {"interactiveSaveReturnsTheEditAndARepeatGivesItAgain", "interactiveRunWithoutChangesAnswersNothing",
          "hostGoneOffersAFileInstead", "handBackCountsAsSavedOnceTheHostHasIt:answer written",
          "handBackCountsAsSavedOnceTheHostHasIt:pixel file cannot be written"})
        QTest::newRow(run) << QString::fromLatin1(run);
}

void TestHostPhotoshop::interactiveRuns()
{
    QFETCH(QString, run);
    runInChildProcess(run, QStringLiteral("TestHostPhotoshopInteractive"));
}

void CPlainRenders::make(const QString& folder)
{
    QVERIFY(CApplication::startEngine());
    for (int depth : {8, 16}) {
        const QString path = folder + QStringLiteral("/reference%1").arg(depth);
        QVERIFY(HostSimulator::writeRecord(
            path, HostSimulator::photoFromTestData(CProgramSession::photoPath(CProgramSession::kSmallPhoto), depth)));
        QOV_ztnv7::PhotoshopClientDataStructure record;
        record.setFilePath(path.toStdString());
        QVERIFY(record.load());
        const QovImageProxyPtr image = PSHelper::load(record);
        QVERIFY(image);
        CProcessEngine engine;
        engine.resetBeforeOpen();
        QVERIFY(engine.openPhotoshopImage(image, Qov::kFileFormatUnknown));
        const PixelDataPtr rendered = engine.processOpenedImageForPS();
        QVERIFY(rendered);
        QCOMPARE(int(rendered->GetSampleType()), depth == 8 ? int(Qov::kSampleTypeUInt8) : int(Qov::kSampleTypeHost16));
        const uint8_t* first = rendered->Buffer(0);
        const size_t size = rendered->Stride() * size_t(rendered->Height());
        m_renders[depth] = HostSimulator::imageFromHostPixels(std::vector<uint8_t>(first, first + size),
                                                              rendered->Width(), rendered->Height(), depth);
        QVERIFY(!m_renders[depth].isNull());
        engine.waitUntilProcessingIsActive();
    }
}

void TestHostPhotoshop::silentRunHandsBackThePlainRender_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<QByteArray>("pluginData");
    QTest::newRow("8 bits") << 8 << QByteArray();
    QTest::newRow("16 bits") << 16 << QByteArray();
    // A state needs its four entries; fewer, or fewer than announced, restore nothing.
    QTest::newRow("state of three entries") << 8 << stateText({QByteArray("a"), QByteArray("b"), QByteArray("c")}, 3);
    QTest::newRow("state that ends early") << 8 << stateText({QByteArray("a")}, 4);
    QTest::newRow("state that is no Base64 list") << 16 << QByteArray("*** not a state ***");
}

void TestHostPhotoshop::silentRunHandsBackThePlainRender()
{
    // A repeat without a usable stored state renders the image as the engine opens it, in the host's depth.
    QFETCH(int, depth);
    QFETCH(QByteArray, pluginData);
    const QString record = recordPath(QStringLiteral("silent%1").arg(QTest::currentDataTag()));
    PhotoHandOver handOver = HostSimulator::photoFromTestData(CProgramSession::photoPath(CProgramSession::kSmallPhoto),
                                                              depth);
    handOver.showUI = false;
    handOver.pluginData = pluginData;
    QVERIFY(HostSimulator::writeRecord(record, handOver));

    QCOMPARE(HostSimulator::runProgram(QovBuildTree::qPath(QOV_ZTNV7), HostSimulator::photoHostArguments(record)), 0);
    const PhotoAnswer answer = HostSimulator::readAnswer(record);
    QVERIFY(answer.readable);
    QCOMPARE(answer.exitCode, 0);
    QCOMPARE(QSize(answer.width, answer.height), handOver.photo.size());
    QCOMPARE(answer.depth, depth);
    QCOMPARE(answer.pluginData, pluginData);
    QOV_COMPARE_IMAGES(answerImage(answer), m_plainRender.of(depth), 1, 0);
}

void TestHostPhotoshop::hostileRecordsAreNotRewritten_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("depth 12") << "depth 12";
    QTest::newRow("width 0") << "width 0";
    QTest::newRow("negative height") << "negative height";
    QTest::newRow("sizes past 32 bits") << "sizes past 32 bits";
    QTest::newRow("pixel file a byte short") << "pixel file a byte short";
    QTest::newRow("pixel file a byte long") << "pixel file a byte long";
    QTest::newRow("record cut short") << "record cut short";
    QTest::newRow("entry count past the data") << "entry count past the data";
}

void TestHostPhotoshop::hostileRecordsAreNotRewritten()
{
    // The program refuses the record before any window, and leaves both files as the host wrote them.
    QFETCH(QString, fault);
    const QString record = recordPath(QStringLiteral("hostile-") + QString(fault).replace(QLatin1Char(' '), '-'));
    const QString pixelFile = record + QStringLiteral("-image");
    QVERIFY(HostSimulator::writeRecord(
        record, HostSimulator::photoFromTestData(CProgramSession::photoPath(CProgramSession::kSmallPhoto), 8)));
    QOV_ztnv7::PhotoshopDataStructure values;
    QVERIFY(values.loadData(record.toStdString(), false));
    if (fault == QLatin1String("depth 12"))
        values.setInt32("depth", 12);
    else if (fault == QLatin1String("width 0"))
        values.setInt32("width", 0);
    else if (fault == QLatin1String("negative height"))
        values.setInt32("height", -331);
    else if (fault == QLatin1String("sizes past 32 bits")) {
        values.setInt32("width", 2000000000);
        values.setInt32("height", 2000000000);
        values.setInt32("depth", 16);
    }
    QVERIFY(values.saveData(record.toStdString()));
    QByteArray recordBytes = QovTest::readFile(record);
    QByteArray pixelBytes = QovTest::readFile(pixelFile);
    if (fault == QLatin1String("pixel file a byte short"))
        pixelBytes.chop(1);
    else if (fault == QLatin1String("pixel file a byte long"))
        pixelBytes.append('\0');
    else if (fault == QLatin1String("record cut short"))
        recordBytes.chop(3);
    else if (fault == QLatin1String("entry count past the data"))
        recordBytes.replace(4, 8, QByteArray::fromHex("00ca9a3b00000000"));
    QVERIFY(QovTest::writeFile(record, recordBytes));
    QVERIFY(QovTest::writeFile(pixelFile, pixelBytes));

    QCOMPARE(HostSimulator::runProgram(QovBuildTree::qPath(QOV_ZTNV7), HostSimulator::photoHostArguments(record)), 255);
    QCOMPARE(QovTest::readFile(record), recordBytes);
    QCOMPARE(QovTest::readFile(pixelFile), pixelBytes);
    QVERIFY(QDir(m_dir.path()).entryList({QFileInfo(record).fileName() + QStringLiteral(".tmp*")}).isEmpty());
}

PhotoHandOver TestHostPhotoshopInteractive::inProcessHandOver(int depth)
{
    // The program runs in this process here, so the host is the process that started it.
    PhotoHandOver handOver = HostSimulator::photoFromTestData(CProgramSession::photoPath(CProgramSession::kSmallPhoto),
                                                              depth);
    handOver.hostPid = ::getppid();
    return handOver;
}

bool TestHostPhotoshopInteractive::startInProcess(const QString& record)
{
    const int code =
        application().initialize(QStringList{QStringLiteral("ztnv7")} + HostSimulator::photoHostArguments(record));
    return code == 5 && CProgramSession::waitForPicture(CProgramSession::applicationWindow());
}

void TestHostPhotoshopInteractive::interactiveSaveReturnsTheEditAndARepeatGivesItAgain()
{
    // The user brightens the picture and chooses "Save & return to Photoshop": the host gets the edit and the
    // window's state; a later repeat with that state renders the same picture without a window.
    const QString record = recordPath(QStringLiteral("interactive"));
    const PhotoHandOver handOver = inProcessHandOver(16);
    QVERIFY(HostSimulator::writeRecord(record, handOver));
    QVERIFY(startInProcess(record));
    CMainWindow* shown = CProgramSession::applicationWindow();
    QVERIFY(shown->isVisible());
    QAction* save = applicationAction("actionSave");
    QVERIFY(save);
    // One visible ampersand: the menu shows "&&" as "&".
    QCOMPARE(save->text(), QStringLiteral("Save && return to Photoshop"));
    QCOMPARE(applicationAction("actionExit")->text(), QStringLiteral("Return to Photoshop"));
    // The preset list takes clicks once the host's picture shows.
    QTRY_VERIFY(shown->filmWidget()->isEnabled());

    QVERIFY(brighten(shown));
    QVERIFY(CUndoController::instance().isPictureChanged());

    QTimer::singleShot(0, save, &QAction::trigger);
    QCOMPARE(application().run(), 0);
    QVERIFY(!shown->isVisible());
    const PhotoAnswer edited = HostSimulator::readAnswer(record);
    QVERIFY(edited.readable);
    QCOMPARE(edited.exitCode, 0);
    QCOMPARE(edited.depth, 16);
    QCOMPARE(QSize(edited.width, edited.height), handOver.photo.size());
    const QImage editedImage = answerImage(edited);
    QVERIFY2(QovTest::meanDifference(editedImage, m_plainRender.of(16)) > 3,
             "the edit did not reach the host's picture");
    // The state: four entries, the third the selected preset id.
    QDataStream state(QByteArray::fromBase64(edited.pluginData));
    quint32 entries = 0;
    state >> entries;
    QCOMPARE(entries, quint32(4));

    const QString repeat = recordPath(QStringLiteral("repeat"));
    PhotoHandOver again = handOver;
    again.showUI = false;
    again.hostPid = 0;
    again.pluginData = edited.pluginData;
    QVERIFY(HostSimulator::writeRecord(repeat, again));
    QCOMPARE(HostSimulator::runProgram(QovBuildTree::qPath(QOV_ZTNV7), HostSimulator::photoHostArguments(repeat)), 0);
    const PhotoAnswer repeated = HostSimulator::readAnswer(repeat);
    QCOMPARE(repeated.exitCode, 0);
    QCOMPARE(repeated.depth, 16);
    QOV_COMPARE_IMAGES(answerImage(repeated), editedImage, 1, 0);
}

void TestHostPhotoshopInteractive::interactiveRunWithoutChangesAnswersNothing()
{
    // Closing the window without a change leaves the record as the host wrote it: "exitCode" 3, no pixels back.
    const QString record = recordPath(QStringLiteral("unchanged"));
    QVERIFY(HostSimulator::writeRecord(record, inProcessHandOver(8)));
    const QByteArray written = QovTest::readFile(record);
    const QByteArray pixels = QovTest::readFile(record + QStringLiteral("-image"));
    QVERIFY(startInProcess(record));
    QVERIFY(CProgramSession::applicationWindow()->isVisible());
    QVERIFY(!CUndoController::instance().isPictureChanged());
    // Nothing to hand back yet: Save waits for a change and says so.
    QAction* save = applicationAction("actionSave");
    QVERIFY(!save->isEnabled());
    QCOMPARE(save->toolTip(), QStringLiteral("You need to modify settings to save an image"));
    // The editor's tool bar, the main menu button first; no file browser in the host's window.
    auto* toolBar = CProgramSession::applicationWindow()->findChild<QWidget*>(QStringLiteral("widgetToolBar"));
    QVERIFY(toolBar && toolBar->isVisible());
    auto* layout = qobject_cast<QBoxLayout*>(toolBar->layout());
    QVERIFY(layout && layout->count() > 0);
    QVERIFY(layout->itemAt(0)->widget());
    QCOMPARE(layout->itemAt(0)->widget()->objectName(), QStringLiteral("mainMenuToolButton"));
    QVERIFY(!CProgramSession::applicationWindow()->isFileBrowserShown());
    QTimer::singleShot(0, applicationAction("actionExit"), &QAction::trigger);
    QCOMPARE(application().run(), 3);
    QCOMPARE(QovTest::readFile(record), written);
    QCOMPARE(QovTest::readFile(record + QStringLiteral("-image")), pixels);
    QCOMPARE(HostSimulator::readAnswer(record).exitCode, 3);
}

void TestHostPhotoshopInteractive::hostGoneOffersAFileInstead()
{
    // The host ended while the user edited: Save asks whether to keep the picture in a file; "No" closes
    // the window and the host's record stays as it was.
    const QString record = recordPath(QStringLiteral("hostGone"));
    PhotoHandOver handOver = HostSimulator::photoFromTestData(CProgramSession::photoPath(CProgramSession::kSmallPhoto),
                                                              8);
    handOver.hostPid = kGoneHostPid;
    QVERIFY(HostSimulator::writeRecord(record, handOver));
    const QByteArray written = QovTest::readFile(record);
    QVERIFY(startInProcess(record));
    CMainWindow* shown = CProgramSession::applicationWindow();
    QVERIFY(brighten(shown));
    QVERIFY(CUndoController::instance().isPictureChanged());

    QovTest::CModalAnswerer answerer;
    answerer.press(QMessageBox::No, QStringLiteral("Would you like to save image to the file?"));
    QTimer::singleShot(0, applicationAction("actionSave"), &QAction::trigger);
    QCOMPARE(application().run(), 3);
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QVERIFY(!shown->isVisible());
    QCOMPARE(QovTest::readFile(record), written);
}

void TestHostPhotoshopInteractive::handBackCountsAsSavedOnceTheHostHasIt_data()
{
    QTest::addColumn<bool>("writable");
    QTest::newRow("answer written") << true;
    QTest::newRow("pixel file cannot be written") << false;
}

void TestHostPhotoshopInteractive::handBackCountsAsSavedOnceTheHostHasIt()
{
    // "Save & return to Photoshop" counts as a saved image in the usage statistics once the host has the
    // picture, and only then: an answer that cannot be written is no saved image.
    QFETCH(bool, writable);
    const QString record = recordPath(writable ? QStringLiteral("counted") : QStringLiteral("notCounted"));
    PhotoHandOver handOver = inProcessHandOver(8);
    // The host's document, whose camera and lens the event names.
    handOver.documentPath = CProgramSession::photoPath(CProgramSession::kSmallPhoto);
    QVERIFY(HostSimulator::writeRecord(record, handOver));
    CLoopbackUsage usage;
    QVERIFY(usage.started);
    QVERIFY(startInProcess(record));
    QVERIFY(brighten(CProgramSession::applicationWindow()));
    if (!writable) {
        // A folder where the pixel file goes: nothing can be written over it.
        const QString pixels = record + QStringLiteral("-image");
        QVERIFY(QFile::remove(pixels));
        QVERIFY(QDir().mkpath(pixels + QStringLiteral("/kept")));
    }
    QTimer::singleShot(0, applicationAction("actionSave"), &QAction::trigger);
    QCOMPARE(application().run(), writable ? 0 : -1);
    application().usageStatistics()->finishPendingEvents();
    QCOMPARE(usage.events(QStringLiteral("Image saved")).size(), writable ? 1 : 0);
}

QOV_APPLICATION_TEST_MAIN(TestHostPhotoshop, TestHostPhotoshopInteractive)
#include "tst_hostPhotoshop.moc"
