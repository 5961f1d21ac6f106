#include <qovTestSupport.h>

#include <qovBuildTree.h>

#include <vqStandalone/application/QtLocalPeer.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <memory>

namespace {

const QString kProbe = QovBuildTree::qPath(QOV_PROBE);

// A probe process; deleted (and killed if still running) with the test.
std::unique_ptr<QProcess> startProbe(const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(kProbe);
    process->setArguments(arguments);
    process->start();
    return process;
}

// Waits until the process has printed `text`; `seen` collects the output.
bool waitForOutput(QProcess& process, QString& seen, const QString& text, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        seen += QString::fromUtf8(process.readAllStandardOutput());
        if (seen.contains(text))
            return true;
        process.waitForReadyRead(50);
    }
    qWarning() << "output so far:" << seen;
    return false;
}

QString probeSocketPath()
{
    return QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).absolutePath() + QLatin1Char('/')
           + QtLocalPeer::socketNameFor(QFileInfo(kProbe).absoluteFilePath());
}

void stopProbe(QProcess& process)
{
    process.kill();
    process.waitForFinished(5000);
}

} // namespace

class CSingleInstanceTest : public QObject
{
    Q_OBJECT
private slots:
    void socketNameFoldsCaseAndSeparatesPaths();
    void secondLaunchForwardsItsPathsAndExitsZero();
    void lockOfKilledInstanceIsTakenOver();
    void aboutAndHostLaunchesBesideARunningInstance();
    void badOptionIsRefusedOnItsOwnTerminal();
    void stalledPeerDoesNotHoldUpTheFirstInstance();
    void oversizedAnnouncementIsDropped();
    void unusableLockFileIsReportedAsUnavailable();
    void unusableLockFailsTheStartVisibly();
};

void CSingleInstanceTest::socketNameFoldsCaseAndSeparatesPaths()
{
    // Same path in another letter case shares one guard; another folder does not.
    const QString name = QtLocalPeer::socketNameFor(QStringLiteral("/opt/Qov/ZTNV7"));
    QCOMPARE(name, QtLocalPeer::socketNameFor(QStringLiteral("/opt/qov/ztnv7")));
    QVERIFY(name != QtLocalPeer::socketNameFor(QStringLiteral("/usr/local/qov/ztnv7")));
    QVERIFY2(name.startsWith(QStringLiteral("qtsingleapp-ztnv-")), qPrintable(name));
    // Only letters of the program's name, at most six of them.
    QVERIFY(QtLocalPeer::socketNameFor(QStringLiteral("/x/a1b2c3d4e5f6g7h"))
                .startsWith(QStringLiteral("qtsingleapp-abcdef-")));
}

void CSingleInstanceTest::secondLaunchForwardsItsPathsAndExitsZero()
{
    // A second launch with two paths: the first receives "a,b", the second gets the ack and exits 0.
    QString firstOut;
    auto first = startProbe({});
    QVERIFY(waitForOutput(*first, firstOut, QStringLiteral("first")));

    auto second = startProbe({QStringLiteral("/photos/a.jpg"), QStringLiteral("/photos/b.jpg")});
    QVERIFY(second->waitForFinished(15000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(QString::fromUtf8(second->readAllStandardOutput()).trimmed(), QStringLiteral("delivered"));
    QVERIFY(waitForOutput(*first, firstOut, QStringLiteral("received:/photos/a.jpg,/photos/b.jpg")));

    // The socket accepts only the user's own processes.
    const QFileInfo socket(probeSocketPath());
    QVERIFY(socket.exists());
    QCOMPARE(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFileDevice::Permissions());
    stopProbe(*first);
}

void CSingleInstanceTest::aboutAndHostLaunchesBesideARunningInstance()
{
    // show-about beside a running instance forwards an empty message; a host launch never forwards.
    QString firstOut;
    auto first = startProbe({});
    QVERIFY(waitForOutput(*first, firstOut, QStringLiteral("first")));

    auto about = startProbe({QStringLiteral("--show-about")});
    QVERIFY(about->waitForFinished(15000));
    QCOMPARE(QString::fromUtf8(about->readAllStandardOutput()).trimmed(), QStringLiteral("delivered"));
    QVERIFY(waitForOutput(*first, firstOut, QStringLiteral("received:\n")));

    auto host = startProbe({QStringLiteral("--plugin-name=lightroom"), QStringLiteral("/photos/a.jpg")});
    QVERIFY(host->waitForFinished(15000));
    const QString hostOut = QString::fromUtf8(host->readAllStandardOutput());
    QVERIFY2(hostOut.contains(QStringLiteral("init:7")), qPrintable(hostOut)); // no engine in this build
    QVERIFY(!hostOut.contains(QStringLiteral("delivered")));
    QTest::qWait(200);
    firstOut += QString::fromUtf8(first->readAllStandardOutput());
    QVERIFY(!firstOut.contains(QStringLiteral("/photos/a.jpg")));
    stopProbe(*first);
}

void CSingleInstanceTest::badOptionIsRefusedOnItsOwnTerminal()
{
    // A launch with an option the program does not know, beside a running instance: the refusal on
    // its own standard error, an error exit code, no box, and nothing handed over.
    QString firstOut;
    auto first = startProbe({});
    QVERIFY(waitForOutput(*first, firstOut, QStringLiteral("first")));

    auto bad = startProbe({QStringLiteral("--bogus-option"), QStringLiteral("/photos/a.jpg")});
    QVERIFY(bad->waitForFinished(15000));
    QCOMPARE(bad->exitStatus(), QProcess::NormalExit);
    QVERIFY(bad->exitCode() != 0);
    const QString out = QString::fromUtf8(bad->readAllStandardOutput());
    QVERIFY2(!out.contains(QStringLiteral("box:")), qPrintable(out));
    QVERIFY2(!out.contains(QStringLiteral("delivered")), qPrintable(out));
    const QString err = QString::fromUtf8(bad->readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("The command line holds an option the program does not know: --bogus-option.")),
             qPrintable(err));
    firstOut += QString::fromUtf8(first->readAllStandardOutput());
    QVERIFY(!firstOut.contains(QStringLiteral("received:")));
    stopProbe(*first);
}

void CSingleInstanceTest::lockOfKilledInstanceIsTakenOver()
{
    // A first instance killed without clean-up leaves its lock file and socket; the next start becomes first.
    QString deadOut;
    QString nextOut;
    auto dead = startProbe({});
    QVERIFY(waitForOutput(*dead, deadOut, QStringLiteral("first")));
    stopProbe(*dead);
    QVERIFY(QFileInfo::exists(probeSocketPath()));

    auto next = startProbe({});
    QVERIFY(waitForOutput(*next, nextOut, QStringLiteral("first")));
    auto sender = startProbe({QStringLiteral("c")});
    QVERIFY(sender->waitForFinished(15000));
    QCOMPARE(sender->exitCode(), 0);
    // A relative name arrives resolved in the sender's folder (the test's).
    QVERIFY(waitForOutput(*next, nextOut,
                          QStringLiteral("received:") + QDir::current().absoluteFilePath(QStringLiteral("c"))));
    stopProbe(*next);
}

void CSingleInstanceTest::stalledPeerDoesNotHoldUpTheFirstInstance()
{
    // A peer that sends two bytes and then nothing: later launches are still served, and the stalled one is dropped.
    QString firstOut;
    auto first = startProbe({});
    QVERIFY(waitForOutput(*first, firstOut, QStringLiteral("first")));

    QLocalSocket stalled;
    stalled.connectToServer(probeSocketPath());
    QVERIFY(stalled.waitForConnected(3000));
    stalled.write("\0\0", 2);
    QVERIFY(stalled.waitForBytesWritten(3000));

    auto sender = startProbe({QStringLiteral("d")});
    QVERIFY(sender->waitForFinished(15000));
    QCOMPARE(QString::fromUtf8(sender->readAllStandardOutput()).trimmed(), QStringLiteral("delivered"));
    QVERIFY(waitForOutput(*first, firstOut,
                          QStringLiteral("received:") + QDir::current().absoluteFilePath(QStringLiteral("d"))));

    // The stalled connection is closed by the first instance, nothing is delivered for it.
    QVERIFY(stalled.state() == QLocalSocket::UnconnectedState || stalled.waitForDisconnected(15000));
    waitForOutput(*first, firstOut, QStringLiteral("(nothing more)"), 300);
    QCOMPARE(firstOut.count(QStringLiteral("received:")), 1);
    stopProbe(*first);
}

void CSingleInstanceTest::oversizedAnnouncementIsDropped()
{
    // An announced length above the cap is refused at once, without waiting for the bytes.
    QString firstOut;
    auto first = startProbe({});
    QVERIFY(waitForOutput(*first, firstOut, QStringLiteral("first")));

    QLocalSocket peer;
    peer.connectToServer(probeSocketPath());
    QVERIFY(peer.waitForConnected(3000));
    QByteArray header(4, '\0');
    qToBigEndian<quint32>(QtLocalPeer::kMaxMessageBytes + 1, header.data());
    peer.write(header);
    peer.write("xyz");
    QVERIFY(peer.waitForBytesWritten(3000));
    QVERIFY(peer.state() == QLocalSocket::UnconnectedState || peer.waitForDisconnected(3000));
    QVERIFY(!peer.readAll().contains("ack"));
    stopProbe(*first);
}

void CSingleInstanceTest::unusableLockFileIsReportedAsUnavailable()
{
    // A symbolic link planted at the lock path is not followed: the lock is unavailable, not "another instance".
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    QtLocalPeer probe(nullptr, QStringLiteral("unit"), folder.path() + QStringLiteral("/probe"));
    const QString lockPath = probe.lockFilePath();

    QDir().mkpath(folder.path() + QStringLiteral("/planted"));
    const QString planted = folder.path() + QStringLiteral("/planted");
    QVERIFY(QFile::link(elsewhere.path() + QStringLiteral("/target"),
                        planted + QStringLiteral("/qtsingleapp-unit-lockfile")));

    QtLocalPeer peer(nullptr, QStringLiteral("unit"), planted);
    QCOMPARE(peer.lockStatus(), QtLocalPeer::LockStatus::Unavailable);
    QVERIFY(peer.lockedByOtherInstance());
    QVERIFY(!peer.sendMessage(QStringLiteral("x"), 500));
    QVERIFY(!QFileInfo::exists(elsewhere.path() + QStringLiteral("/target")));

    // A usable folder gives the lock to the first peer and reports the second as another instance.
    QCOMPARE(probe.lockStatus(), QtLocalPeer::LockStatus::HeldByThisProcess);
    QVERIFY(QFileInfo::exists(lockPath));
    QtLocalPeer second(nullptr, QStringLiteral("unit"), folder.path() + QStringLiteral("/probe"));
    QCOMPARE(second.lockStatus(), QtLocalPeer::LockStatus::HeldByOtherProcess);
}

void CSingleInstanceTest::unusableLockFailsTheStartVisibly()
{
    // When the lock cannot be taken the launch says so and fails (-1), instead of ending as a second instance.
    const QString lockPath = probeSocketPath() + QStringLiteral("-lockfile");
    QFile::remove(lockPath);
    QTemporaryDir elsewhere;
    QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("target")), lockPath));

    auto probe = startProbe({QStringLiteral("/photos/a.jpg")});
    QVERIFY(probe->waitForFinished(15000));
    const QString output = QString::fromUtf8(probe->readAllStandardOutput());
    QFile::remove(lockPath);
    QVERIFY2(output.contains(QStringLiteral("box:The program cannot start because its instance lock")),
             qPrintable(output));
    QVERIFY(!output.contains(QStringLiteral("delivered")));
    QCOMPARE(probe->exitCode(), 255);
}

QOV_TEST_MAIN(CSingleInstanceTest)
#include "tst_singleInstance.moc"
