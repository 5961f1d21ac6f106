// The folder tree's volumes from the Linux mount table: which mounts are
// volumes, what changed between two readings, and the observer that
// reports those changes.

#include <dirView/models/VolumeObserver.h>
#include <dirView/models/mountTable.h>
#include <qovTestSupport.h>

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {

// One mountinfo line: mount point and source as the kernel writes them (escaped).
QByteArray line(int id, const QByteArray& mountPoint, const QByteArray& fileSystem, const QByteArray& source)
{
    // Only the id, mount point, file system and source differ between the lines a test builds.
    // Parent id, device number 8:1, options and the one optional field are the same on every line,
    // so no result can depend on them.
    return QByteArray::number(id) + " 1 8:1 / " + mountPoint + " rw,relatime shared:1 - " + fileSystem + ' ' + source
           + " rw\n";
}

// The first reading of every comparison. Two of its mounts count as volumes, "/" and the disk
// under /media/bob, while /home does not although it is ext4 on a real partition. In C++ source
// "\\040" is a backslash and three digits, as the kernel writes a blank.
const QByteArray kDesktop = line(21, "/", "ext4", "/dev/nvme0n1p2") + line(22, "/proc", "proc", "proc")
                            + line(23, "/sys", "sysfs", "sysfs") + line(24, "/dev", "devtmpfs", "udev")
                            + line(25, "/run", "tmpfs", "tmpfs") + line(26, "/home", "ext4", "/dev/nvme0n1p3")
                            + line(27, "/sys/fs/cgroup", "cgroup2", "cgroup2")
                            + line(28, "/media/bob/OLD\\040DISK", "ext4", "/dev/sda1");

} // namespace

class CMountTableTest final : public QObject
{
    Q_OBJECT

private slots:
    void volumesChangeBetweenTwoReadings_data();
    void volumesChangeBetweenTwoReadings();
    void escapedCharactersAreDecoded();
    void malformedLinesAreSkipped();
    void observerReportsWhatChangedOnRecheck();
};

// Each row holds the second reading and what it should add to or remove from kDesktop. Expected
// paths are written decoded, tables escaped.
void CMountTableTest::volumesChangeBetweenTwoReadings_data()
{
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("removed");

    QTest::newRow("nothing changed") << kDesktop << QStringList{} << QStringList{};
    QTest::newRow("card plugged in") << kDesktop + line(40, "/media/bob/EOS_DIGITAL", "vfat", "/dev/sdc1")
                                     << QStringList{"/media/bob/EOS_DIGITAL"} << QStringList{};
    QTest::newRow("card under /run/media") << kDesktop + line(40, "/run/media/bob/CARD", "exfat", "/dev/sdc1")
                                           << QStringList{"/run/media/bob/CARD"} << QStringList{};
    // replace() edits in place, so it works on a copy of the constant. The text to cut must equal
    // what line() gave for id 28 byte for byte, line end included, or nothing is cut and the row
    // fails.
    QTest::newRow("disk with a blank in its label removed")
        << QByteArray(kDesktop).replace(line(28, "/media/bob/OLD\\040DISK", "ext4", "/dev/sda1"), "") << QStringList{}
        << QStringList{"/media/bob/OLD DISK"};
    // /srv/photos is outside the media folders, so the file system type has to make it a volume;
    // compare the ext4 disk on /data below, which is ignored.
    QTest::newRow("network share anywhere")
        << kDesktop + line(41, "/srv/photos", "nfs4", "nas:/photos") << QStringList{"/srv/photos"} << QStringList{};
    QTest::newRow("sshfs under /mnt") << kDesktop + line(41, "/mnt/nas", "fuse.sshfs", "bob@nas:/")
                                      << QStringList{"/mnt/nas"} << QStringList{};
    // Two of these mounts, ram and auto, lie below /media/bob, so the location alone must not make
    // a volume. The squashfs one has a device as its source, so that alone is not enough either.
    QTest::newRow("pseudo file systems ignored")
        << kDesktop + line(42, "/media/bob/ram", "tmpfs", "tmpfs") + line(43, "/run/user/1000", "tmpfs", "tmpfs")
               + line(44, "/proc/sys/fs/binfmt_misc", "binfmt_misc", "binfmt_misc")
               + line(45, "/snap/core/1", "squashfs", "/dev/loop0") + line(46, "/media/bob/auto", "autofs", "systemd-1")
        << QStringList{} << QStringList{};
    QTest::newRow("fixed disk outside the media folders ignored")
        << kDesktop + line(47, "/data", "ext4", "/dev/sdb1") << QStringList{} << QStringList{};
    // The two lines differ in id but share the mount point, and the path is expected once in the
    // list.
    QTest::newRow("same card mounted twice counts once") << kDesktop + line(40, "/media/bob/CARD", "vfat", "/dev/sdc1")
                                                                + line(48, "/media/bob/CARD", "vfat", "/dev/sdc1")
                                                         << QStringList{"/media/bob/CARD"} << QStringList{};
    // Only the mount point changes here; id 28 and source /dev/sda1 stay. A comparison by source
    // or id would find no difference, one by mount point finds a removal and an addition.
    QTest::newRow("one card swapped for another")
        << QByteArray(kDesktop).replace("/media/bob/OLD\\040DISK", "/media/bob/NEW") << QStringList{"/media/bob/NEW"}
        << QStringList{"/media/bob/OLD DISK"};
}

void CMountTableTest::volumesChangeBetweenTwoReadings()
{
    QFETCH(QByteArray, after);
    QFETCH(QStringList, added);
    QFETCH(QStringList, removed);

    // Both arguments are raw table text, so parsing, choosing the volumes and comparing them are
    // tested together.
    const MountTable::SVolumeChanges changes = MountTable::diffVolumes(kDesktop, after);

    QCOMPARE(changes.added, added);
    QCOMPARE(changes.removed, removed);
}

void CMountTableTest::escapedCharactersAreDecoded()
{
    // The escapes are octal: 040 is 32, a blank; 011 is 9, a tab; 134 is 92, a backslash. The
    // letters right after 011 and 134 check that decoding stops after three digits, and the source
    // is decoded as well as the mount point.
    const QList<MountTable::SMount> mounts =
        MountTable::parseMountInfo(line(30, "/media/bob/My\\040Card\\011x\\134y", "vfat", "/dev/sd\\040c1"));

    // A failed QCOMPARE leaves the function, so at(0) below is not reached with an empty list.
    QCOMPARE(mounts.size(), 1);
    QCOMPARE(mounts.at(0).mountPoint, QStringLiteral("/media/bob/My Card\tx\\y"));
    QCOMPARE(mounts.at(0).fileSystem, QStringLiteral("vfat"));
    QCOMPARE(mounts.at(0).source, QStringLiteral("/dev/sd c1"));
}

void CMountTableTest::malformedLinesAreSkipped()
{
    // Optional fields before the "-" vary in number; a line without the "-" or too short is no mount.
    const QByteArray text = "25 1 8:1 / /media/a rw shared:1 master:2 - vfat /dev/sdb1 rw\n"
                            "26 1 8:1 / /media/b rw vfat /dev/sdb2 rw\n"
                            "garbage\n\n"
                            "27 1 8:1 / relative rw - ext4 /dev/sdb3 rw\n"
                            "28 1 8:1 / /media/c rw -\n";

    const QList<MountTable::SMount> mounts = MountTable::parseMountInfo(text);

    QCOMPARE(mounts.size(), 1);
    QCOMPARE(mounts.at(0).mountPoint, QStringLiteral("/media/a"));
    QCOMPARE(mounts.at(0).fileSystem, QStringLiteral("vfat"));
}

void CMountTableTest::observerReportsWhatChangedOnRecheck()
{
    // An ordinary file takes the place of the kernel's table, so the test decides what each
    // reading finds.
    const QString table = QovTest::scratchFolder("mountTable") + "/mountinfo";
    const auto write = [&](const QByteArray& text) {
        // The file is closed when this local object goes, so the text is on disk before the
        // observer reads it. Empty text writes 0 bytes, which equals its size and counts as
        // success.
        QFile file(table);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
    };
    // The table must exist before the observer does, as its volumes are compared before the first
    // recheck().
    QVERIFY(write(kDesktop));
    CVolumeObserver observer(nullptr, table);
    QSignalSpy connected(&observer, &CVolumeObserver::volumeConnected);
    QSignalSpy disconnected(&observer, &CVolumeObserver::volumeDisconnected);
    QCOMPARE(observer.volumes(), (QStringList{"/", "/media/bob/OLD DISK"}));

    QVERIFY(write(QByteArray(kDesktop).replace("/media/bob/OLD\\040DISK", "/media/bob/CARD")));
    // The signals are counted right after this call, with no event loop between, so recheck() has
    // to emit them before it returns.
    observer.recheck();

    QCOMPARE(disconnected.size(), 1);
    QCOMPARE(disconnected.at(0).at(0).toString(), QStringLiteral("/media/bob/OLD DISK"));
    QCOMPARE(connected.size(), 1);
    QCOMPARE(connected.at(0).at(0).toString(), QStringLiteral("/media/bob/CARD"));
    QCOMPARE(observer.volumes(), (QStringList{"/", "/media/bob/CARD"}));

    observer.recheck(); // nothing new
    QVERIFY(write(QByteArray()));
    observer.recheck(); // a reading without mounts is a failed one, not every volume gone
    // The 2 are the removal and the connection from the swap above; neither of the last two
    // rechecks may add to them.
    QCOMPARE(connected.size() + disconnected.size(), 2);
    QCOMPARE(observer.volumes(), (QStringList{"/", "/media/bob/CARD"}));
}

QOV_TEST_GUILESS_MAIN(CMountTableTest)
#include "tst_mountTable.moc"
