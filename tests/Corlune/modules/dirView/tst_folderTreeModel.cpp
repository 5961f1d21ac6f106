// The folder tree's model on a temporary disk: volumes at any depth, folders
// built down to a path, lazy listing in order, and folders and volumes that
// come and go while it runs.

#include "folderTreeFixture.h"

#include <dirView/models/VolumeObserver.h>
#include <fileBrowser/FileWatcher/FileWatcher.h>
#include <fileBrowser/FileWatcher/InotifyFileWatcher.h>

#include <fileBrowser/FileWatcher/FileWatcherInternal.h>

#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

namespace {

// A watcher back end that sees nothing on disk: the test tells what changed.
class CToldBackEnd final : public CFileWatcherInternal
{
public:
    // Collects every path ever released and is never emptied. It tells that a watch was given up
    // at some time; whether a path is watched now is asked of allDirs().
    QSet<QString> released;

protected:
    // Accepts every folder without asking the system, so the watcher's bookkeeping works as usual
    // while no change is reported until a test emits one of the signals itself.
    bool watchDir(const QString&) override { return true; }
    void unwatchDirs(const QSet<QString>& paths) override { released.unite(paths); }
};

} // namespace

class CFolderTreeModelTest final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so every run starts from a
    // newly made disk. If it fails, the test itself is not run.
    void init();
    void treePathsOnMountPoints_data();
    void treePathsOnMountPoints();
    void missingFolderBuildsNothing();
    void subfoldersArriveSortedByName();
    void folderWithFilesOnlyLosesItsExpander();
    void folderMadeAndRemovedOnDiskAppearsAndGoes();
    void folderRenamedOnDiskKeepsWhatIsBelow();
    void lostChangesReloadTheFolder();
    void folderBehindALinkShowsWhereTheLinkIs();
    void systemFoldersAreNeitherListedNorWatched();
    void volumesFollowTheMountTable();
    void batchesOfAnUnmountedVolumeAreDropped();

private:
    // Its paths are set anew by init(). Each test builds its own model on them, so no tree state
    // passes from one test to the next.
    SFolderTreeDisk m_disk;
};

void CFolderTreeModelTest::init()
{
    QVERIFY(m_disk.make());
}

void CFolderTreeModelTest::treePathsOnMountPoints_data()
{
    QTest::addColumn<bool>("systemRoot"); // the volumes are "/" and the card, else <root> and the card
    QTest::addColumn<QString>("folder");  // below the fixture's root
    QTest::addColumn<QString>("volume");  // "card", "root" or "/"
    QTest::addColumn<int>("levels");      // nodes from the volume to the folder, both included; -1 not checked

    // clang-format off
    QTest::newRow("folder on the card")         << false << "/media/CARD/DCIM/100CANON" << "card" << 3;
    QTest::newRow("the card itself")            << false << "/media/CARD"               << "card" << 1;
    // Levels count both ends: the root, Pictures, 2024 and Summer make 4.
    QTest::newRow("folder on the disk")         << false << "/Pictures/2024/Summer"     << "root" << 4;
    // The folder media holds the card's mount point but is not on the card, so it belongs to the
    // root volume.
    QTest::newRow("folder above the card")      << false << "/media"                    << "root" << 2;
    QTest::newRow("the disk itself")            << false << ""                          << "root" << 1;
    // Both "/" and the card lead to this folder. The deeper volume has to win, which leaves two
    // levels: the card and DCIM.
    QTest::newRow("card below the system root") << true  << "/media/CARD/DCIM"          << "card" << 2;
    // The number of levels from "/" depends on where the scratch folder lies on the machine, so it
    // is not checked.
    QTest::newRow("folder on the system root")  << true  << "/Pictures/2024"            << "/"    << -1;
    // clang-format on
}

void CFolderTreeModelTest::treePathsOnMountPoints()
{
    QFETCH(bool, systemRoot);
    QFETCH(QString, folder);
    QFETCH(QString, volume);
    QFETCH(int, levels);
    CFolderTreeModel model(systemRoot ? m_disk.sourcesWithSystemRoot() : m_disk.sources(), nullptr);
    const QString path = m_disk.root + folder;
    // For "/" the row's text already is the volume's path and passes through unchanged.
    const QString volumePath = volume == "card" ? m_disk.card : volume == "root" ? m_disk.root : volume;

    // The index is used right away, with no wait for a scan: createTree() has to build the nodes
    // down to the path before it returns.
    const QModelIndex index = model.createTree(path);

    QVERIFY(index.isValid());
    QCOMPARE(index.data(CFolderTreeModel::FolderPathRole).toString(), path);
    QCOMPARE(model.findIndex(path), index);
    // A trailing slash must lead to the same node.
    QCOMPARE(model.findIndex(path + "/"), index);
    const QStringList chain = pathChain(index);
    QCOMPARE(chain.first(), volumePath);
    if (levels > 0)
        QCOMPARE(chain.size(), levels);
    // Each level is its parent's path and one more name.
    for (int i = 1; i < chain.size(); ++i) {
        // Taking the last name off a level's path has to give the level above it, so no folder
        // between the volume and the target is skipped or shown twice.
        const QString parent = chain.at(i - 1);
        QCOMPARE(QFileInfo(chain.at(i)).path(), parent);
    }
    // The card's own folders show under the card, the card's mount point under "/" too.
    QCOMPARE(model.findIndex(m_disk.card).parent(), QModelIndex());
}

void CFolderTreeModelTest::missingFolderBuildsNothing()
{
    CFolderTreeModel model(m_disk.sources(), nullptr);
    // Taken before the failing calls, to show that they add no volume.
    const int volumes = model.rowCount();

    QVERIFY(!model.createTree(m_disk.root + "/Pictures/nothere").isValid());
    QVERIFY(!model.createTree(QString()).isValid());
    // The path exists but is a file, which is refused like a missing one.
    QVERIFY(!model.createTree(m_disk.root + "/Pictures/filesOnly/a.jpg").isValid());

    QCOMPARE(model.rowCount(), volumes);
    // Pictures does exist on disk, so a createTree() that fails further down must not leave the
    // good part of the path behind. No events are processed in this test, so batches of a
    // background scan cannot have added it either.
    QVERIFY(!model.findIndex(m_disk.root + "/Pictures").isValid());
}

void CFolderTreeModelTest::subfoldersArriveSortedByName()
{
    const QString folder = m_disk.root + "/Pictures/sorted";
    // The names are made out of order, mix upper and lower case, and include one that begins with
    // another, "Photos" and "Photos 2020".
    for (const char* name : {"b", "Photos 2020", "A", "c", "Photos", "aa"})
        QVERIFY(QDir(folder).mkpath(name));
    QVERIFY(QDir(folder).mkpath(".hidden"));
    CFolderTreeModel model(m_disk.sources(), nullptr);

    const QModelIndex index = model.createTree(folder);

    // Waiting also processes events, which is how the scan's queued batches reach the model.
    QTRY_VERIFY(!model.isScanning(index));
    // Case is ignored in the order, since otherwise "Photos" would come before "aa". The hidden
    // folder is missing from the list.
    QCOMPARE(childNames(model, index), (QStringList{"A", "aa", "b", "c", "Photos", "Photos 2020"}));
    QVERIFY(!(model.flags(model.index(0, 0, index)) & Qt::ItemIsEditable));
}

void CFolderTreeModelTest::folderWithFilesOnlyLosesItsExpander()
{
    CFolderTreeModel model(m_disk.sources(), nullptr);
    const QModelIndex pictures = model.createTree(m_disk.root + "/Pictures");
    model.expandIndex(pictures);
    QTRY_COMPARE(childNames(model, pictures), (QStringList{"2024", "filesOnly"}));
    // Rows 0 and 1 are known from the order checked just above.
    const QModelIndex year = model.index(0, 0, pictures);
    const QModelIndex filesOnly = model.index(1, 0, pictures);

    // Expanding Pictures also has its children looked into. The answers below rest on what those
    // scans found, so both have to be over first.
    QTRY_VERIFY(!model.isScanning(filesOnly) && !model.isScanning(year));

    QVERIFY(!model.hasChildren(filesOnly));
    // The counterpart: 2024 holds Summer, so it keeps its expander.
    QVERIFY(model.hasChildren(year));
}

void CFolderTreeModelTest::folderMadeAndRemovedOnDiskAppearsAndGoes()
{
    // This test uses real inotify events. The back end, the watcher and the model are declared in
    // this order because each uses the one before, and they are destroyed in reverse.
    CInotifyFileWatcher backEnd;
    CFileWatcher watcher(&backEnd, nullptr);
    CFolderTreeModel model(m_disk.sources(&watcher), nullptr);
    const QString pictures = m_disk.root + "/Pictures";
    const QModelIndex index = model.createTree(pictures);
    // The first listing has to be over before the disk changes. Otherwise the scan could find the
    // new folder, and the test would not show that the watcher reported it.
    QTRY_VERIFY(!model.isScanning(index));
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    QVERIFY(QDir(pictures).mkdir("New"));
    // The kernel's event is delivered through the event loop, so the result is waited for, not
    // checked at once.
    QTRY_VERIFY(model.findIndex(pictures + "/New").isValid());
    QCOMPARE(childNames(model, model.findIndex(pictures)), (QStringList{"2024", "filesOnly", "New"}));

    QVERIFY(QDir(pictures).rmdir("New"));
    QTRY_VERIFY(!model.findIndex(pictures + "/New").isValid());
    QCOMPARE(childNames(model, model.findIndex(pictures)), (QStringList{"2024", "filesOnly"}));
    // Exactly one removal means that only the row of the folder went; its siblings were not taken
    // out and listed again.
    QCOMPARE(removed.size(), 1);
}

void CFolderTreeModelTest::folderRenamedOnDiskKeepsWhatIsBelow()
{
    CInotifyFileWatcher backEnd;
    CFileWatcher watcher(&backEnd, nullptr);
    CFolderTreeModel model(m_disk.sources(&watcher), nullptr);
    const QString pictures = m_disk.root + "/Pictures";
    const QModelIndex summer = model.createTree(pictures + "/2024/Summer");
    // Both listings have to be over, so that only the rename can change the tree from here on.
    QTRY_VERIFY(!model.isScanning(model.findIndex(pictures)) && !model.isScanning(summer));
    // A persistent index follows its node through moves and turns invalid when the node is
    // removed. The test uses this to tell a rename from a removal followed by a new listing.
    const QPersistentModelIndex kept(summer);

    QVERIFY(QDir(pictures).rename("2024", "Year 2024"));

    QTRY_VERIFY(model.findIndex(pictures + "/Year 2024/Summer").isValid());
    QVERIFY(!model.findIndex(pictures + "/2024").isValid());
    // The rename changes the order as well: "2024" stood before "filesOnly", and "Year 2024"
    // belongs after it.
    QCOMPARE(childNames(model, model.findIndex(pictures)), (QStringList{"filesOnly", "Year 2024"}));
    // Still valid and at the new path, so the node of Summer was kept and not built again.
    QCOMPARE(QModelIndex(kept), model.findIndex(pictures + "/Year 2024/Summer"));

    // Below the new name the folder is still followed.
    QVERIFY(QDir(pictures + "/Year 2024/Summer").mkdir("Beach"));
    // This works only if the change is matched to the folder's new path.
    QTRY_VERIFY(model.findIndex(pictures + "/Year 2024/Summer/Beach").isValid());
}

void CFolderTreeModelTest::lostChangesReloadTheFolder()
{
    CToldBackEnd backEnd;
    CFileWatcher watcher(&backEnd, nullptr);
    CFolderTreeModel model(m_disk.sources(&watcher), nullptr);
    const QString pictures = m_disk.root + "/Pictures";
    const QModelIndex index = model.createTree(pictures);
    model.expandIndex(index);
    QTRY_COMPARE(childNames(model, index), (QStringList{"2024", "filesOnly"}));
    QTRY_VERIFY(!model.isScanning(model.index(1, 0, index)));
    // Makes sure the watch exists before the test asks that it be given up.
    QVERIFY(backEnd.allDirs().contains(pictures + "/filesOnly"));

    // Changed while the kernel's queue overflowed: nothing was told but "read it again".
    QVERIFY(QDir(pictures + "/filesOnly").removeRecursively());
    QVERIFY(QDir(pictures).mkdir("Later"));
    // The test plays the back end here. The signal names only the folder, not what changed in it.
    emit backEnd.watchingDirModified(QFileInfo(pictures));

    // One reload has to do both: drop the folder that is gone and add the one that is new.
    QTRY_COMPARE(childNames(model, index), (QStringList{"2024", "Later"}));
    QVERIFY(backEnd.released.contains(pictures + "/filesOnly"));
    // The watch has to go with the row, while the one on Pictures itself stays.
    QVERIFY(!backEnd.allDirs().contains(pictures + "/filesOnly"));
    QVERIFY(backEnd.allDirs().contains(pictures));
}

// ~/Pictures/Trip is a link to a folder on another disk: the tree lists it
// among Pictures' folders, shows a path through it below the link, follows
// changes made in the target, and lets go of the target's watch with the link.
void CFolderTreeModelTest::folderBehindALinkShowsWhereTheLinkIs()
{
    CToldBackEnd backEnd;
    CFileWatcher watcher(&backEnd, nullptr);
    CFolderTreeModel model(m_disk.sources(&watcher), nullptr);
    // Canonical, because the watches are compared below with the real path of the link's target.
    const QString otherDisk = QFileInfo(QovTest::scratchFolder("otherDisk")).canonicalFilePath();
    QVERIFY(QDir(otherDisk).mkpath("Trip/Day 1"));
    const QString pictures = m_disk.root + "/Pictures";
    QVERIFY(QFile::link(otherDisk + "/Trip", pictures + "/Trip"));
    // A loop two levels down: Pictures/Trip/Day 1 would contain Pictures again.
    QVERIFY(QFile::link(pictures, otherDisk + "/Trip/Day 1/back to Pictures"));
    const QModelIndex index = model.createTree(pictures);
    model.expandIndex(index);
    QTRY_COMPARE(childNames(model, index), (QStringList{"2024", "filesOnly", "Trip"}));

    const QModelIndex day = model.createTree(pictures + "/Trip/Day 1");
    QVERIFY(day.isValid());
    // The chain starts with the volume, which mid(1) drops. The rest has to show the path through
    // the link, not the target's path on the other disk.
    QCOMPARE(pathChain(day).mid(1), (QStringList{pictures, pictures + "/Trip", pictures + "/Trip/Day 1"}));
    QTRY_VERIFY(!model.isScanning(day));
    // The link back to Pictures would make the tree endless.
    QVERIFY(!model.hasChildren(day));
    // The watch is on the real folder, although the tree shows the path of the link.
    QVERIFY(backEnd.allDirs().contains(otherDisk + "/Trip"));

    // The watcher tells of a change in the target by the target's own path.
    QVERIFY(QDir(otherDisk + "/Trip").mkdir("Day 2"));
    emit backEnd.fileDirAdded(QFileInfo(otherDisk + "/Trip/Day 2"));
    QTRY_VERIFY(model.findIndex(pictures + "/Trip/Day 2").isValid());
    QVERIFY(QFile::link(pictures, otherDisk + "/Trip/loop"));
    emit backEnd.fileDirAdded(QFileInfo(otherDisk + "/Trip/loop"));
    // The link named loop was reported in the same way as Day 2, but it leads back to Pictures,
    // which is above it in the tree, and so must not get a row.
    QCOMPARE(childNames(model, model.findIndex(pictures + "/Trip")), (QStringList{"Day 1", "Day 2"}));

    // Removes the link only; the target and its folders stay on disk.
    QVERIFY(QFile::remove(pictures + "/Trip"));
    emit backEnd.fileDirRemoved(QFileInfo(pictures + "/Trip"));
    QTRY_VERIFY(!model.findIndex(pictures + "/Trip").isValid());
    QVERIFY(!backEnd.allDirs().contains(otherDisk + "/Trip"));
    // Folders below the link were watched by their real paths too, so removing the link's row has
    // to release the whole branch.
    QVERIFY(!backEnd.allDirs().contains(otherDisk + "/Trip/Day 1"));
    QVERIFY(backEnd.allDirs().contains(pictures));
}

void CFolderTreeModelTest::systemFoldersAreNeitherListedNorWatched()
{
    // The kernel's and the session's folders hold no pictures: the tree
    // lists the root's other folders only, and watches none of them.
    CToldBackEnd backEnd;
    CFileWatcher watcher(&backEnd, nullptr);
    // The sources are spelled out because the fixture's version with "/" comes without a watcher.
    CFolderTreeModel model({{"/", m_disk.card}, nullptr, &watcher}, nullptr);
    const QModelIndex root = model.findIndex("/");
    QVERIFY(root.isValid());
    model.expandIndex(root);
    // Seeing /usr proves that the root's listing has arrived. Before that, the missing system
    // folders below would prove nothing.
    QTRY_VERIFY(!model.isScanning(root) && model.findIndex("/usr").isValid());
    for (const char* system : {"/proc", "/sys", "/dev", "/run"})
        QVERIFY2(!model.findIndex(QLatin1String(system)).isValid(), system);
    const QSet<QString> watched = backEnd.allDirs();
    // Shows that the set is filled, so that the loop below has something to check.
    QVERIFY(watched.contains("/"));
    for (const QString& path : watched)
        QVERIFY2(!path.startsWith("/proc") && !path.startsWith("/dev") && !path.startsWith("/sys"), qPrintable(path));
}

void CFolderTreeModelTest::volumesFollowTheMountTable()
{
    // The observer reads this file in place of the system's mount table, so the test can mount and
    // unmount without rights to do so.
    const QString table = QovTest::scratchFolder("mountTable") + "/mountinfo";
    const QByteArray rootLine = "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
    // The fifth field is the mount point, so this line puts a network share on the fixture's card
    // folder.
    const QByteArray shareLine = "22 1 0:5 / " + m_disk.card.toLocal8Bit() + " rw - nfs4 nas:/card rw\n";
    // Truncating makes each call replace the whole table: writing the root line alone later takes
    // the share out again.
    const auto write = [&](const QByteArray& text) {
        QFile file(table);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
    };
    QVERIFY(write(rootLine));
    CVolumeObserver observer(nullptr, table);
    // The model gets the volumes known so far as its start and the observer for what changes
    // afterwards.
    CFolderTreeModel model({observer.volumes(), &observer, nullptr}, nullptr);
    QCOMPARE(childNames(model, {}), QStringList{"File System"});

    QVERIFY(write(rootLine + shareLine));
    // The row count is compared right after this call, so the new volume has to be in the model
    // when recheck() returns.
    observer.recheck();
    QCOMPARE(model.rowCount(), 2);
    const QModelIndex share = model.index(1, 0);
    QCOMPARE(share.data(CFolderTreeModel::FolderPathRole).toString(), m_disk.card);
    QCOMPARE(share.data().toString(), QStringLiteral("CARD"));
    // Nothing expands the share here: a volume that arrives late has to be listed without being
    // asked.
    QTRY_COMPARE(childNames(model, share), QStringList{"DCIM"});

    QVERIFY(write(rootLine));
    observer.recheck();
    QCOMPARE(childNames(model, {}), QStringList{"File System"});
    // The folders below the share have to go along with its row.
    QVERIFY(!model.findIndex(m_disk.card + "/DCIM").isValid());
}

void CFolderTreeModelTest::batchesOfAnUnmountedVolumeAreDropped()
{
    // At up to 100 folders a batch, 250 give the scan several batches to queue.
    for (int i = 0; i < 250; ++i)
        QVERIFY(QDir(m_disk.card).mkpath(QStringLiteral("d%1").arg(i)));
    CFolderTreeModel model({{m_disk.card}, nullptr, nullptr}, nullptr); // its scan starts at once
    QCOMPARE(model.rowCount(), 1);

    // No events have been processed since the model was made, so any batch sent so far is still
    // waiting in the queue when its volume goes.
    model.onVolumeUnmounted(m_disk.card);
    // The scan has to end first. Events sent before that could miss a batch posted later, and the
    // test would pass without having delivered it.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents(); // the batches the scan queued

    QCOMPARE(model.rowCount(), 0);
    // A late batch may neither bring the volume back nor leave folders of it behind.
    QVERIFY(!model.findIndex(m_disk.card + "/d0").isValid());
}

QOV_TEST_MAIN(CFolderTreeModelTest)
#include "tst_folderTreeModel.moc"
