// The file watcher's relay between one back end and its subscribers, driven
// by a back end the test controls: who hears what, the 100 ms hold of
// removals, and folders followed to their new names.

#include "watcherEventLog.h"

#include <fileBrowser/FileWatcher/FileWatcherInternal.h>
#include <fileBrowser/FileWatcher/watchedPaths.h>
#include <qovTestSupport.h>

#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

namespace {

// A back end that touches nothing on disk. It notes what it is asked to watch and release, and the
// tests emit its signals themselves, which makes order and timing theirs to choose.
class CScriptedBackEnd final : public CFileWatcherInternal
{
public:
    // Kept in the order of the calls, so a folder watched twice would show up twice.
    QStringList watched;
    // One set for each call, so a test can tell which folders were released together.
    QList<QSet<QString>> unwatched;

protected:
    bool watchDir(const QString& path) override
    {
        // Accepts every path, so when addDir() returns false in these tests the refusal came from
        // the code above the back end.
        watched << path;
        return true;
    }
    void unwatchDirs(const QSet<QString>& paths) override { unwatched << paths; }
};

QFileInfo in(const QString& folder, const QString& name)
{
    // The file need not exist: only the path is used, and no test here makes the files it names.
    return QFileInfo(folder + '/' + name);
}

} // namespace

class CFileWatcherRelayTest final : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and each data row.
    void init();
    void twoSubscribersOfOneFolderShareOneWatch();
    void clearingReleasesOnlyFoldersNobodyElseWants();
    void missingFoldersAreNotWatched();
    void removalIsHeldBackAndDroppedByALaterChange_data();
    void removalIsHeldBackAndDroppedByALaterChange();
    void burstOfRemovalsIsRelayedTogetherInOrder();
    void renamedFolderIsFollowed();
    void changesReachOnlyTheFolderOwnersByExactPath();
    void subscriberDeletedDuringARelayIsSkipped();
    void pathTestsStopAtASeparator_data();
    void pathTestsStopAtASeparator();

private:
    QString m_a;
    QString m_b;
};

void CFileWatcherRelayTest::init()
{
    const QString root = QovTest::scratchFolder("relay");
    m_a = root + "/a";
    m_b = root + "/b";
    QVERIFY(QDir().mkpath(m_a));
    QVERIFY(QDir().mkpath(m_b));
    // canonicalFilePath() gives an empty string for a path that does not exist, so the folders are
    // made first. Resolved paths keep the expected lines right even when the scratch folder is
    // reached through a symbolic link.
    m_a = QFileInfo(m_a).canonicalFilePath();
    m_b = QFileInfo(m_b).canonicalFilePath();
}

void CFileWatcherRelayTest::twoSubscribersOfOneFolderShareOneWatch()
{
    CScriptedBackEnd backEnd;
    CFileWatcher first(&backEnd, nullptr);
    CFileWatcher second(&backEnd, nullptr);
    CWatcherEventLog firstLog(&first);
    CWatcherEventLog secondLog(&second);

    // The trailing slash must not make this another folder: the back end is asked for m_a without
    // it, and the next two calls find the folder already watched.
    QVERIFY(first.addDir(m_a + "/"));
    QVERIFY(!second.addDir(m_a));
    QVERIFY(!first.addDir(m_a));
    QCOMPARE(backEnd.watched, QStringList{m_a});

    emit backEnd.fileDirAdded(in(m_a, "x.jpg"));
    emit backEnd.fileDirModified(in(m_a, "x.jpg"));
    const QStringList expected{"added " + m_a + "/x.jpg", "modified " + m_a + "/x.jpg"};
    // Compared right after the emissions, so additions and changes are relayed at once, unlike
    // removals.
    QCOMPARE(firstLog.lines(), expected);
    QCOMPARE(secondLog.lines(), expected);
}

void CFileWatcherRelayTest::clearingReleasesOnlyFoldersNobodyElseWants()
{
    CScriptedBackEnd backEnd;
    // On the heap, so that the test can delete this subscriber midway and see its folders
    // released.
    auto* first = new CFileWatcher(&backEnd, nullptr);
    CFileWatcher second(&backEnd, nullptr);
    first->addDir(m_a);
    first->addDir(m_b);
    second.addDir(m_b);

    first->clear();
    // m_b is missing from the set because the second subscriber still wants it.
    QCOMPARE(backEnd.unwatched, QList<QSet<QString>>{{m_a}});
    QVERIFY(first->addDir(m_a)); // still subscribed, and m_a is new to the back end again
    delete first;
    second.clear();
    // One set from clear(), one from deleting the first subscriber, one from clearing the second.
    // m_b is released only when its last subscriber lets go.
    QCOMPARE(backEnd.unwatched, (QList<QSet<QString>>{{m_a}, {m_a}, {m_b}}));
    QCOMPARE(backEnd.allDirs(), QSet<QString>{});
}

void CFileWatcherRelayTest::missingFoldersAreNotWatched()
{
    CScriptedBackEnd backEnd;
    CFileWatcher watcher(&backEnd, nullptr);
    // An empty path and a folder that is not on disk are both refused before the back end is
    // asked.
    QVERIFY(!watcher.addDir(QString()));
    QVERIFY(!watcher.addDir(m_a + "/not-there"));
    QVERIFY(backEnd.watched.isEmpty());
    QVERIFY(backEnd.allDirs().isEmpty());
}

void CFileWatcherRelayTest::removalIsHeldBackAndDroppedByALaterChange_data()
{
    // The expected lines carry %1 for the folder, because Qt Test calls this function before
    // init() has set m_a for the rows.
    QTest::addColumn<QString>("later");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("nothing follows") << QString() << QStringList{"removed %1/x.jpg"};
    QTest::newRow("made again") << "added" << QStringList{"added %1/x.jpg"};
    QTest::newRow("written again") << "modified" << QStringList{"modified %1/x.jpg"};
    // The held removal names x.jpg, which is the old name of this rename, so the rename replaces
    // it.
    QTest::newRow("renamed away") << "renamed" << QStringList{"renamed %1/x.jpg -> %1/y.jpg"};
}

void CFileWatcherRelayTest::removalIsHeldBackAndDroppedByALaterChange()
{
    QFETCH(QString, later);
    QFETCH(QStringList, expected);
    CScriptedBackEnd backEnd;
    CFileWatcher watcher(&backEnd, nullptr);
    CWatcherEventLog log(&watcher);
    watcher.addDir(m_a);
    QElapsedTimer sinceRemoval;
    // Started before the removal is emitted, so the time measured cannot come out shorter than the
    // hold.
    sinceRemoval.start();

    emit backEnd.fileDirRemoved(in(m_a, "x.jpg"));
    if (later == "added")
        emit backEnd.fileDirAdded(in(m_a, "x.jpg"));
    else if (later == "modified")
        emit backEnd.fileDirModified(in(m_a, "x.jpg"));
    else if (later == "renamed")
        emit backEnd.fileDirRenamed(in(m_a, "x.jpg"), in(m_a, "y.jpg"));

    QTRY_VERIFY(!log.lines().isEmpty());
    // The first line may come at once, while a removal wrongly kept would come only after its
    // hold. Waiting twice the hold, 200 ms, lets it show up as an extra line.
    QTest::qWait(2 * CFileWatcherInternal::kRemovalHoldMs);
    QCOMPARE(log.lines(), expected.replaceInStrings("%1", m_a));
    // Only the row without a later change relays the removal itself; the lines of the other rows
    // need not wait.
    if (later.isEmpty())
        QVERIFY(sinceRemoval.elapsed() >= CFileWatcherInternal::kRemovalHoldMs);
}

void CFileWatcherRelayTest::burstOfRemovalsIsRelayedTogetherInOrder()
{
    CScriptedBackEnd backEnd;
    CFileWatcher watcher(&backEnd, nullptr);
    CWatcherEventLog log(&watcher);
    watcher.addDir(m_a);
    watcher.addDir(m_b);

    // The names run 3, 1, 2 and the folders a, b, a, so sorting by name or grouping by folder
    // would give another order than the one expected.
    emit backEnd.fileDirRemoved(in(m_a, "3.jpg"));
    emit backEnd.fileDirRemoved(in(m_b, "1.jpg"));
    QCoreApplication::processEvents(); // no timer is due yet: nothing is told
    emit backEnd.fileDirRemoved(in(m_a, "2.jpg"));
    QCOMPARE(log.lines(), QStringList{});

    // The count is awaited first, so the order is compared on the complete list.
    QTRY_COMPARE(log.lines().size(), 3);
    QCOMPARE(log.lines(),
             (QStringList{"removed " + m_a + "/3.jpg", "removed " + m_b + "/1.jpg", "removed " + m_a + "/2.jpg"}));
}

void CFileWatcherRelayTest::renamedFolderIsFollowed()
{
    CScriptedBackEnd backEnd;
    CFileWatcher watcher(&backEnd, nullptr);
    CWatcherEventLog log(&watcher);
    watcher.addDir(m_a);
    const QString renamed = m_a + "-2024";

    // Nothing is renamed on disk; the relay acts on the signal alone. From here on the
    // subscription is for the new path, so new.jpg is told and old.jpg, still under the old path,
    // is dropped.
    emit backEnd.watchingDirRenamed(QFileInfo(m_a), QFileInfo(renamed));
    emit backEnd.fileDirAdded(in(renamed, "new.jpg"));
    emit backEnd.fileDirAdded(in(m_a, "old.jpg"));
    emit backEnd.watchingDirRemoved(QFileInfo(renamed));

    // The removal of the watched folder is already in the log with no wait, so it is not held back
    // as the removal of a file is.
    QCOMPARE(log.lines(), (QStringList{"folder renamed " + m_a + " -> " + renamed, "added " + renamed + "/new.jpg",
                                       "folder removed " + renamed}));
    // The removed folder stays in the list until its owner clears it.
    QCOMPARE(backEnd.allDirs(), QSet<QString>{renamed});
}

void CFileWatcherRelayTest::changesReachOnlyTheFolderOwnersByExactPath()
{
    CScriptedBackEnd backEnd;
    CFileWatcher ofA(&backEnd, nullptr);
    CFileWatcher ofB(&backEnd, nullptr);
    CWatcherEventLog logA(&ofA);
    CWatcherEventLog logB(&ofB);
    ofA.addDir(m_a);
    ofB.addDir(m_b);

    // Moved from A into B: told to A's owners, as the move of its file.
    emit backEnd.fileDirRenamed(in(m_a, "x.jpg"), in(m_b, "x.jpg"));
    // Moved into A from a folder nobody watches: nobody hears the rename.
    emit backEnd.fileDirRenamed(in(m_a + "/sub", "y.jpg"), in(m_a, "y.jpg"));
    // This path differs from m_a in letter case only, the next one by a letter added at the end.
    // Neither may reach the subscriber of m_a.
    emit backEnd.fileDirAdded(in(m_a.toUpper(), "case.jpg"));
    emit backEnd.fileDirAdded(in(m_a + "x", "prefix.jpg"));
    emit backEnd.watchingDirModified(QFileInfo(m_b));

    // The folder of the old path decides who hears a rename, so B's log has no line for the file
    // that arrived there.
    QCOMPARE(logA.lines(), QStringList{"renamed " + m_a + "/x.jpg -> " + m_b + "/x.jpg"});
    QCOMPARE(logB.lines(), QStringList{"folder modified " + m_b});
}

void CFileWatcherRelayTest::subscriberDeletedDuringARelayIsSkipped()
{
    CScriptedBackEnd backEnd;
    auto* first = new CFileWatcher(&backEnd, nullptr);
    auto* second = new CFileWatcher(&backEnd, nullptr);
    first->addDir(m_a);
    second->addDir(m_a);
    int heard = 0;
    // Whichever hears first deletes the other, as a view does when it is closed.
    connect(first, &CFileWatcher::fileDirAdded, this, [&] {
        ++heard;
        // exchange() sets the pointer to null before the object goes, so the delete at the end of
        // the test does not free it again.
        delete std::exchange(second, nullptr);
    });
    connect(second, &CFileWatcher::fileDirAdded, this, [&] {
        ++heard;
        delete std::exchange(first, nullptr);
    });

    // The signal is delivered within this statement, so the deletion happens while the relay is
    // still going through its subscribers. The deleted one must not be called, which keeps the
    // count at 1.
    emit backEnd.fileDirAdded(in(m_a, "x.jpg"));

    QCOMPARE(heard, 1);
    QCOMPARE(backEnd.unwatched.size(), 1);
    // One of the two pointers is null by now. Deleting null does nothing, so the test need not
    // know who heard first.
    delete first;
    delete second;
}

void CFileWatcherRelayTest::pathTestsStopAtASeparator_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("below");
    QTest::newRow("itself") << "/data/Photos"
                            << "/data/Photos" << true;
    QTest::newRow("inside") << "/data/Photos/2024/a"
                            << "/data/Photos" << true;
    // "/data/Photos" begins with "/data/Pho", but the next character is "t" and not a separator,
    // so it is not below it.
    QTest::newRow("shorter name") << "/data/Photos"
                                  << "/data/Pho" << false;
    QTest::newRow("longer name") << "/data/Photos 2"
                                 << "/data/Photos" << false;
    QTest::newRow("letter case") << "/data/photos/a"
                                 << "/data/Photos" << false;
    // The root already ends in a separator; a test that added another would look for "//" and miss
    // every path.
    QTest::newRow("root") << "/data"
                          << "/" << true;
    // Every string begins with the empty one, so an empty folder needs its own answer.
    QTest::newRow("empty folder") << "/data" << QString() << false;
}

void CFileWatcherRelayTest::pathTestsStopAtASeparator()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(bool, below);
    QCOMPARE(FileWatcherPaths::isSameOrBelow(path, folder), below);
    // Holds for each row: "/proc/data/Photos" is below /proc, while "/process/data/Photos" only
    // shares its first letters.
    QCOMPARE(FileWatcherPaths::isNeverWatched("/proc" + path), true);
    QCOMPARE(FileWatcherPaths::isNeverWatched("/process" + path), false);
}

QOV_TEST_GUILESS_MAIN(CFileWatcherRelayTest)
#include "tst_fileWatcherRelay.moc"
