// The program's log files. Launches that only hand their files to the running
// program leave its log file in place (the built program, started for real);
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
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    const QString preferences = dir.filePath(QStringLiteral("preferences.ini"));
    QVERIFY(QovTest::writeFile(preferences, "[GlobalSettings]\nDataDirectory=" + data.toUtf8() + "\n"));
    // The programs read the settings this test writes (the welcome pages stay shut).
    qputenv("XDG_CONFIG_HOME",
            QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
    const QStringList arguments{QStringLiteral("--preferences-file"), preferences};
    const QString log = data + QStringLiteral("/Logs/ztnv7.txt");

    QProcess running;
    running.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    running.start(QovBuildTree::qPath(QOV_ZTNV7), arguments);
    QVERIFY(running.waitForStarted());
    // Past its start: the window is up and the instance lock is held.
    QTRY_VERIFY_WITH_TIMEOUT(QovTest::readTextFile(log).contains(QStringLiteral("CApplication::AppInitCode=5")),
                             kStartWaitMs);
    const QStringList backupsBefore = QDir(data + QStringLiteral("/Logs")).entryList({QStringLiteral("ztnv7.txt.*")});
    const std::optional<SOpenFile> before = openLogOf(running.processId(), QStringLiteral("ztnv7.txt"));
    QVERIFY(before);
    QCOMPARE(before->name, log);

    for (int launch = 0; launch < kHandOvers; ++launch) {
        QProcess handOver;
        handOver.start(QovBuildTree::qPath(QOV_ZTNV7), arguments);
        QVERIFY(handOver.waitForFinished(60000));
        QCOMPARE(handOver.exitStatus(), QProcess::NormalExit);
        QCOMPARE(handOver.exitCode(), 0);
    }

    const std::optional<SOpenFile> after = openLogOf(running.processId(), QStringLiteral("ztnv7.txt"));
    running.kill();
    running.waitForFinished();
    QVERIFY(after);
    QCOMPARE(after->name, log);
    QCOMPARE(after->inode, before->inode);
    QCOMPARE(inodeOf(log), before->inode);
    QCOMPARE(QDir(data + QStringLiteral("/Logs")).entryList({QStringLiteral("ztnv7.txt.*")}), backupsBefore);
    QCOMPARE(QovTest::readTextFile(log).count(QStringLiteral("Arguments handed to the running instance: delivered")),
             kHandOvers);
    QCOMPARE(modeOf(log), mode_t(0600));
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
