// The Linux back end of the file watcher on a real folder: what a
// subscriber hears when files and folders change on disk, and when.

#include "watcherEventLog.h"

#include <fileBrowser/FileWatcher/InotifyFileWatcher.h>
#include <qovTestSupport.h>

#include <QDir>
#include <QFile>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A change is reported once it is this old, and a removal is held back a little longer.
constexpr int kSettleMs = CInotifyFileWatcher::kAgeMs + CFileWatcherInternal::kRemovalHoldMs;

// Opening makes the file and closing it at the return ends the write, which the subscriber hears
// as "added" and "modified". That holds for empty content too, so tests wait for two lines after
// each call on a new file.
bool touch(const QString& path, const QByteArray& content = {})
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

// Events come from the kernel and are read only while the event loop runs, so what a test does
// between two waits reaches the back end in one go. Waits with QTRY find the expected lines; a
// further kSettleMs shows that no others follow.
class CInotifyFileWatcherTest final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void createdFileIsAddedThenModifiedOnceItSettled();
    void renameInsideTheFolderIsOneRename();
    void removalIsReportedAfterTheHold();
    void removedAndMadeAgainQuicklyIsNoRemoval();
    void movesAcrossTheFolderBoundary();
    void twoSubscribersHearTheSameChanges();
    void changesBelowAWatchedFolderAreNotReported();
    void watchedFolderRenamedIsFollowed();
    void watchedFolderRemovedAndMadeAgain();
    void foldersInsideARenamedFolderFollow();
    void folderAboveAWatchedOneMoved_data();
    void folderAboveAWatchedOneMoved();
    void overflowReloadsTheWatchedFolders();
    void clearedFolderIsSilent();

private:
    QString m_root;
    QString m_folder;
    // Members are destroyed in reverse order, so the log and the subscriber go before the back end
    // that the subscriber points to.
    std::unique_ptr<CInotifyFileWatcher> m_backEnd;
    std::unique_ptr<CFileWatcher> m_watcher;
    std::unique_ptr<CWatcherEventLog> m_log;
};

void CInotifyFileWatcherTest::init()
{
    m_root = QFileInfo(QovTest::scratchFolder("inotify")).canonicalFilePath();
    m_folder = m_root + "/Photos";
    QVERIFY(QDir().mkpath(m_folder));
    // The same objects serve every test, so those of the previous one are dropped here, users
    // first. Assigning the new back end destroys the old one, and no subscriber may still point to
    // it then.
    m_log.reset();
    m_watcher.reset();
    m_backEnd = std::make_unique<CInotifyFileWatcher>();
    m_watcher = std::make_unique<CFileWatcher>(m_backEnd.get(), nullptr);
    m_log = std::make_unique<CWatcherEventLog>(m_watcher.get());
    // Last, so that the log is connected before the first change can be reported.
    QVERIFY(m_watcher->addDir(m_folder));
}

void CInotifyFileWatcherTest::createdFileIsAddedThenModifiedOnceItSettled()
{
    // Restarts the clock, so that the arrival below is measured from just before the file is made.
    m_log->restart();
    QVERIFY(touch(m_folder + "/a.jpg", "jpeg"));

    QTRY_COMPARE(m_log->lines(), (QStringList{"added " + m_folder + "/a.jpg", "modified " + m_folder + "/a.jpg"}));
    // Only the lower limit is checked, as a busy machine may deliver later. On failure the message
    // gives the measured time.
    QVERIFY2(m_log->arrivalMs(0) >= CInotifyFileWatcher::kAgeMs, qPrintable(QString::number(m_log->arrivalMs(0))));
    QTest::qWait(kSettleMs);
    QCOMPARE(m_log->lines().size(), 2);
}

void CInotifyFileWatcherTest::renameInsideTheFolderIsOneRename()
{
    QVERIFY(touch(m_folder + "/a.jpg"));
    // The lines for making the file must have come before the restart, or they would mix with
    // those of the rename.
    QTRY_COMPARE(m_log->lines().size(), 2);
    m_log->restart();

    QVERIFY(QFile::rename(m_folder + "/a.jpg", m_folder + "/b.jpg"));

    QTRY_VERIFY(!m_log->lines().isEmpty());
    // A rename wrongly split in two would add a removal, which comes late because of its hold.
    QTest::qWait(kSettleMs);
    QCOMPARE(m_log->lines(), QStringList{"renamed " + m_folder + "/a.jpg -> " + m_folder + "/b.jpg"});
}

void CInotifyFileWatcherTest::removalIsReportedAfterTheHold()
{
    QVERIFY(touch(m_folder + "/a.jpg"));
    QTRY_COMPARE(m_log->lines().size(), 2);
    m_log->restart();

    QVERIFY(QFile::remove(m_folder + "/a.jpg"));

    QTRY_COMPARE(m_log->lines(), QStringList{"removed " + m_folder + "/a.jpg"});
    // A removal waits twice, first until it is kAgeMs old and then for the hold, so it cannot come
    // before the sum of the two.
    QVERIFY(m_log->arrivalMs(0) >= kSettleMs);
}

void CInotifyFileWatcherTest::removedAndMadeAgainQuicklyIsNoRemoval()
{
    QVERIFY(touch(m_folder + "/a.jpg"));
    QTRY_COMPARE(m_log->lines().size(), 2);
    m_log->restart();

    // Made again at once: well within the 100 ms hold, however busy the machine.
    QVERIFY(QFile::remove(m_folder + "/a.jpg"));
    // No event loop runs between the two calls, so the back end sees the removal and the new file
    // together. The new file cancels the held removal, and only its own two lines remain.
    QVERIFY(touch(m_folder + "/a.jpg", "again"));

    QTRY_COMPARE(m_log->lines().size(), 2);
    QTest::qWait(kSettleMs);
    QCOMPARE(m_log->lines(), (QStringList{"added " + m_folder + "/a.jpg", "modified " + m_folder + "/a.jpg"}));
}

void CInotifyFileWatcherTest::movesAcrossTheFolderBoundary()
{
    const QString elsewhere = m_root + "/elsewhere";
    const QString other = m_root + "/Other";
    QVERIFY(QDir().mkpath(elsewhere));
    QVERIFY(QDir().mkpath(other));
    // A second subscriber on the same back end, so that both ends of one of the moves below are
    // watched.
    CFileWatcher otherWatcher(m_backEnd.get(), nullptr);
    CWatcherEventLog otherLog(&otherWatcher);
    QVERIFY(otherWatcher.addDir(other));
    QVERIFY(touch(elsewhere + "/in.jpg"));
    QVERIFY(touch(m_folder + "/out.jpg"));
    QVERIFY(touch(m_folder + "/across.jpg"));
    // Two lines each for out.jpg and across.jpg. The file in elsewhere gives none, as nobody
    // watches that folder.
    QTRY_COMPARE(m_log->lines().size(), 4);
    m_log->restart();

    // A file moved in is only "added": nothing is written to it, so no "modified" follows.
    QVERIFY(QFile::rename(elsewhere + "/in.jpg", m_folder + "/in.jpg"));
    QVERIFY(QFile::rename(m_folder + "/out.jpg", elsewhere + "/out.jpg"));
    // Both folders are watched, yet this is expected as a removal in one and an addition in the
    // other, not as a rename.
    QVERIFY(QFile::rename(m_folder + "/across.jpg", other + "/across.jpg"));

    QTRY_COMPARE(m_log->lines().size(), 3);
    QTest::qWait(kSettleMs);
    QCOMPARE(m_log->lines(), (QStringList{"added " + m_folder + "/in.jpg", "removed " + m_folder + "/out.jpg",
                                          "removed " + m_folder + "/across.jpg"}));
    QCOMPARE(otherLog.lines(), QStringList{"added " + other + "/across.jpg"});
}

void CInotifyFileWatcherTest::twoSubscribersHearTheSameChanges()
{
    CFileWatcher second(m_backEnd.get(), nullptr);
    CWatcherEventLog secondLog(&second);
    QVERIFY(!second.addDir(m_folder)); // already watched for the first

    QVERIFY(touch(m_folder + "/a.jpg"));

    // The wait is on the second log alone and the first is compared straight after, so both must
    // have been told by then.
    QTRY_COMPARE(secondLog.lines().size(), 2);
    QCOMPARE(secondLog.lines(), m_log->lines());
}

void CInotifyFileWatcherTest::changesBelowAWatchedFolderAreNotReported()
{
    QVERIFY(QDir().mkpath(m_folder + "/raw"));
    // A folder gives "added" alone, since no file is written and closed.
    QTRY_COMPARE(m_log->lines(), QStringList{"added " + m_folder + "/raw"});
    m_log->restart();

    QVERIFY(touch(m_folder + "/raw/a.cr2"));
    QVERIFY(touch(m_root + "/beside.jpg"));
    // Made last, so once its lines are there the events of the two files before it have been dealt
    // with, and their silence means something.
    QVERIFY(touch(m_folder + "/marker.jpg"));

    QTRY_COMPARE(m_log->lines().size(), 2);
    QTest::qWait(kSettleMs);
    QCOMPARE(m_log->lines(),
             (QStringList{"added " + m_folder + "/marker.jpg", "modified " + m_folder + "/marker.jpg"}));
}

void CInotifyFileWatcherTest::watchedFolderRenamedIsFollowed()
{
    const QString renamed = m_root + "/Photos 2024";
    // Nobody subscribed to the folder that holds this one, yet the rename has to be noticed and
    // the new path told.
    QVERIFY(QDir().rename(m_folder, renamed));

    QTRY_COMPARE(m_log->lines(), QStringList{"folder renamed " + m_folder + " -> " + renamed});
    QVERIFY(touch(renamed + "/a.jpg"));
    // Three lines: the folder's rename, then two for the new file under the new path. mid(1) below
    // leaves out the first.
    QTRY_COMPARE(m_log->lines().size(), 3);
    QCOMPARE(m_log->lines().mid(1), (QStringList{"added " + renamed + "/a.jpg", "modified " + renamed + "/a.jpg"}));

    // Cleared under its new name, nothing more is heard from it.
    m_watcher->clear();
    QVERIFY(touch(renamed + "/b.jpg"));
    QTest::qWait(kSettleMs);
    QCOMPARE(m_log->lines().size(), 3);
}

void CInotifyFileWatcherTest::watchedFolderRemovedAndMadeAgain()
{
    QVERIFY(touch(m_folder + "/a.jpg"));
    QTRY_COMPARE(m_log->lines().size(), 2);
    m_log->restart();

    QVERIFY(QDir(m_folder).removeRecursively());
    // Only this line is looked for, since deleting the folder also removes a.jpg in it and may add
    // further lines.
    QTRY_VERIFY(m_log->lines().contains("folder removed " + m_folder));
    // Made again only after the removal was heard, so that the two cannot merge into one change.
    QVERIFY(QDir().mkpath(m_folder));
    QTRY_VERIFY(m_log->lines().contains("folder created " + m_folder));
    // addDir() is not called again: the subscription outlasts the removal, and the new folder has
    // to be watched without it.
    QVERIFY(touch(m_folder + "/b.jpg"));

    QTRY_VERIFY(m_log->lines().contains("added " + m_folder + "/b.jpg"));
}

void CInotifyFileWatcherTest::foldersInsideARenamedFolderFollow()
{
    const QString sub = m_folder + "/Sub";
    QVERIFY(QDir().mkpath(sub));
    QVERIFY(m_watcher->addDir(sub));
    CFileWatcher subOnly(m_backEnd.get(), nullptr); // watches the inner folder alone
    CWatcherEventLog subOnlyLog(&subOnly);
    // False, because the first subscriber already had the folder watched; the subscription counts
    // all the same.
    QVERIFY(!subOnly.addDir(sub));
    const QString renamed = m_root + "/Photos 2024";

    QVERIFY(QDir().rename(m_folder, renamed));

    // The outer folder is told first and the inner one after it, with the new path of the outer
    // already in its name. The subscriber of the inner folder hears only the second line.
    QTRY_COMPARE(m_log->lines(), (QStringList{"folder renamed " + m_folder + " -> " + renamed,
                                              "folder renamed " + sub + " -> " + renamed + "/Sub"}));
    QCOMPARE(subOnlyLog.lines(), QStringList{"folder renamed " + sub + " -> " + renamed + "/Sub"});
    m_log->restart();
    subOnlyLog.restart();
    QVERIFY(touch(renamed + "/Sub/a.jpg"));
    const QStringList added{"added " + renamed + "/Sub/a.jpg", "modified " + renamed + "/Sub/a.jpg"};
    QTRY_COMPARE(m_log->lines(), added);
    QTRY_COMPARE(subOnlyLog.lines(), added);
}

void CInotifyFileWatcherTest::folderAboveAWatchedOneMoved_data()
{
    QTest::addColumn<QString>("movedTo");  // where <root>/Outer goes, below the root
    QTest::addColumn<QString>("expected"); // what the subscriber of Outer/Mid/Deep hears

    // <root> stands for m_root, which init() sets only after this function has run.
    QTest::newRow("renamed in place") << "/Outer 2"
                                      << "folder renamed <root>/Outer/Mid/Deep -> <root>/Outer 2/Mid/Deep";
    // The new place is not watched, so the subscriber is not told a new path and hears a removal.
    QTest::newRow("moved where nothing is watched") << "/elsewhere/Outer"
                                                    << "folder removed <root>/Outer/Mid/Deep";
}

void CInotifyFileWatcherTest::folderAboveAWatchedOneMoved()
{
    QFETCH(QString, movedTo);
    QFETCH(QString, expected);
    const QString deep = m_root + "/Outer/Mid/Deep";
    QVERIFY(QDir().mkpath(deep));
    // A rename does not make missing folders, so the target's parent has to exist.
    QVERIFY(QDir().mkpath(m_root + "/elsewhere"));
    CFileWatcher watcher(m_backEnd.get(), nullptr);
    CWatcherEventLog log(&watcher);
    QVERIFY(watcher.addDir(deep));

    // The folder that moves is two levels above the subscribed one.
    QVERIFY(QDir().rename(m_root + "/Outer", m_root + movedTo));

    // replace() edits in place and QTRY_COMPARE may evaluate its arguments many times, so it works
    // on a copy.
    QTRY_COMPARE(log.lines(), QStringList{QString(expected).replace("<root>", m_root)});
    QCOMPARE(m_log->lines(), QStringList{}); // the other subscriber's folder did not move
    // In the other row the folder is gone for the subscriber, so there is nothing left to follow.
    if (movedTo != "/Outer 2")
        return;
    // Followed: changes in it come with its new path.
    log.restart();
    QVERIFY(touch(m_root + "/Outer 2/Mid/Deep/a.jpg"));
    QTRY_COMPARE(log.lines(), (QStringList{"added " + m_root + "/Outer 2/Mid/Deep/a.jpg",
                                           "modified " + m_root + "/Outer 2/Mid/Deep/a.jpg"}));
}

void CInotifyFileWatcherTest::overflowReloadsTheWatchedFolders()
{
    // The kernel's limit for events waiting in one inotify queue. A file that cannot be read gives
    // 0, which the check below catches.
    const int limit = QovTest::readFile("/proc/sys/fs/inotify/max_queued_events").trimmed().toInt();
    QVERIFY(limit > 0);
    // Each file gives two events (made, closed); the event loop does not run meanwhile.
    for (int i = 0; i <= limit / 2 + 100; ++i) {
        // With a limit of 16384 the loop makes 8293 files, which is 16586 events and so more than
        // the queue holds. Each file is closed at once, so open descriptors do not pile up.
        const int fd = ::open(QFile::encodeName(m_folder + "/f" + QString::number(i)).constData(),
                              O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
    }

    // Events beyond the limit are lost, so single files can no longer be told reliably, and one
    // line for the whole folder takes their place. The longer timeout leaves room for the
    // thousands of events that did fit.
    QTRY_VERIFY_WITH_TIMEOUT(m_log->lines().contains("folder modified " + m_folder), 20000);
}

void CInotifyFileWatcherTest::clearedFolderIsSilent()
{
    m_watcher->clear();
    QVERIFY(touch(m_folder + "/a.jpg"));
    QTest::qWait(kSettleMs);
    QCOMPARE(m_log->lines(), QStringList{});
    // Watched again, it is heard again.
    QVERIFY(m_watcher->addDir(m_folder));
    QVERIFY(QFile::remove(m_folder + "/a.jpg"));
    // The file was made while nobody listened. An exact match shows that its "added" does not turn
    // up late.
    QTRY_COMPARE(m_log->lines(), QStringList{"removed " + m_folder + "/a.jpg"});
}

QOV_TEST_GUILESS_MAIN(CInotifyFileWatcherTest)
#include "tst_inotifyFileWatcher.moc"
