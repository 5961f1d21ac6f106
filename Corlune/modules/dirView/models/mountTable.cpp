/*
 * Turns the text of a mount table into volumes, and two such texts into the differences between
 * them. parseMountInfo() splits and decodes the lines, isBrowsableVolume() judges a mount by its
 * file system and its place, and browsableVolumes() gathers the accepted mount points.
 * diffVolumes() runs both texts through these steps. Callers supply the text; no file is opened
 * here.
 */
#include "mountTable.h"

#include <QSet>

namespace MountTable {

namespace {

// The kernel writes blank, tab, newline and backslash in paths as "\ooo".
QString decodeOctalEscapes(const QByteArray& field)
{
    QByteArray decoded;
    decoded.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const bool escape = field.at(i) == '\\' && i + 3 < field.size();
        if (escape) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            // Three octal digits reach 511, but a byte ends at 255. "\040" gives 32, a blank; a
            // sequence that fails the test stays as it is, starting with its backslash.
            if (ok && code >= 0 && code < 256) {
                decoded.append(static_cast<char>(code));
                i += 3;
                continue;
            }
        }
        decoded.append(field.at(i));
    }
    return QString::fromLocal8Bit(decoded);
}

bool isBelow(const QString& path, const QString& folder)
{
    // The added slash keeps "/media2" from counting as below "/media". The folder itself is not
    // below itself either.
    return path.startsWith(folder + '/');
}

} // namespace

QList<SMount> parseMountInfo(const QByteArray& text)
{
    // "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw"
    // The optional fields end at the lone "-"; file system and source follow it.
    QList<SMount> mounts;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        const qsizetype separator = fields.indexOf("-");
        // In the sample line the "-" has index 7, so the file system is field 8 and the source
        // field 9. Six fixed fields come first, hence the 6; a missing "-" gives -1 and fails the
        // same test, as does the empty piece after the last newline.
        if (fields.size() < 5 || separator < 6 || separator + 2 >= fields.size())
            continue;
        SMount mount{decodeOctalEscapes(fields.at(4)), decodeOctalEscapes(fields.at(separator + 1)),
                     decodeOctalEscapes(fields.at(separator + 2))};
        if (!mount.mountPoint.startsWith('/'))
            continue;
        if (mount.mountPoint.size() > 1 && mount.mountPoint.endsWith('/'))
            mount.mountPoint.chop(1);
        mounts << mount;
    }
    return mounts;
}

bool isNetworkFileSystem(const QString& fileSystem)
{
    static const QSet<QString> network{"nfs",   "nfs4",       "cifs",        "smb3",        "smbfs",
                                       "ncpfs", "afs",        "ceph",        "glusterfs",   "9p",
                                       "davfs", "fuse.sshfs", "fuse.rclone", "fuse.davfs2", "fuse.glusterfs"};
    return network.contains(fileSystem);
}

bool isBrowsableVolume(const SMount& mount)
{
    static const QSet<QString> pseudo{
        "proc",     "sysfs",      "devtmpfs", "devpts",          "tmpfs",       "ramfs",       "cgroup",
        "cgroup2",  "securityfs", "pstore",   "efivarfs",        "bpf",         "debugfs",     "tracefs",
        "configfs", "fusectl",    "mqueue",   "hugetlbfs",       "autofs",      "binfmt_misc", "rpc_pipefs",
        "nsfs",     "selinuxfs",  "squashfs", "fuse.gvfsd-fuse", "fuse.portal", "fuse.lxcfs",  "overlay"};
    if (mount.mountPoint == QLatin1String("/"))
        return true; // whatever carries it (an overlay in a container)
    // Comes before the tests of place, so a tmpfs mounted at "/mnt/scratch" is refused.
    if (pseudo.contains(mount.fileSystem))
        return false;
    for (const char* system : {"/proc", "/sys", "/dev", "/run/user", "/snap", "/boot"}) {
        const QString folder = QString::fromLatin1(system);
        if (mount.mountPoint == folder || isBelow(mount.mountPoint, folder))
            return false;
    }
    // Follows the system folders, so a network mount below "/boot" is refused while one at
    // "/srv/data" is accepted. A local disk at "/srv/data" falls through to false.
    if (isNetworkFileSystem(mount.fileSystem))
        return true;
    for (const char* media : {"/media", "/run/media", "/mnt"}) {
        if (isBelow(mount.mountPoint, QString::fromLatin1(media)))
            return true;
    }
    return false;
}

QStringList browsableVolumes(const QList<SMount>& mounts)
{
    QStringList volumes;
    for (const SMount& mount : mounts) {
        // Several mounts can be stacked on one mount point; the first accepted one sets its
        // position in the list.
        if (isBrowsableVolume(mount) && !volumes.contains(mount.mountPoint))
            volumes << mount.mountPoint;
    }
    return volumes;
}

SVolumeChanges diffVolumes(const QByteArray& before, const QByteArray& after)
{
    const QStringList oldVolumes = browsableVolumes(parseMountInfo(before));
    const QStringList newVolumes = browsableVolumes(parseMountInfo(after));
    SVolumeChanges changes;
    for (const QString& volume : newVolumes) {
        if (!oldVolumes.contains(volume))
            changes.added << volume;
    }
    for (const QString& volume : oldVolumes) {
        if (!newVolumes.contains(volume))
            changes.removed << volume;
    }
    return changes;
}

} // namespace MountTable
