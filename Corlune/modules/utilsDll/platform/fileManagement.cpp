/*
 * Answers file questions and carries out file work for the programs: trash, rename, recursive copy
 * and delete, name checks, stepping to a neighbouring file, and facts about the storage below a
 * path. Failures come back as false, an error code, or an empty or zero value, and several are
 * logged. copyRecursively guards against a folder copied into itself before it hands over to
 * copyTree, which calls itself for the entries that are not links. The UtilsDll part finds running
 * programs through /proc and gives the build's version only to those in this program's own folder.
 */
#include "fileManagement.h"
#include "interfaceHooks.h"

#include <loggerSupport/qovLog.h>
#include <storageLocation/privateFolder.h>
#include <utilsDll/buildInfo.h>
#include <utilsDll/settings/settings.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStorageInfo>

#include <unistd.h>

#include <climits>

namespace QOV_ztnv7 {

// The bare key holds the profile for every display; a slash and the screen name after it give the
// profile of one screen.
const QString kDisplayIccProfileKey = QStringLiteral("displayIccProfile");

namespace {

constexpr int kMaxNameBytes = 255;  // NAME_MAX
constexpr int kMaxPathBytes = 4096; // PATH_MAX, terminating zero included

const char* const kReservedNames =
    "CON|PRN|AUX|NUL|COM1|COM2|COM3|COM4|COM5|COM6|COM7|COM8|COM9|LPT1|LPT2|LPT3|LPT4|LPT5|LPT6|"
    "LPT7|LPT8|LPT9";

// Matches a whole text in any letter case: "con" matches, "con.txt" does not. The expression is
// built on the first call and then reused.
const QRegularExpression& reservedNameExpression()
{
    static const QRegularExpression expression(QRegularExpression::anchoredPattern(QString::fromLatin1(kReservedNames)),
                                               QRegularExpression::CaseInsensitiveOption);
    return expression;
}

// Tests the last part of a path, as in "photos/nul"; a device name in a middle part does not
// match.
const QRegularExpression& reservedPathExpression()
{
    static const QRegularExpression expression(QRegularExpression::anchoredPattern(QStringLiteral(".*[/\\\\](")
                                                                                   + QString::fromLatin1(kReservedNames)
                                                                                   + QLatin1Char(')')),
                                               QRegularExpression::CaseInsensitiveOption);
    return expression;
}

// The raw target of a symbolic link, relative targets kept relative.
QByteArray symLinkText(const QString& path)
{
    QByteArray buffer(PATH_MAX, '\0');
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer.data(), buffer.size());
    // readlink adds no terminating zero and cuts a long target silently. A result that fills the
    // buffer may be cut, so it counts as a failure.
    if (length <= 0 || length >= buffer.size())
        return QByteArray();
    buffer.truncate(length);
    return buffer;
}

bool copySymLink(const QString& source, const QString& target)
{
    const QByteArray linkTarget = symLinkText(source);
    if (linkTarget.isEmpty())
        return false;
    return ::symlink(linkTarget.constData(), QFile::encodeName(target).constData()) == 0;
}

bool isInside(const QString& path, const QString& folder)
{
    // The added slash keeps "/a/photos2" from counting as inside "/a/photos".
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// Copies a file, or a folder entry by entry. A target folder that exists is merged into, but
// QFile::copy refuses to replace a file, so a clash ends the copy. It stops at the first failure
// and leaves what was copied so far.
bool copyTree(const QString& source, const QString& target)
{
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.isDir())
        return QFile::copy(source, target);
    if (!QDir(target).exists() && !QDir().mkpath(target))
        return false;
    const QStringList entries = QDir(source).entryList(
        QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString& name : entries) {
        const QString from = QDir::cleanPath(source + QLatin1Char('/') + name);
        const QString to = QDir::cleanPath(target + QLatin1Char('/') + name);
        // Links are recreated, not followed, so one that points back up the tree cannot make the
        // copy run for ever.
        const bool ok = QFileInfo(from).isSymLink() ? copySymLink(from, to) : copyTree(from, to);
        if (!ok) {
            LOG_W("Cannot copy " << from << " to " << to);
            return false;
        }
    }
    return true;
}

// Mount types whose files live on another machine.
bool isNetworkFileSystem(const QByteArray& type)
{
    static const QList<QByteArray> kNetworkTypes = {"nfs",        "nfs4",  "cifs",        "smb3",       "smbfs",
                                                    "afs",        "9p",    "ceph",        "glusterfs",  "sshfs",
                                                    "fuse.sshfs", "davfs", "fuse.davfs2", "fuse.rclone"};
    return kNetworkTypes.contains(type);
}

// The sysfs folder of the block device behind a "/dev/..." name.
QString sysBlockFolder(const QByteArray& device)
{
    if (!device.startsWith("/dev/"))
        return QString();
    // Resolving the name first turns an alias such as a /dev/mapper link into the kernel's own
    // device name, which sysfs uses.
    const QString name = QFileInfo(QFile::decodeName(device)).canonicalFilePath().section(QLatin1Char('/'), -1);
    if (name.isEmpty())
        return QString();
    return QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
}

// Lists the folder anew on each call and looks for the file by name. With a.jpg, b.jpg and c.jpg,
// step 1 from b.jpg gives c.jpg, and from c.jpg an empty text, as the ends do not wrap. A hidden
// file is not in the list and so has no neighbour.
QString neighbourFilePath(const QString& filePath, int step)
{
    if (filePath.isEmpty())
        return QString();
    const QFileInfo info(filePath);
    const QDir folder = info.dir();
    // Files only: stepping to "the next file" never lands on a folder.
    const QStringList entries = folder.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    const qsizetype index = entries.indexOf(info.fileName());
    if (index < 0)
        return QString();
    const qsizetype neighbour = index + step;
    if (neighbour < 0 || neighbour >= entries.size())
        return QString();
    return folder.canonicalPath() + QLatin1Char('/') + entries.at(neighbour);
}

} // namespace

FileManagement::ErrorCodes moveFileToTrash(const QString& path)
{
    if (!QFileInfo::exists(path))
        return FileManagement::MoveToTrashFailed;
    // Qt makes the home trash with a plain mkdir: when the data folder does not exist yet (a new
    // account), it falls back to "files/" and "info/" below the current directory.
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataFolder.isEmpty() || !makePrivateFolder(QDir(dataFolder).absolutePath()))
        return FileManagement::TrashNotFound;
    if (!QFile::moveToTrash(path)) {
        LOG_W("Cannot move to the trash: " << path);
        return FileManagement::MoveToTrashFailed;
    }
    return FileManagement::NoError;
}

qint64 availableDiskSpace(const QString& path)
{
    const QStorageInfo storage(path);
    if (!storage.isValid() || !storage.isReady())
        return 0;
    return qMax<qint64>(0, storage.bytesAvailable());
}

// A name whose bytes do not decode shows U+FFFD, and encoding it again names a file that is not
// there. A file that really has this character in its name exists and gives false.
bool hasUndecodableName(const QString& path)
{
    return path.contains(QChar::ReplacementCharacter) && !QFileInfo(path).exists() && !QFileInfo(path).isSymLink();
}

bool renameFile(const QString& oldPath, const QString& newPath)
{
    const QString from = QDir::cleanPath(oldPath);
    const QString to = QDir::cleanPath(newPath);
    // exists follows links and is false for a broken one, so the link test keeps such a name from
    // being taken as free.
    if (QFileInfo(to).exists() || QFileInfo(to).isSymLink())
        return false;
    return QFile::rename(from, to);
}

QString getFolderLocalizedDisplayName(const QString&)
{
    return QString();
}

bool isRemoteFileSystem(const QString& path)
{
    const QStorageInfo storage(path);
    if (!storage.isValid())
        return true;
    return isNetworkFileSystem(storage.fileSystemType());
}

bool isRemovableDrive(const QString& path)
{
    const QStorageInfo storage(path);
    if (!storage.isValid())
        return false;
    const QString folder = sysBlockFolder(storage.device());
    if (folder.isEmpty())
        return false;
    // A partition's flag sits on its disk, one folder up.
    for (const QString& candidate : {folder, QFileInfo(folder).path()}) {
        // For a folder such as .../block/sda/sda1 the partition has no such file, so the one of
        // sda decides. The first flag that opens gives the answer.
        QFile flag(candidate + QStringLiteral("/removable"));
        if (flag.open(QIODevice::ReadOnly))
            return flag.readAll().trimmed() == "1";
    }
    return false;
}

std::string GetIccProfileFilePathFromSystem()
{
    // Without the widget library there is no window and so no screen to
    // match: only the profile for every display applies.
    const auto screenName = interfaceHooks().mainWindowScreenName;
    const QString screen = screenName ? screenName() : QString();

    CSettings settings;
    QString profile;
    if (!screen.isEmpty())
        profile = settings.value(kDisplayIccProfileKey + QLatin1Char('/') + screen).toString();
    if (profile.isEmpty())
        profile = settings.value(kDisplayIccProfileKey).toString();
    if (profile.isEmpty())
        return std::string();
    if (!QFileInfo(profile).isFile()) {
        LOG_W("Display colour profile not found: " << profile);
        return std::string();
    }
    return profile.toStdString();
}

// Stops at the first entry that cannot be removed; what was removed before stays removed. A
// missing folder gives false, an empty one true.
bool removeDirectoryContent(const QDir& folder)
{
    if (!folder.exists())
        return false;
    const QFileInfoList entries = folder.entryInfoList(
        QDir::Files | QDir::AllDirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::DirsFirst | QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        bool ok = false;
        // The link test comes first because isDir follows links, and a link to a folder would have
        // the files of its target removed.
        if (entry.isSymLink())
            ok = QFile::remove(path); // the link itself, not what it points to
        else if (entry.isDir())
            ok = removeDirectoryContent(QDir(path));
        else
            ok = QFile::remove(path);
        if (!ok) {
            LOG_W("Cannot remove " << path);
            return false;
        }
    }
    return true;
}

// Compares text only, with letter case: links are not resolved and relative paths are not made
// absolute. FullPath takes "/a/./b" and "/a/b" as equal; CompleteBaseName drops the last suffix,
// so "x.tar.gz" gives "x.tar".
bool isEqualFileOrDirNames(const QFileInfo& first, const QFileInfo& second, FileManagement::CompareCondition condition)
{
    QString a, b;
    switch (condition) {
    case FileManagement::FullPath:
        a = QDir::cleanPath(first.filePath());
        b = QDir::cleanPath(second.filePath());
        break;
    case FileManagement::FileName:
        a = first.fileName();
        b = second.fileName();
        break;
    case FileManagement::CompleteBaseName:
        a = first.completeBaseName();
        b = second.completeBaseName();
        break;
    }
    return a == b;
}

bool isEqualFileOrDirNames(const QString& first, const QString& second, FileManagement::CompareCondition condition)
{
    return isEqualFileOrDirNames(QFileInfo(first), QFileInfo(second), condition);
}

bool validateFileName(const QString& text, bool isPath)
{
    const QString cleaned = QDir::cleanPath(text);
    // The limit counts the terminating zero, so at most 4095 bytes pass. Sizes are taken in UTF-8:
    // 128 letters of two bytes make 256 and are too long for one name.
    if (cleaned.isEmpty() || cleaned.toUtf8().size() >= kMaxPathBytes)
        return false;
    const QStringList parts = cleaned.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part.toUtf8().size() > kMaxNameBytes)
            return false;
    }
    const QString refused = isPath ? QStringLiteral("<>\"|?*") : QStringLiteral("<>\"|?*:/\\");
    for (const QChar c : cleaned) {
        if (refused.contains(c))
            return false;
    }
    // cleanPath has already folded "a/../b" into "b", so what is left is a leading "..", or two
    // dots within a name such as "a..b", which is refused too.
    if (cleaned.contains(QLatin1String("..")))
        return false;
    if (reservedNameExpression().match(cleaned).hasMatch())
        return false;
    if (isPath && reservedPathExpression().match(cleaned).hasMatch())
        return false;
    return true;
}

bool copyRecursively(const QString& source, const QString& target)
{
    const QFileInfo sourceInfo(source);
    if (sourceInfo.isDir()) {
        // Copying a folder into itself would never end.
        const QString from = sourceInfo.canonicalFilePath();
        const QString to = QDir::cleanPath(QFileInfo(target).absoluteFilePath());
        // canonicalFilePath is empty for a path that does not exist, so a target still to be made
        // is compared by its absolute path. Copying /a to /a/b is refused, /a to /ab is not.
        const QString toResolved = QFileInfo(to).exists() ? QFileInfo(to).canonicalFilePath() : to;
        if (isInside(toResolved, from)) {
            LOG_W("Cannot copy " << source << " into itself: " << target);
            return false;
        }
    }
    return copyTree(QDir::cleanPath(source), QDir::cleanPath(target));
}

QString getNextFilePath(const QString& filePath)
{
    return neighbourFilePath(filePath, 1);
}

QString getPreviouseFilePath(const QString& filePath)
{
    return neighbourFilePath(filePath, -1);
}

QString normalizedFilePath(const QString& path)
{
    return QDir::cleanPath(path);
}

} // namespace QOV_ztnv7

namespace UtilsDll {

namespace {

// The exe link of a process leads to its program file. The result is empty when the link cannot be
// read, as for another user's process.
QString programFileOf(const QString& pid)
{
    return QFileInfo(QStringLiteral("/proc/") + pid + QStringLiteral("/exe")).symLinkTarget();
}

// Program file of the first running process with that file name.
QString processFilePathByName(const QString& processName)
{
    const QStringList pids =
        QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs, QDir::NoSort);
    for (const QString& pid : pids) {
        const QString file = programFileOf(pid);
        if (!file.isEmpty() && QFileInfo(file).fileName() == processName)
            return file;
    }
    return QString();
}

BinaryVersion buildVersion()
{
    const QStringList numbers = QString::fromLatin1(QOV_ztnv7::BuildInfo::kProductVersion).split(QLatin1Char('.'));
    int values[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < numbers.size(); ++i)
        values[i] = numbers.at(i).toInt();
    return BinaryVersion(values[0], values[1], values[2], values[3]);
}

} // namespace

BinaryVersion::BinaryVersion(int major, int minor, int patch, int build)
    : m_major(major)
    , m_minor(minor)
    , m_patch(patch)
    , m_build(build)
{
}

QString BinaryVersion::toString()
{
    // The text is built once and kept; four zeros stand for no version and give an empty text.
    if (!m_text.isEmpty())
        return m_text;
    if (m_major == 0 && m_minor == 0 && m_patch == 0 && m_build == 0)
        return QString();
    m_text = QStringLiteral("%1.%2.%3.%4").arg(m_major).arg(m_minor).arg(m_patch).arg(m_build);
    return m_text;
}

QString currentProcessName()
{
    const QString file = programFileOf(QStringLiteral("self"));
    return QFileInfo(file).fileName();
}

// The version is not read from the program file. A running program in the folder of this one gets
// this build's version, and any other gets a default BinaryVersion.
BinaryVersion binaryFileVersionByProcessName(const QString& processName)
{
    if (processName.isEmpty())
        return BinaryVersion();
    const QString file = processFilePathByName(processName);
    if (file.isEmpty())
        return BinaryVersion();
    // Our programs are built together and sit beside one another.
    const QString ownFolder = QFileInfo(programFileOf(QStringLiteral("self"))).path();
    if (QFileInfo(file).path() == ownFolder)
        return buildVersion();
    return BinaryVersion();
}

} // namespace UtilsDll
