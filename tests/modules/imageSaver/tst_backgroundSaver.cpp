// The main program's background saving against the real saver program:
// files rendered by the engine in the other process, the order of the
// signals, cancel, the saver's crash, its death half-way and its quit.

#include <backgroundSaver/backgroundSaver.h>
#include <backgroundSaver/progressStrip.h>
#include <correctionEngine/CEEngine.h>
#include <processEngine/ProcessEngine.h>
#include <interprocessApi/linkConstants.h>
#include <interprocessApi/linkToken.h>
#include <interprocessApi/saverProcessFiles.h>
#include <interprocessApi/tcpTransport.h>
#include <utilsDll/qovConstants.h>
#include <utilsDll/settings/settings.h>

#include <qovBuildTree.h>

#include <processUsage.h>
#include <logCapture.h>
#include <qovTestSupport.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThread>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QtEndian>

#include <algorithm>
#include <csignal>
#include <memory>
#include <sched.h>
#include <sys/stat.h>
#include <vector>

using namespace ApplicationCommand;

namespace {

constexpr char kSmallPhoto[] = "canon_eos_6d_adobergb_small.jpg"; // 497 x 331
// Larger, so that files still wait when a cancel, a crash or a kill comes.
constexpr char kLargerPhoto[] = "fujifilm_finepix_f40fd.jpg";
constexpr int kSaveWaitMs = 120000;
// How many files the saver writes at once, whatever the machine's cores.
constexpr char kFilesAtOnceVariable[] = "QOV_SAVER_FILES_AT_ONCE";
// The saver's memory cap in MiB, in place of its 1 GiB.
constexpr char kMemoryCapVariable[] = "QOV_SAVER_MEMORY_CAP_MIB";

// The most files running at once along the log: started and not yet processed.
int mostRunningAtOnce(const QStringList& lines)
{
    int running = 0;
    int most = 0;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("started ")))
            most = std::max(most, ++running);
        else if (line.startsWith(QLatin1String("processed ")))
            --running;
    }
    return most;
}

// A black-and-white film with the automatic crop that every preset carries from the default one.
Qov::Dictionary blackAndWhite()
{
    Qov::Dictionary dictionary;
    dictionary.SetValueForKey("ColorRenderingType", Qov::Value("DefaultBW"));
    dictionary.SetValueForKey("CropAuto", Qov::Value(true));
    return dictionary;
}

// The bytes the saver's and its helpers' logs gained since `from` (their sizes then).
struct SSaverLogs
{
    // Where each log stood: its file (a start may roll a log over to ".1", ".2", ...) and its size.
    struct SMark
    {
        ino_t inode = 0;
        qint64 size = 0;
    };

    static QStringList paths()
    {
        // The saver is no test program: its data folder is under the data home this test gives it.
        const QString logs = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Qov_Labs/Qov Tintora 7/Logs/");
        return {logs + QStringLiteral("ztnv7_saver.txt"), logs + QStringLiteral("ztnv7_saver_helper.txt")};
    }
    static QList<SMark> marks()
    {
        QList<SMark> marks;
        for (const QString& path : paths()) {
            struct stat file = {};
            marks << (::stat(QFile::encodeName(path).constData(), &file) == 0 ? SMark{file.st_ino, qint64(file.st_size)}
                                                                              : SMark{});
        }
        return marks;
    }
    // What each log gained since `from`: the newer files whole, newest last, and the marked one
    // (rolled over or not) from its mark.
    static QByteArray addedSince(const QList<SMark>& from)
    {
        QByteArray added;
        const QStringList logs = paths();
        for (qsizetype i = 0; i < logs.size(); ++i) {
            QByteArray gained; // the oldest part first
            for (int generation = 0; generation < 10; ++generation) {
                const QString path = generation == 0 ? logs.at(i) : logs.at(i) + QLatin1Char('.') + QString::number(generation);
                struct stat file = {};
                if (::stat(QFile::encodeName(path).constData(), &file) != 0)
                    break;
                QFile log(path);
                if (!log.open(QIODevice::ReadOnly))
                    break;
                const bool marked = from.at(i).inode != 0 && file.st_ino == from.at(i).inode;
                if (marked && !log.seek(std::min(from.at(i).size, log.size())))
                    break;
                gained.prepend(log.readAll());
                if (marked)
                    break;
            }
            added += gained;
        }
        return added;
    }
};

// Every signal of the saver, in the order it came, as short lines.
class CSignalLog
{
public:
    explicit CSignalLog(CBackgroundSaver& saver)
    {
        QObject::connect(&saver, &CBackgroundSaver::backgroundProcessingStarted, &m_context,
                         [this](int count) { m_lines << QStringLiteral("added %1").arg(count); });
        QObject::connect(&saver, &CBackgroundSaver::imageSaveStarted, &m_context,
                         [this](const QFileInfo&, const QFileInfo& out) { m_lines << "started " + out.fileName(); });
        QObject::connect(&saver, &CBackgroundSaver::imageSaveComplete, &m_context,
                         [this](const QFileInfo&, const QFileInfo& out) { m_lines << "saved " + out.fileName(); });
        QObject::connect(&saver, &CBackgroundSaver::imageSaveError, &m_context,
                         [this](const QFileInfo& in, SaveErrorCode code) {
                             m_lines << QStringLiteral("error %1 %2").arg(in.fileName()).arg(int(code));
                         });
        QObject::connect(&saver, &CBackgroundSaver::batchFinished, &m_context,
                         [this] { m_lines << QStringLiteral("batch finished"); });
        QObject::connect(&saver, &CBackgroundSaver::backgroundProcessingFinished, &m_context,
                         [this] { m_lines << QStringLiteral("processing finished"); });
        QObject::connect(&saver, &CBackgroundSaver::abnormalTermination, &m_context,
                         [this](const QString& instance, const QString& reason) {
                             m_lines << QStringLiteral("abnormal %1 %2").arg(instance, reason);
                         });
        QObject::connect(&saver, &CBackgroundSaver::inProcessSaveNeeded, &m_context,
                         [this](const QString& target) { m_lines << "in process " + QFileInfo(target).fileName(); });
        QObject::connect(saver.notifier(), &CExternalImageSaverNotifier::batchFileProcessed, &m_context,
                         [this](const QString& out, bool success) {
                             m_lines << QStringLiteral("processed %1 %2").arg(QFileInfo(out).fileName()).arg(success);
                         });
    }
    const QStringList& lines() const { return m_lines; }
    QStringList matching(const QString& prefix) const
    {
        QStringList found;
        for (const QString& line : m_lines)
            if (line.startsWith(prefix))
                found << line;
        return found;
    }
    qsizetype indexOf(const QString& line) const { return m_lines.indexOf(line); }

private:
    QObject m_context;
    QStringList m_lines;
};

// The saver's own pid, from its pid file; 0 when there is none.
qint64 saverPid()
{
    QFile pidFile(IPC::saverPidFilePath());
    return pidFile.open(QIODevice::ReadOnly) ? pidFile.readAll().trimmed().toLongLong() : 0;
}

// Saver processes still running (not zombies) in the process group.
int runningSaversInGroup(qint64 group)
{
    const QList<QovTest::SRunningProcess> running = QovTest::runningProcesses();
    return int(std::count_if(running.cbegin(), running.cend(), [group](const QovTest::SRunningProcess& process) {
        return process.group == group && process.program == IPC::kSaverProgramName;
    }));
}

// Changes the photo at `path` as another program would after the window read it: "replaced" (another
// photo renamed over it), "copied onto" (another photo written into the same file), "removed",
// "sidecar" (an XMP sidecar appears beside it); "none" leaves it.
bool changePhoto(const QString& path, const QString& change)
{
    const QString other = QovTest::testDataDir() + QStringLiteral("/photos/canon_powershot_a85_orient8.jpg");
    if (change == QLatin1String("replaced"))
        return QovTest::changeFromOutside(path, QovTest::EOutsideChange::RenamedOver, other);
    if (change == QLatin1String("copied onto"))
        return QovTest::changeFromOutside(path, QovTest::EOutsideChange::CopiedOnto, other);
    if (change == QLatin1String("removed"))
        return QovTest::changeFromOutside(path, QovTest::EOutsideChange::Removed);
    if (change == QLatin1String("sidecar"))
        return QovTest::writeFile(QFileInfo(path).path() + QLatin1Char('/') + QFileInfo(path).completeBaseName()
                                      + QStringLiteral(".xmp"),
                                  "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
    return change == QLatin1String("none");
}

// Whether any save left a temporary file in the folder.
QStringList temporaryFilesIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".*qovsave-*")}, QDir::Files | QDir::Hidden);
}

} // namespace

class TestBackgroundSaver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_log.start(); }
    void init();
    void cleanup();

    void batchOfThreeInSignalOrder();
    void batchWithTwoFilesAtOnce();
    void filesAtOnceWithinTheMemoryCap_data();
    void filesAtOnceWithinTheMemoryCap();
    void filesAtOnceFollowTheCores_data();
    void filesAtOnceFollowTheCores();
    void picturesAreTheEditorsWhateverRunsThem_data();
    void picturesAreTheEditorsWhateverRunsThem();
    void progressWithinLargeFiles_data();
    void progressWithinLargeFiles();
    void cancelDropsFilesNotStarted_data();
    void cancelDropsFilesNotStarted();
    void quitWithTwoFilesRunning();
    void crashReportsPendingFilesOnce();
    void saverKilledHalfWay();
    void saverStoppedBeforeItWrites_data();
    void saverStoppedBeforeItWrites();
    void fileOnDiskWholeAfterAKillIsReportedSaved();
    void quitEndsTheSaverNormally();
    void saverEndsWhenTheMainProgramGoes();
    void saverThatCannotStart();
    void connectionsWithoutTheTokenLeaveTheSaversMemory();
    void singleSaveReadsOnlyThePhotoTheWindowRead_data();
    void singleSaveReadsOnlyThePhotoTheWindowRead();

private:
    ApplicationCommand::BatchFilesData batch(int count, const char* photo = kSmallPhoto,
                                             const QString& prefix = QStringLiteral("out"));

    QString m_inputs;
    QString m_outputs;
    std::unique_ptr<CBackgroundSaver> m_saver;
    QovTest::CLogCapture m_log{QStringLiteral("tst_backgroundSaver")};
};

void TestBackgroundSaver::init()
{
    m_inputs = QovTest::scratchFolder(QStringLiteral("inputs"));
    m_outputs = QovTest::scratchFolder(QStringLiteral("outputs"));
    // The saver writes its crash state into the settings store; in test mode
    // ours is elsewhere, so the saver is pointed at it.
    qputenv("XDG_CONFIG_HOME",
            QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
    QOV_ztnv7::CSettings().remove(IPC::kImageSaverCrashKey);
    qunsetenv(kFilesAtOnceVariable);
    qunsetenv(kMemoryCapVariable);
    m_saver = std::make_unique<CBackgroundSaver>(QovBuildTree::qPath(QOV_SAVER_PROGRAM));
}

void TestBackgroundSaver::cleanup()
{
    if (m_saver && m_saver->isSaverRunning()) {
        m_saver->closeDaemon();
        QTRY_VERIFY_WITH_TIMEOUT(!m_saver->isSaverRunning(), 20000);
    }
    m_saver.reset();
}

ApplicationCommand::BatchFilesData TestBackgroundSaver::batch(int count, const char* photo, const QString& prefix)
{
    ApplicationCommand::BatchFilesData files;
    const QString source = QovTest::testDataDir() + QStringLiteral("/photos/") + QLatin1String(photo);
    for (int i = 0; i < count; ++i) {
        const QString input = m_inputs + QStringLiteral("/%1-in%2.jpg").arg(QLatin1String(photo)).arg(i);
        if (!QFile::exists(input))
            QFile::copy(source, input);
        files.inputFiles << input;
        files.outputFiles << m_outputs + QStringLiteral("/%1%2.jpg").arg(prefix).arg(i);
        files.dictionaries << blackAndWhite();
    }
    return files;
}

void TestBackgroundSaver::batchOfThreeInSignalOrder()
{
    CSignalLog log(*m_saver);
    QSignalSpy finished(m_saver.get(), &CBackgroundSaver::backgroundProcessingFinished);
    const ApplicationCommand::BatchFilesData files = batch(3);
    m_saver->saveBatchAsJpeg(files, 90);
    QVERIFY(m_saver->isProcessing());
    QCOMPARE(m_saver->pendingFileCount(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() > 0, kSaveWaitMs);
    QVERIFY(!m_saver->isProcessing());
    QCOMPARE(m_saver->pendingFileCount(), 0);

    const QStringList& lines = log.lines();
    QCOMPARE(lines.first(), QStringLiteral("added 3"));
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("out%1.jpg").arg(i);
        QVERIFY2(log.indexOf("started " + name) > 0, qPrintable(lines.join('\n')));
        QVERIFY(log.indexOf("started " + name) < log.indexOf("processed " + name + " 1"));
        QVERIFY(log.indexOf("processed " + name + " 1") < log.indexOf("saved " + name));
        // Written by the engine in the other process, with the edit: grey.
        const QImage saved(files.outputFiles.at(i));
        QCOMPARE(saved.size(), QSize(497, 331));
        const QRgb pixel = saved.pixel(250, 160);
        QVERIFY(qAbs(qRed(pixel) - qGreen(pixel)) <= 2 && qAbs(qGreen(pixel) - qBlue(pixel)) <= 2);
    }
    QCOMPARE(log.indexOf("batch finished") + 1, log.indexOf("processing finished"));
    QCOMPARE(log.matching("processing finished").size(), 1);
    QVERIFY(log.matching("error").isEmpty());
    QVERIFY(temporaryFilesIn(m_outputs).isEmpty());
}

// Two files written side by side (the second by a helper process) and two
// more after them: every file is written once, whole and with the edit, the
// order of ends is free, and the batch ends once after the last.
void TestBackgroundSaver::batchWithTwoFilesAtOnce()
{
    qputenv(kFilesAtOnceVariable, "2");
    CSignalLog log(*m_saver);
    QSignalSpy finished(m_saver.get(), &CBackgroundSaver::backgroundProcessingFinished);
    const ApplicationCommand::BatchFilesData files = batch(4);
    m_saver->saveBatchAsJpeg(files, 90);
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() > 0, kSaveWaitMs);
    QVERIFY(!m_saver->isProcessing());
    QCOMPARE(m_saver->pendingFileCount(), 0);

    const QStringList& lines = log.lines();
    // The second file started before the first one ended.
    const QStringList started = log.matching(QStringLiteral("started "));
    const QStringList ends = log.matching(QStringLiteral("processed "));
    QCOMPARE(started.size(), 4);
    QCOMPARE(ends.size(), 4);
    QVERIFY2(log.indexOf(started.at(1)) < log.indexOf(ends.first()), qPrintable(lines.join('\n')));
    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("out%1.jpg").arg(i);
        QCOMPARE(log.matching("processed " + name), QStringList{"processed " + name + " 1"});
        QCOMPARE(log.matching("saved " + name).size(), 1);
        const QImage saved(files.outputFiles.at(i));
        QCOMPARE(saved.size(), QSize(497, 331));
        const QRgb pixel = saved.pixel(250, 160);
        QVERIFY(qAbs(qRed(pixel) - qGreen(pixel)) <= 2 && qAbs(qGreen(pixel) - qBlue(pixel)) <= 2);
    }
    QCOMPARE(log.matching("processing finished").size(), 1);
    QCOMPARE(log.matching("batch finished").size(), 1);
    QVERIFY(log.matching("error").isEmpty());
    QVERIFY(temporaryFilesIn(m_outputs).isEmpty());
}

void TestBackgroundSaver::filesAtOnceWithinTheMemoryCap_data()
{
    // The upright 8 MP JPEG counts about 31 MiB in the saver's process and 79 MiB in a helper.
    // Files that start side by side are written by helpers; a file that starts alone is written by
    // the saver itself (its engine renders on every core), and with the files at once chosen, a
    // helper may then join it within the cap.
    QTest::addColumn<int>("capMiB");
    QTest::addColumn<int>("mostAtOnce");
    QTest::newRow("no room for two helpers: the saver's file, then one helper's") << 150 << 2;
    QTest::newRow("room for two helpers, not three") << 170 << 2;
    QTest::newRow("room for three helpers, not four") << 300 << 3;
    QTest::newRow("the cap refuses a second file") << 60 << 1;
}

void TestBackgroundSaver::filesAtOnceWithinTheMemoryCap()
{
    // The saver starts as many files as it may and its cap lets fit, never more; each file is
    // reported once, as it finishes, whatever order they finish in.
    QFETCH(int, capMiB);
    QFETCH(int, mostAtOnce);
    // Room for more files than the cap lets fit, whatever the cores.
    qputenv(kFilesAtOnceVariable, "5");
    qputenv(kMemoryCapVariable, QByteArray::number(capMiB));
    CSignalLog log(*m_saver);
    QSignalSpy finished(m_saver.get(), &CBackgroundSaver::backgroundProcessingFinished);
    const ApplicationCommand::BatchFilesData files = batch(6, kLargerPhoto);
    m_saver->saveBatchAsJpeg(files, 90);
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() > 0, kSaveWaitMs);

    const QStringList& lines = log.lines();
    // Files start one per turn of the saver's loop, far quicker than an 8 MP file saves.
    QVERIFY2(mostRunningAtOnce(lines) == mostAtOnce, qPrintable(lines.join('\n')));
    // Each file reported once, as it ended: its report comes after its start and before the start
    // of a file that waited for its room.
    const QStringList ends = log.matching(QStringLiteral("processed "));
    QCOMPARE(ends.size(), 6);
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("out%1.jpg").arg(i);
        QCOMPARE(log.matching("processed " + name), QStringList{"processed " + name + " 1"});
        QVERIFY(log.indexOf("started " + name) < log.indexOf("processed " + name + " 1"));
    }
    if (mostAtOnce == 1) {
        for (int i = 1; i < 6; ++i)
            QVERIFY2(log.indexOf(QStringLiteral("processed out%1.jpg 1").arg(i - 1))
                         < log.indexOf(QStringLiteral("started out%1.jpg").arg(i)),
                     qPrintable(lines.join('\n')));
    }
    QVERIFY(log.matching("error").isEmpty());
    QVERIFY(temporaryFilesIn(m_outputs).isEmpty());
}

void TestBackgroundSaver::filesAtOnceFollowTheCores_data()
{
    QTest::addColumn<int>("cores");
    QTest::addColumn<bool>("sideBySide");
    QTest::newRow("two cores: one file at a time") << 2 << false;
    QTest::newRow("four cores: one file at a time") << 4 << false;
    QTest::newRow("eight cores: files side by side") << 8 << true;
}

void TestBackgroundSaver::filesAtOnceFollowTheCores()
{
    // A save fills a few cores on its own: below that, files side by side only compete; above it,
    // they fill the cores. The saver is pinned as a user's taskset would pin it (it inherits the
    // mask of the thread that starts it).
    QFETCH(int, cores);
    QFETCH(bool, sideBySide);
    cpu_set_t original;
    CPU_ZERO(&original);
    QVERIFY(::sched_getaffinity(0, sizeof original, &original) == 0);
    if (CPU_COUNT(&original) < cores)
        QSKIP("fewer cores than the case pins the saver to");
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    for (int core = 0, taken = 0; core < CPU_SETSIZE && taken < cores; ++core) {
        if (CPU_ISSET(core, &original)) {
            CPU_SET(core, &pinned);
            ++taken;
        }
    }
    QVERIFY(::sched_setaffinity(0, sizeof pinned, &pinned) == 0);
    const auto restore = qScopeGuard([&] { ::sched_setaffinity(0, sizeof original, &original); });
    CSignalLog log(*m_saver);
    QSignalSpy finished(m_saver.get(), &CBackgroundSaver::backgroundProcessingFinished);
    m_saver->saveBatchAsJpeg(batch(4, kLargerPhoto), 90);
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() > 0, kSaveWaitMs);
    const int most = mostRunningAtOnce(log.lines());
    QVERIFY2(sideBySide ? most > 1 : most == 1, qPrintable(log.lines().join('\n')));
    QCOMPARE(log.matching(QStringLiteral("processed ")).size(), 4);
    QVERIFY(log.matching("error").isEmpty());
}

void TestBackgroundSaver::picturesAreTheEditorsWhateverRunsThem_data()
{
    QTest::addColumn<QByteArray>("filesAtOnce");
    QTest::newRow("one at a time, in the saver's process") << QByteArray("1");
    QTest::newRow("three at once, in helpers") << QByteArray("3");
}

// Whether the saver writes a file in its own process or in a helper beside
// others, the picture is the one the editor's engine saves for the same edit
// in this process, pixel for pixel.
void TestBackgroundSaver::picturesAreTheEditorsWhateverRunsThem()
{
    QFETCH(QByteArray, filesAtOnce);
    qputenv(kFilesAtOnceVariable, filesAtOnce);
    QSignalSpy finished(m_saver.get(), &CBackgroundSaver::backgroundProcessingFinished);
    const ApplicationCommand::BatchFilesData files = batch(3, kLargerPhoto);
    const QList<SSaverLogs::SMark> logMarks = SSaverLogs::marks();
    m_saver->saveBatchAsJpeg(files, 90);
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() > 0, kSaveWaitMs);
    // The saves' checks all held, in the saver and in its helpers.
    const QByteArray logged = SSaverLogs::addedSince(logMarks);
    QVERIFY2(!logged.isEmpty(), "the saver logged nothing");
    QVERIFY2(!logged.contains("ASSERT"), logged.constData());

    QVERIFY(CeUtils::initializeQovEngine(CeUtils::engineResourcePathsIn(QovBuildTree::qPath(QOV_ENGINE_BIN))));
    const QString reference = m_outputs + QStringLiteral("/editor.jpg");
    {
        CProcessEngine engine;
        engine.resetBeforeOpen();
        QString error;
        QVERIFY2(engine.openFile(files.inputFiles.first(), false, blackAndWhite(), &error), qPrintable(error));
        QVERIFY(engine.saveOpenedFileSync(reference, 90, false, true, Qov::kFileFormatJPEG, false));
    }
    CeUtils::releaseQovEngine();
    const QImage expected(reference);
    QVERIFY(!expected.isNull());
    for (const QString& output : files.outputFiles)
        QVERIFY2(QImage(output) == expected, qPrintable(output));
}

void TestBackgroundSaver::progressWithinLargeFiles_data()
{
    QTest::addColumn<QByteArray>("filesAtOnce");
    QTest::addColumn<QSize>("size");
    QTest::newRow("in the saver's process") << QByteArray("1") << QSize(5760, 4320);
    QTest::newRow("in a helper") << QByteArray("2") << QSize(5760, 4320);
    // Written in less time than the saver waits between two reports.
    QTest::newRow("quicker than the reports' interval") << QByteArray("1") << QSize(1024, 768);
}

// A large file reports how far it is while it is written, not only at its
// start and end, so the strip's bar and time left move; also when a helper
// writes it, and however quickly it is written: the saver reports each tenth
// of the way. A small file goes first (beside the large one, in a helper too,
// a hundred and fifty times less work): once it is done, only the large one
// runs. The test waits for the report it looks for, whenever it comes.
void TestBackgroundSaver::progressWithinLargeFiles()
{
    QFETCH(QByteArray, filesAtOnce);
    QFETCH(QSize, size);
    qputenv(kFilesAtOnceVariable, filesAtOnce);
    ApplicationCommand::BatchFilesData files = batch(1, kSmallPhoto);
    const QString large = m_inputs + QStringLiteral("/large.jpg");
    QVERIFY(QImage(QovTest::testDataDir() + QStringLiteral("/photos/") + QLatin1String(kLargerPhoto))
                .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .save(large, "JPEG", 90));
    files.inputFiles << large;
    files.outputFiles << m_outputs + QStringLiteral("/large.jpg");
    files.dictionaries << blackAndWhite();
    QList<double> withinLarge;
    connect(m_saver.get(), &CBackgroundSaver::progressChanged, this, [&](double percent, int processed, int total) {
        if (total > 0 && processed == 1 && percent > 0 && percent < 100)
            withinLarge << percent;
    });
    QSignalSpy finished(m_saver.get(), &CBackgroundSaver::backgroundProcessingFinished);
    m_saver->saveBatchAsJpeg(files, 90);
    QTRY_VERIFY2_WITH_TIMEOUT(!withinLarge.isEmpty() || finished.count() > 0, "no report came", kSaveWaitMs);
    QVERIFY2(!withinLarge.isEmpty(), "no progress within the large file");
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() > 0, kSaveWaitMs);
    QCOMPARE(QImage(files.outputFiles.last()).size(), size);
    QVERIFY(std::is_sorted(withinLarge.cbegin(), withinLarge.cend()));
}

void TestBackgroundSaver::cancelDropsFilesNotStarted_data()
{
    QTest::addColumn<QByteArray>("filesAtOnce");
    QTest::newRow("one at a time") << QByteArray("1");
    QTest::newRow("two at once") << QByteArray("2");
}

void TestBackgroundSaver::cancelDropsFilesNotStarted()
{
    QFETCH(QByteArray, filesAtOnce);
    qputenv(kFilesAtOnceVariable, filesAtOnce);
    CSignalLog log(*m_saver);
    QSignalSpy started(m_saver.get(), &CBackgroundSaver::imageSaveStarted);
    QSignalSpy finished(m_saver.get(), &CBackgroundSaver::backgroundProcessingFinished);
    const ApplicationCommand::BatchFilesData files = batch(12, kLargerPhoto);
    m_saver->saveBatchAsJpeg(files, 90);
    QTRY_VERIFY_WITH_TIMEOUT(started.count() > 0, kSaveWaitMs);
    const QStringList savedBeforeCancel = log.matching(QStringLiteral("saved "));
    const QStringList startedBeforeCancel = log.matching(QStringLiteral("started "));
    m_saver->cancelPendingTasks();
    QCOMPARE(m_saver->pendingFileCount(), 0);
    QCOMPARE(log.matching(QStringLiteral("error ")).size() + savedBeforeCancel.size(), 12);
    for (const QString& line : log.matching(QStringLiteral("error ")))
        QVERIFY2(line.endsWith(QLatin1String(" 7")), qPrintable(line));
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() > 0, kSaveWaitMs);
    QVERIFY(!m_saver->isProcessing());

    // Canceled files not yet started are never written; a file already
    // running when the cancel came goes on to its end: it is whole and
    // reported saved.
    for (const QString& line : startedBeforeCancel) {
        const QString name = line.mid(QStringLiteral("started ").size());
        QVERIFY2(log.indexOf("saved " + name) >= 0, qPrintable(name + '\n' + log.lines().join('\n')));
    }
    int written = 0;
    for (const QString& output : files.outputFiles) {
        const QString name = QFileInfo(output).fileName();
        const bool reportedSaved = log.indexOf("saved " + name) >= 0;
        QCOMPARE(QFile::exists(output), reportedSaved);
        if (reportedSaved) {
            QVERIFY(!QImage(output).isNull());
            ++written;
        }
    }
    QVERIFY2(written < 12, qPrintable(log.lines().join('\n')));
    QVERIFY(temporaryFilesIn(m_outputs).isEmpty());
}

// The saver crashed while it writes three files (two in helpers): every
// pending file is reported once, no helper is left running and nothing half
// written stays.
void TestBackgroundSaver::crashReportsPendingFilesOnce()
{
    // The saver's crash command crashes it for real; its own handler must see it.
    QovTest::letChildrenHandleCrashSignals();
    qputenv(kFilesAtOnceVariable, "3");
    CSignalLog log(*m_saver);
    QSignalSpy started(m_saver.get(), &CBackgroundSaver::imageSaveStarted);
    QSignalSpy finished(m_saver.get(), &CBackgroundSaver::backgroundProcessingFinished);
    m_saver->saveBatchAsJpeg(batch(8, kLargerPhoto), 90);
    QTRY_VERIFY_WITH_TIMEOUT(started.count() >= 3, kSaveWaitMs);
    const qint64 crashed = saverPid();
    QVERIFY(crashed > 0);
    m_saver->crashDaemon();
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() > 0, kSaveWaitMs);
    QTRY_VERIFY(!m_saver->isSaverRunning());
    // Once the saver's end is reported, none of its helpers runs any more.
    QCOMPARE(runningSaversInGroup(crashed), 0);
    QVERIFY(temporaryFilesIn(m_outputs).isEmpty());
    QTest::qWait(200);

    const QStringList errors = log.matching(QStringLiteral("error "));
    QVERIFY(!errors.isEmpty());
    QSet<QString> reported;
    for (const QString& line : errors) {
        QVERIFY2(line.endsWith(QLatin1String(" 6")), qPrintable(line));
        QVERIFY2(!reported.contains(line), qPrintable("reported twice: " + line));
        reported.insert(line);
    }
    QCOMPARE(log.matching("processing finished").size(), 1);
    QCOMPARE(log.matching("abnormal").size(), 1);
    QCOMPARE(log.matching("abnormal").first(), QStringLiteral("abnormal ZUDuvi Crashed"));
    QVERIFY(!QOV_ztnv7::CSettings().contains(IPC::kImageSaverCrashKey));
    QCOMPARE(m_saver->pendingFileCount(), 0);
    QVERIFY(temporaryFilesIn(m_outputs).isEmpty());

    // The next save starts a new saver.
    QSignalSpy again(m_saver.get(), &CBackgroundSaver::backgroundProcessingFinished);
    m_saver->saveBatchAsJpeg(batch(1, kSmallPhoto, QStringLiteral("after")), 90);
    QTRY_VERIFY_WITH_TIMEOUT(again.count() > 0, kSaveWaitMs);
    QVERIFY(QFile::exists(m_outputs + QStringLiteral("/after0.jpg")));
}

// The saver killed while it writes: every file is written whole or
// reported failed, no temporary file stays, and the strip's run ends with
// it (no "Saving", no moving bar, the failures to look at).
void TestBackgroundSaver::saverKilledHalfWay()
{
    QWidget container;
    CBackgroundSaverProgressWidget* strip = CBackgroundSaverProgressWidget::installIn(&container, *m_saver);
    container.show();
    CSignalLog log(*m_saver);
    QSignalSpy started(m_saver.get(), &CBackgroundSaver::imageSaveStarted);
    QSignalSpy finished(m_saver.get(), &CBackgroundSaver::backgroundProcessingFinished);
    const ApplicationCommand::BatchFilesData files = batch(8, kLargerPhoto);
    m_saver->saveBatchAsJpeg(files, 90);
    QTRY_VERIFY_WITH_TIMEOUT(started.count() > 0, kSaveWaitMs);
    QTRY_VERIFY(strip->isRunning());
    QVERIFY(strip->statusText().startsWith(QLatin1String("Saving ")));
    QFile pidFile(IPC::saverPidFilePath());
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const qint64 pid = pidFile.readAll().trimmed().toLongLong();
    QVERIFY(pid > 0);
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() > 0, kSaveWaitMs);

    // Every file is either written whole and reported saved, or reported failed.
    for (const QString& output : files.outputFiles) {
        const QString name = QFileInfo(output).fileName();
        const bool saved = log.indexOf("saved " + name) >= 0;
        const bool failed = log.indexOf("processed " + name + " 0") >= 0;
        QVERIFY2(saved != failed, qPrintable(name + '\n' + log.lines().join('\n')));
        QCOMPARE(QFile::exists(output), saved);
    }
    QVERIFY(!log.matching(QStringLiteral("error ")).isEmpty());
    QCOMPARE(log.matching("abnormal"), QStringList{QStringLiteral("abnormal ZUDuvi Hangout")});
    QVERIFY(temporaryFilesIn(m_outputs).isEmpty());
    QVERIFY(!strip->isRunning());
    QVERIFY(strip->statusText().isEmpty());
    QVERIFY(!strip->isBarAnimated());
    QVERIFY(!strip->isCancelShown());
    QVERIFY2(strip->errorText().startsWith(QLatin1String("Show ")), qPrintable(strip->errorText()));
}

void TestBackgroundSaver::saverStoppedBeforeItWrites_data()
{
    QTest::addColumn<bool>("single");
    QTest::newRow("the window's save") << true;
    QTest::newRow("a batch, one file waiting behind the other") << false;
}

// The saver stopped (as a debugger or the system stops it) before it wrote
// or reported anything of the files sent to it, then killed: each file is
// reported failed once, nothing is written, and the strip, which never saw
// a run, shows the failures as a kill half-way does, the files named.
void TestBackgroundSaver::saverStoppedBeforeItWrites()
{
    QFETCH(bool, single);
    qputenv(kFilesAtOnceVariable, "1");
    // A saver that runs and is connected: it wrote a file already.
    QSignalSpy finished(m_saver.get(), &CBackgroundSaver::backgroundProcessingFinished);
    m_saver->saveBatchAsJpeg(batch(1, kSmallPhoto, QStringLiteral("before")), 90);
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1, kSaveWaitMs);
    const qint64 pid = saverPid();
    QVERIFY(pid > 0);
    QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
    // A stopped saver would outlive a failed check.
    const auto killed = qScopeGuard([pid] { ::kill(pid_t(pid), SIGKILL); });

    QWidget container;
    CBackgroundSaverProgressWidget* strip = CBackgroundSaverProgressWidget::installIn(&container, *m_saver);
    container.show();
    CSignalLog log(*m_saver);
    const ApplicationCommand::BatchFilesData files = batch(single ? 1 : 2, kLargerPhoto);
    if (single)
        m_saver->saveImage(files.inputFiles.first(), files.outputFiles.first(), blackAndWhite(), 90, false, false,
                           QString(),
                           Qov::sourceIdentityOf(files.inputFiles.first().toStdString()).value_or(Qov::CSourceIdentity()));
    else
        m_saver->saveBatchAsJpeg(files, 90);
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!m_saver->isSaverRunning(), kSaveWaitMs);

    QCOMPARE(log.matching(QStringLiteral("started ")), QStringList());
    QStringList failed;
    for (const QString& input : files.inputFiles)
        failed << QStringLiteral("error %1 %2").arg(QFileInfo(input).fileName()).arg(int(ProcessingError));
    QCOMPARE(log.matching(QStringLiteral("error ")), failed);
    QCOMPARE(log.matching(QStringLiteral("in process")), QStringList());
    for (const QString& output : files.outputFiles)
        QVERIFY(!QFile::exists(output));
    QVERIFY(temporaryFilesIn(m_outputs).isEmpty());
    QCOMPARE(m_saver->pendingFileCount(), 0);
    QVERIFY(!m_saver->isProcessing());

    QTRY_VERIFY(strip->isVisible());
    QVERIFY(!strip->isRunning());
    QVERIFY(!strip->isBarAnimated());
    QVERIFY(!strip->isCancelShown());
    QCOMPARE(strip->errorText(), single ? QStringLiteral("Show 1 error") : QStringLiteral("Show 2 errors"));
    QVERIFY(!strip->hideScheduled());
    QStringList named;
    for (const ErrorCollection::SEntry& entry : strip->errors().entries())
        named << entry.file.absoluteFilePath();
    QStringList inputs = files.inputFiles;
    named.sort();
    inputs.sort();
    QCOMPARE(named, inputs);
}

// The saver is killed after a file of the batch was put in place whole but
// before it told of it: the report follows the disk, the file is saved, and
// no file is reported both ways.
void TestBackgroundSaver::fileOnDiskWholeAfterAKillIsReportedSaved()
{
    qputenv(kFilesAtOnceVariable, "1");
    CSignalLog log(*m_saver);
    QSignalSpy started(m_saver.get(), &CBackgroundSaver::imageSaveStarted);
    QSignalSpy finished(m_saver.get(), &CBackgroundSaver::backgroundProcessingFinished);
    const ApplicationCommand::BatchFilesData files = batch(6, kLargerPhoto);
    m_saver->saveBatchAsJpeg(files, 90);
    QTRY_VERIFY_WITH_TIMEOUT(started.count() > 0, kSaveWaitMs);
    // The last file, whole where the saver puts it, as a rename puts a save.
    const QString last = files.outputFiles.last();
    QVERIFY(QovTest::writeFile(last + QStringLiteral(".part"), QovTest::readFile(files.inputFiles.last())));
    QVERIFY(QFile::rename(last + QStringLiteral(".part"), last));
    QFile pidFile(IPC::saverPidFilePath());
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const qint64 pid = pidFile.readAll().trimmed().toLongLong();
    QVERIFY(pid > 0);
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() > 0, kSaveWaitMs);

    const QString name = QFileInfo(last).fileName();
    QVERIFY2(log.indexOf("saved " + name) >= 0, qPrintable(log.lines().join('\n')));
    QVERIFY2(log.indexOf("processed " + name + " 0") < 0, qPrintable(log.lines().join('\n')));
    for (const QString& output : files.outputFiles) {
        const QString each = QFileInfo(output).fileName();
        QCOMPARE(log.indexOf("saved " + each) >= 0, QFile::exists(output));
    }
}

// A quit while two files are being written (one by a helper): the saver
// lets them land and ends normally, the files it had not started are not
// written, and no temporary file stays.
void TestBackgroundSaver::quitWithTwoFilesRunning()
{
    qputenv(kFilesAtOnceVariable, "2");
    CSignalLog log(*m_saver);
    QSignalSpy started(m_saver.get(), &CBackgroundSaver::imageSaveStarted);
    const ApplicationCommand::BatchFilesData files = batch(6, kLargerPhoto);
    m_saver->saveBatchAsJpeg(files, 90);
    QTRY_VERIFY_WITH_TIMEOUT(started.count() >= 2, kSaveWaitMs);
    const QStringList startedBeforeQuit = log.matching(QStringLiteral("started "));
    m_saver->closeDaemon();
    QTRY_VERIFY_WITH_TIMEOUT(!m_saver->isSaverRunning(), kSaveWaitMs);
    for (const QString& line : startedBeforeQuit) {
        const QString name = line.mid(QStringLiteral("started ").size());
        QVERIFY2(log.indexOf("saved " + name) >= 0, qPrintable(name + '\n' + log.lines().join('\n')));
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_saver->pendingFileCount(), 0, 10000);

    for (const QString& output : files.outputFiles) {
        const QString name = QFileInfo(output).fileName();
        const bool saved = log.indexOf("saved " + name) >= 0;
        QCOMPARE(QFile::exists(output), saved);
        if (saved)
            QVERIFY(!QImage(output).isNull());
    }
    QVERIFY2(log.matching(QStringLiteral("saved ")).size() < 6, qPrintable(log.lines().join('\n')));
    QVERIFY(log.matching("abnormal").isEmpty());
    QVERIFY(temporaryFilesIn(m_outputs).isEmpty());
}

void TestBackgroundSaver::quitEndsTheSaverNormally()
{
    CSignalLog log(*m_saver);
    // Before any saver ran, there is nothing to quit.
    m_saver->closeDaemon();
    QVERIFY(!m_saver->isSaverRunning());

    QSignalSpy finished(m_saver.get(), &CBackgroundSaver::backgroundProcessingFinished);
    m_saver->saveBatchAsJpeg(batch(1), 90);
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() > 0, kSaveWaitMs);
    QVERIFY(QFile::exists(IPC::saverPidFilePath()));
    // The saver's pid file is the user's own.
    QCOMPARE(QFile::permissions(IPC::saverPidFilePath()) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_log.newLines();
    m_saver->closeDaemon();
    m_saver->closeDaemon();
    const QStringList lines = m_log.newLines();
    QCOMPARE(lines.filter(QStringLiteral(" DEBUG ")).filter(QStringLiteral("CBackgroundSaver::closeDaemon: Close daemon starts")).size(), 2);
    QCOMPARE(lines.filter(QStringLiteral(" DEBUG ")).filter(QStringLiteral("CBackgroundSaver::closeDaemon: Close daemon ends")).size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!m_saver->isSaverRunning(), 20000);
    QVERIFY(log.matching("abnormal").isEmpty());
    QCOMPARE(QOV_ztnv7::CSettings().value(IPC::kImageSaverCrashKey).toString(), QOV_ztnv7::kCrashFlagFinished);
    QVERIFY(!QFile::exists(IPC::saverPidFilePath()));
}

// The main program gone without a quit, and before it ever connected to the
// saver (only the saver's own connection to it was up): the saver ends as
// on a quit, normally, instead of waiting for nobody.
void TestBackgroundSaver::saverEndsWhenTheMainProgramGoes()
{
    const QByteArray token = IPC::newSessionToken();
    auto mainProgram = std::make_unique<IPC::CTcpTransport>(IPC::kMainProgramId, token);
    QVERIFY(mainProgram->open());
    QSignalSpy proved(mainProgram.get(), &IPC::CTcpTransport::peerConnected);
    QProcess saver;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(IPC::kTokenEnvironmentVariable), QString::fromLatin1(token));
    environment.insert(QString::fromLatin1(IPC::kPortEnvironmentVariable), QString::number(mainProgram->port()));
    saver.setProcessEnvironment(environment);
    saver.start(QovBuildTree::qPath(QOV_SAVER_PROGRAM), QStringList());
    QVERIFY(proved.wait(kSaveWaitMs));
    QVERIFY(saver.state() == QProcess::Running);
    mainProgram.reset();
    QTRY_VERIFY_WITH_TIMEOUT(saver.state() == QProcess::NotRunning, 20000);
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.exitCode(), 0);
    QCOMPARE(QOV_ztnv7::CSettings().value(IPC::kImageSaverCrashKey).toString(), QOV_ztnv7::kCrashFlagFinished);
}

void TestBackgroundSaver::saverThatCannotStart()
{
    CBackgroundSaver missing(m_inputs + QStringLiteral("/no_such_saver"));
    CSignalLog log(missing);
    QSignalSpy failed(&missing, &CBackgroundSaver::saverStartFailed);
    const ApplicationCommand::BatchFilesData files = batch(2);
    missing.saveImage(files.inputFiles.at(0), files.outputFiles.at(0), blackAndWhite(), 90, false, false, QString(),
                      Qov::sourceIdentityOf(files.inputFiles.at(0).toStdString()).value_or(Qov::CSourceIdentity()));
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 10000);
    // A single save goes back to this process; nothing is reported failed.
    QCOMPARE(log.matching("in process"), QStringList{QStringLiteral("in process out0.jpg")});
    QVERIFY(log.matching("error").isEmpty());
    QVERIFY(!missing.isProcessing());

    // The next save tries again; a batch's files fail.
    missing.saveBatchAsJpeg(files, 90);
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 2, 10000);
    QCOMPARE(log.matching("error").size(), 2);
    QCOMPARE(log.matching("processed").size(), 2);
    QCOMPARE(missing.pendingFileCount(), 0);
    QVERIFY(!missing.isProcessing());
}

void TestBackgroundSaver::singleSaveReadsOnlyThePhotoTheWindowRead_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("helper");
    QTest::addColumn<int>("code");
    for (const bool helper : {false, true}) {
        const char* where = helper ? "in a helper" : "in the saver";
        QTest::addRow("%s: the photo as it was read", where) << "none" << helper << int(NoError);
        QTest::addRow("%s: another photo renamed over it", where) << "replaced" << helper << int(InputFileChanged);
        QTest::addRow("%s: another photo copied onto it", where) << "copied onto" << helper << int(InputFileChanged);
        QTest::addRow("%s: a sidecar appeared beside it", where) << "sidecar" << helper << int(InputFileChanged);
        QTest::addRow("%s: removed", where) << "removed" << helper << int(InputFileNotFound);
    }
}

// A save of the window's picture reads the photo again in the saver's process (or in a helper of
// it): it renders the photo only while it is the file the window read, whose record comes with
// the save; another file there is not rendered, and the save fails with the reason, its output
// never written.
void TestBackgroundSaver::singleSaveReadsOnlyThePhotoTheWindowRead()
{
    QFETCH(QString, change);
    QFETCH(bool, helper);
    QFETCH(int, code);
    const QString input = m_inputs + QStringLiteral("/opened.jpg");
    const QString output = m_outputs + QStringLiteral("/saved.jpg");
    QFile::remove(input);
    QVERIFY(QFile::copy(QovTest::testDataDir() + QStringLiteral("/photos/") + QLatin1String(kSmallPhoto), input));
    const std::optional<Qov::CSourceIdentity> read = Qov::sourceIdentityOf(input.toStdString());
    QVERIFY(read);
    QVERIFY(changePhoto(input, change));
    int answered = -1;
    if (helper) {
        // The saver's helper, as the saver starts it: the request on its input, the result its exit code.
        const QJsonObject request{{QStringLiteral("input"), input},
                                  {QStringLiteral("output"), output},
                                  {QStringLiteral("dictionary"), dictionaryToString(blackAndWhite())},
                                  {QStringLiteral("jpegQuality"), 90},
                                  {QStringLiteral("mayReplace"), true},
                                  {QStringLiteral("checksSource"), true},
                                  {QStringLiteral("source"), QString::fromStdString(Qov::sourceIdentityText(*read))}};
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QovBuildTree::qPath(QOV_SAVER_PROGRAM), {QStringLiteral("--save-one")});
        QVERIFY(process.waitForStarted());
        process.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
        QVERIFY(process.waitForFinished(kSaveWaitMs));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        answered = process.exitCode();
    } else {
        CSignalLog log(*m_saver);
        QSignalSpy finished(m_saver.get(), &CBackgroundSaver::backgroundProcessingFinished);
        m_saver->saveImage(input, output, blackAndWhite(), 90, false, false, QString(), *read);
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() > 0, kSaveWaitMs);
        const QStringList errors = log.matching(QStringLiteral("error"));
        answered = log.matching(QStringLiteral("saved saved.jpg")).size() == 1 ? int(NoError)
                   : errors.size() == 1 ? errors.first().section(QLatin1Char(' '), -1).toInt()
                                        : -1;
        QVERIFY2(answered >= 0, qPrintable(log.lines().join(QLatin1Char('\n'))));
    }
    QCOMPARE(answered, code);
    QCOMPARE(QFileInfo::exists(output), code == int(NoError));
    if (code == int(NoError))
        QCOMPARE(QImage(output).size(), QSize(497, 331));
    QVERIFY(temporaryFilesIn(m_outputs).isEmpty());
}

// 200 connections to the running saver that never prove the token, each
// announcing a 10 MiB frame and sending 1 MiB of it: the saver keeps no more
// than a few and reads no more than a hello from any, so its memory stays
// within a few MiB of where it was, and it saves on.
void TestBackgroundSaver::connectionsWithoutTheTokenLeaveTheSaversMemory()
{
    QSignalSpy finished(m_saver.get(), &CBackgroundSaver::backgroundProcessingFinished);
    m_saver->saveBatchAsJpeg(batch(1), 90);
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1, kSaveWaitMs);
    QFile pidFile(IPC::saverPidFilePath());
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const qint64 pid = pidFile.readAll().trimmed().toLongLong();
    QOV_ztnv7::CSettings settings;
    settings.sync();
    const int port = settings.value(IPC::kServerPortKeyPrefix + IPC::kImageSaverId).toInt();
    QVERIFY(pid > 0 && port > 0);
    QVERIFY(QovTest::resetPeakResident(pid));
    const quint64 before = QovTest::peakResidentBytesOf(pid);

    QByteArray frameStart(4, Qt::Uninitialized);
    qToLittleEndian<quint32>(IPC::kMaxFrameBytes - 1, frameStart.data());
    const QByteArray part = frameStart + QByteArray(1024 * 1024, 'x');
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    for (int i = 0; i < 200; ++i) {
        flood.push_back(std::make_unique<QTcpSocket>());
        QTcpSocket& socket = *flood.back();
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        QTRY_VERIFY(socket.state() == QAbstractSocket::ConnectedState);
        socket.write(part);
    }
    // Each is closed by the saver (an unproved one lives 5 s at most).
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(flood.cbegin(), flood.cend(),
                                         [](const std::unique_ptr<QTcpSocket>& socket) {
                                             return socket->state() == QAbstractSocket::UnconnectedState;
                                         }),
                             30000);
    const quint64 after = QovTest::peakResidentBytesOf(pid);
    QVERIFY(before > 0);
    QVERIFY2(after < before + 8 * 1024 * 1024,
             qPrintable(QStringLiteral("%1 KiB, then %2 KiB").arg(before / 1024).arg(after / 1024)));

    m_saver->saveBatchAsJpeg(batch(1, kSmallPhoto, QStringLiteral("after")), 90);
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 2, kSaveWaitMs);
    QVERIFY(QFile::exists(m_outputs + QStringLiteral("/after0.jpg")));
}

QOV_TEST_MAIN(TestBackgroundSaver)
#include "tst_backgroundSaver.moc"
