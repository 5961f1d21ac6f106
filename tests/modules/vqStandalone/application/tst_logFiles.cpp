// The program's log files. Launches that only hand their files to the running
// program, or run beside it for a host, leave its log file in place and keep
// every line whole while it writes (the built program, started for real); the
// saver's batch helpers add to the one log their saver started;
// every log file is its owner's only, backups too; a burst of connections
// that never prove the session token logs a few lines, not one a connection.

#include <logCapture.h>
#include <qovBuildTree.h>
#include <qovTestSupport.h>

#include <interprocessApi/dataExchange.h>
#include <interprocessApi/linkConstants.h>
#include <interprocessApi/tcpTransport.h>
#include <loggerSupport/qovLog.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>

#include <memory>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kHandOvers = 12;
constexpr int kStartWaitMs = 120000;

// The file the running process has open under `path`, followed to what it
// is now: its path as the system names it ("... (deleted)" once unlinked)
// and its inode.
struct SOpenFile
{
    QString name;
    ino_t inode = 0;
};

std::optional<SOpenFile> openLogOf(qint64 pid, const QString& logName)
{
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& entry : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString link = descriptors.filePath(entry);
        const QString target = QFile::symLinkTarget(link);
        if (!target.contains(QStringLiteral("/Logs/") + logName))
            continue;
        struct stat info;
        if (::stat(QFile::encodeName(link).constData(), &info) != 0)
            continue;
        return SOpenFile{target, info.st_ino};
    }
    return std::nullopt;
}

ino_t inodeOf(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

mode_t modeOf(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0777;
}

// The lines of a log file that are not whole: cut, or written into by
// another line (a line's start found inside it). `name` is the file's name,
// which every line carries.
QStringList damagedLines(const QString& text, const QString& name)
{
    const QRegularExpression whole(QStringLiteral("^\\d+ \\[\\d+\\] (DEBUG|INFO|WARN|ERROR|FATAL) %1 <> - ")
                                       .arg(QRegularExpression::escape(name)));
    const QRegularExpression inside(QStringLiteral("(?<!\\d)\\d+ \\[\\d+\\] (DEBUG|INFO|WARN|ERROR|FATAL) %1 <> - ")
                                        .arg(QRegularExpression::escape(name)));
    QStringList damaged;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // A line that does not start as a line does is the rest of a message
        // with a line break, unless it starts with what a line starts with.
        const bool startsLikeALine = !line.isEmpty() && line.at(0).isDigit();
        if ((startsLikeALine && !whole.match(line).hasMatch()) || inside.match(line, 1).hasMatch())
            damaged << line.left(200);
    }
    return damaged;
}

// The program started for real with preferences of its own (the welcome
// pages shut), past its start: the window up, the instance lock held.
class CRunningProgram
{
public:
    CRunningProgram()
    {
        QovTest::writeFile(m_preferences, "[GlobalSettings]\nDataDirectory=" + data().toUtf8() + "\n");
        // The programs read the settings this test writes.
        qputenv("XDG_CONFIG_HOME",
                QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
    }
    ~CRunningProgram() { stop(); }

    QString data() const { return m_dir.filePath(QStringLiteral("data")); }
    QString log() const { return data() + QStringLiteral("/Logs/ztnv7.txt"); }
    QString logText() const { return QovTest::readTextFile(log()); }
    QStringList backups() const { return QDir(data() + QStringLiteral("/Logs")).entryList({QStringLiteral("ztnv7.txt.*")}); }
    QStringList arguments() const { return {QStringLiteral("--preferences-file"), m_preferences}; }
    qint64 pid() const { return m_running.processId(); }

    bool start()
    {
        m_running.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_running.start(QovBuildTree::qPath(QOV_ZTNV7), arguments());
        if (!m_running.waitForStarted())
            return false;
        QElapsedTimer clock;
        clock.start();
        while (!logText().contains(QStringLiteral("CApplication::AppInitCode=5"))) {
            if (clock.elapsed() > kStartWaitMs || m_running.state() != QProcess::Running)
                return false;
            QTest::qWait(100);
        }
        return true;
    }

    // A launch that hands `files` to the running program and ends.
    bool handOver(const QStringList& files) const
    {
        QProcess launch;
        launch.start(QovBuildTree::qPath(QOV_ZTNV7), arguments() + files);
        return launch.waitForFinished(60000) && launch.exitStatus() == QProcess::NormalExit && launch.exitCode() == 0;
    }

    void stop()
    {
        if (m_running.state() == QProcess::NotRunning)
            return;
        m_running.kill();
        m_running.waitForFinished();
    }

private:
    QTemporaryDir m_dir;
    QString m_preferences = m_dir.filePath(QStringLiteral("preferences.ini"));
    QProcess m_running;
};

QByteArray frameOf(const QByteArray& payload)
{
    QByteArray length(4, Qt::Uninitialized);
    qToLittleEndian(quint32(payload.size()), length.data());
    return length + payload;
}

} // namespace

class CLogFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void handOverLaunchesLeaveTheRunningLogInPlace();
    void handOversWhileTheProgramWritesKeepEveryLine();
    void hostLaunchBesideTheProgramLeavesItsLog();
    void batchHelpersShareOneLog();
    void logFilesAreTheOwnersOnly();
    void refusedConnectionsAreLoggedTogether();

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_logFiles")};
};

void CLogFilesTest::initTestCase()
{
    m_log.start();
}

void CLogFilesTest::handOverLaunchesLeaveTheRunningLogInPlace()
{
    // The program runs; twelve launches hand it their (empty) file lists and
    // end. The running program still writes the file named ztnv7.txt, the
    // launches' lines are in it, and none of them made a backup.
    CRunningProgram program;
    QVERIFY(program.start());
    const QStringList backupsBefore = program.backups();
    const std::optional<SOpenFile> before = openLogOf(program.pid(), QStringLiteral("ztnv7.txt"));
    QVERIFY(before);
    QCOMPARE(before->name, program.log());

    for (int launch = 0; launch < kHandOvers; ++launch)
        QVERIFY(program.handOver({}));

    const std::optional<SOpenFile> after = openLogOf(program.pid(), QStringLiteral("ztnv7.txt"));
    program.stop();
    QVERIFY(after);
    QCOMPARE(after->name, program.log());
    QCOMPARE(after->inode, before->inode);
    QCOMPARE(inodeOf(program.log()), before->inode);
    QCOMPARE(program.backups(), backupsBefore);
    QCOMPARE(QovTest::readTextFile(program.log()).count(QStringLiteral("Arguments handed to the running instance: delivered")),
             kHandOvers);
    QCOMPARE(modeOf(program.log()), mode_t(0600));
}

void CLogFilesTest::handOversWhileTheProgramWritesKeepEveryLine()
{
    // Each launch hands the running program a photo, which it opens and logs
    // about while the next launch adds its lines: every launch's lines stay,
    // none is cut or written over, and the file stays where it is.
    CRunningProgram program;
    QVERIFY(program.start());
    const QStringList photos{QovTest::testDataDir() + QStringLiteral("/photos/canon_eos_1000d_orient6.jpg"),
                             QovTest::testDataDir() + QStringLiteral("/photos/fujifilm_finepix_f40fd.jpg")};
    const QStringList backupsBefore = program.backups();
    const int startsBefore = program.logText().count(QStringLiteral("initLogger: Current timestamp: "));
    for (int launch = 0; launch < kHandOvers; ++launch) {
        QVERIFY(program.handOver({photos.at(launch % 2)}));
        // The program opens it while the next launch starts.
        QTest::qWait(300);
    }
    QTRY_VERIFY_WITH_TIMEOUT(program.logText().count(QStringLiteral("Arguments handed to the running instance: delivered"))
                                 == kHandOvers,
                             30000);
    const QString text = program.logText();
    program.stop();
    QCOMPARE(text.count(QStringLiteral("initLogger: Current timestamp: ")), startsBefore + kHandOvers);
    const QStringList damaged = damagedLines(text, QStringLiteral("ztnv7.txt"));
    QVERIFY2(damaged.isEmpty(), qPrintable(damaged.mid(0, 10).join(QLatin1Char('\n'))));
    QCOMPARE(program.backups(), backupsBefore);
}

void CLogFilesTest::hostLaunchBesideTheProgramLeavesItsLog()
{
    // A launch by the catalogue host runs beside the program: it adds its
    // lines to the program's log and rolls nothing over.
    CRunningProgram program;
    QVERIFY(program.start());
    const QStringList backupsBefore = program.backups();
    const ino_t inode = inodeOf(program.log());
    const int startsBefore = program.logText().count(QStringLiteral("initLogger: Current timestamp: "));
    QProcess host;
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    host.start(QovBuildTree::qPath(QOV_ZTNV7),
               program.arguments() << QStringLiteral("--plugin-name") << QStringLiteral("lightroom"));
    QVERIFY(host.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(program.logText().count(QStringLiteral("initLogger: Current timestamp: ")) > startsBefore,
                             kStartWaitMs);
    host.kill();
    host.waitForFinished();
    QCOMPARE(inodeOf(program.log()), inode);
    QCOMPARE(program.backups(), backupsBefore);
    const std::optional<SOpenFile> open = openLogOf(program.pid(), QStringLiteral("ztnv7.txt"));
    program.stop();
    QVERIFY(open);
    QCOMPARE(open->inode, inode);
}

void CLogFilesTest::batchHelpersShareOneLog()
{
    // The saver claims its helpers' log as it starts, and rolls the last
    // batch's file over once; the helpers of a batch then add their lines to
    // it and roll nothing over.
    QTemporaryDir user;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), user.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), user.filePath(QStringLiteral("data")));
    const QString log = user.filePath(QStringLiteral("data/Qov_Labs/Qov Tintora 7/Logs/ztnv7_saver_helper.txt"));
    const auto runSaver = [&environment](const QStringList& arguments) {
        QProcess saver;
        saver.setProcessEnvironment(environment);
        saver.start(QovBuildTree::qPath(QOV_SAVER_PROGRAM), arguments);
        saver.closeWriteChannel(); // a helper that gets no request ends at once
        return saver.waitForFinished(60000) && saver.exitStatus() == QProcess::NormalExit;
    };
    QVERIFY(runSaver({QStringLiteral("--save-one")}));
    const QString lastBatch = QovTest::readTextFile(log);
    QVERIFY(!lastBatch.isEmpty());
    // The saver, started without the main program's session, ends after its log files started.
    QVERIFY(runSaver({}));
    QCOMPARE(QovTest::readTextFile(log + QStringLiteral(".1")), lastBatch);
    constexpr int kHelpers = 12;
    for (int helper = 0; helper < kHelpers; ++helper)
        QVERIFY(runSaver({QStringLiteral("--save-one")}));
    const QString batch = QovTest::readTextFile(log);
    QCOMPARE(batch.count(QStringLiteral("no save request on the standard input")), kHelpers);
    QCOMPARE(QovTest::readTextFile(log + QStringLiteral(".1")), lastBatch);
    QVERIFY(!QFileInfo::exists(log + QStringLiteral(".2")));
    const QStringList damaged = damagedLines(batch, QStringLiteral("ztnv7_saver_helper.txt"));
    QVERIFY2(damaged.isEmpty(), qPrintable(damaged.join(QLatin1Char('\n'))));
}

void CLogFilesTest::logFilesAreTheOwnersOnly()
{
    // The test's own log, and once it grows past its size the new file and
    // the backup, can be read by their owner only, whatever the umask.
    QCOMPARE(modeOf(m_log.path()), mode_t(0600));
    const QString line(200, QLatin1Char('x'));
    for (int i = 0; i < 6000; ++i)
        LOG_I(line);
    QVERIFY(QFileInfo::exists(m_log.path() + QStringLiteral(".1")));
    QCOMPARE(modeOf(m_log.path()), mode_t(0600));
    QCOMPARE(modeOf(m_log.path() + QStringLiteral(".1")), mode_t(0600));
}

void CLogFilesTest::refusedConnectionsAreLoggedTogether()
{
    // Two hundred connections to the program's port, each with a frame that
    // is no message and no token: a line at the first, one with the count
    // after the interval, and nothing reported as an error of the saver link.
    constexpr int kFlood = 200;
    IPC::CTcpTransport transport(IPC::kMainProgramId, "the session token");
    QVERIFY(transport.open());
    IPC::CDataExchange exchange(&transport, IPC::kImageSaverId);
    QSignalSpy linkErrors(&exchange, &IPC::CDataExchange::readingErrorOccurred);
    QSignalSpy refused(&transport, &IPC::CTcpTransport::readingErrorOccurred);
    m_log.newLines();
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < kFlood; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, transport.port());
        QTRY_VERIFY(socket->state() == QAbstractSocket::ConnectedState);
        socket->write(frameOf("not a message"));
        socket->flush();
        sockets.push_back(std::move(socket));
    }
    QTRY_COMPARE_WITH_TIMEOUT(refused.count(), kFlood, 30000);
    QCOMPARE(linkErrors.count(), 0);

    static const QRegularExpression counted(QStringLiteral("without the session token refused: (\\d+)"));
    const auto refusedLines = [this] {
        QStringList lines;
        for (const QString& line : m_log.newLines())
            if (line.contains(QStringLiteral("without the session token")) || line.contains(QStringLiteral("drop")))
                lines << line;
        return lines;
    };
    QStringList lines = refusedLines();
    QVERIFY2(lines.size() <= 2, qPrintable(lines.join('\n')));
    const auto countIn = [](const QStringList& found) {
        int total = 0;
        for (const QString& line : found)
            total += counted.match(line).captured(1).toInt();
        return total;
    };
    const auto allCounted = [&] {
        lines << refusedLines();
        return countIn(lines) == kFlood;
    };
    QTRY_VERIFY_WITH_TIMEOUT(allCounted(), IPC::CTcpTransport::kRefusedLogIntervalMs * 3);
    QVERIFY2(lines.size() <= 3, qPrintable(lines.join('\n')));
    for (const QString& line : std::as_const(lines))
        QVERIFY2(counted.match(line).hasMatch(), qPrintable(line));
}

QOV_TEST_GUILESS_MAIN(CLogFilesTest)
#include "tst_logFiles.moc"
