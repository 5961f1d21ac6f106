#pragma once

// The mount table of Linux (/proc/self/mountinfo) read as the folder tree's
// volumes: which mount points a user browses, and what changed between two
// readings of the table.

#include <QList>
#include <QString>
#include <QStringList>

namespace MountTable {

struct SMount
{
    QString mountPoint; // absolute, without a trailing separator ("/" for the root)
    QString fileSystem; // "ext4", "vfat", "nfs4", "fuse.sshfs" ...
    QString source;     // "/dev/sdb1", "server:/export" ...
};

// The mounts listed by a mountinfo text, in its order. Malformed lines are
// skipped; octal escapes of the kernel ("\040" for a blank) are decoded.
QList<SMount> parseMountInfo(const QByteArray& text);

// A file system reached over the network (its folders are not watched).
bool isNetworkFileSystem(const QString& fileSystem);

// Whether a mount is a volume of the tree: the root, removable media under
// /media, /run/media and /mnt, and network mounts anywhere outside the
// system's own folders. Pseudo file systems (proc, tmpfs, cgroup ...) never are.
bool isBrowsableVolume(const SMount& mount);

// The mount points of the browsable volumes, each once, in table order.
QStringList browsableVolumes(const QList<SMount>& mounts);

struct SVolumeChanges
{
    QStringList added;   // in the order of the new reading
    QStringList removed; // in the order of the old reading
};

// What changed between two readings of the mount table.
SVolumeChanges diffVolumes(const QByteArray& before, const QByteArray& after);

} // namespace MountTable
