#include "CAFUtils.h"

#include <loggerSupport/qovLog.h>
#include <storageLocation/storageLocation.h>

#include <utilsDll/platform/boundedFile.h>

#include <Qov/CAFList.h>
#include <Qov/LuaSerializer.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVersionNumber>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>

namespace CafFiles {

namespace {

const char* const kResourceListName = "ResourceCAFList.db";
const char* const kDownloadedListName = "TmpCAFList.db";

QString modulesFolderFile(const QString& name)
{
    return QDir(QOV_ztnv7::CStorageLocation::getCafModulesPathCurrent()).filePath(name);
}

bool isFourNumberVersion(const QString& version)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"));
    return pattern.match(version).hasMatch();
}

// A name beside `path` that nothing holds yet, for a file kept aside.
QString freeAsideName(const QString& path)
{
    const QString base = path + QStringLiteral(".unreadable");
    QString candidate = base;
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = base + QLatin1Char('-') + QString::number(n);
    return candidate;
}

// Moves the unreadable list at `current` aside (never over another file) and
// installs the shipped one in its place; false, logged, when either fails.
bool replaceUnreadableList(const QString& current, const QString& reason)
{
    const QString aside = freeAsideName(current);
    const QByteArray from = QFile::encodeName(current);
    const QByteArray to = QFile::encodeName(aside);
    int moved = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (moved != 0 && errno == EINVAL) // a file system without the flag: the name was free a moment ago
        moved = std::rename(from.constData(), to.constData());
    if (moved != 0) {
        LOG_E("The calibration list " << current << " cannot be read (" << reason << ") nor be moved aside ("
                                      << QString::fromLocal8Bit(std::strerror(errno)) << "); calibration is off");
        return false;
    }
    if (!QFile::copy(builtInListPath(), current)) {
        LOG_E("The calibration list " << current << " cannot be read (" << reason << "); it is kept as " << aside
                                      << ", but the shipped list cannot be installed; calibration is off");
        return false;
    }
    QFile::setPermissions(current, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    LOG_W("The calibration list " << current << " cannot be read (" << reason << "); it is kept as " << aside
                                  << " and the shipped list is installed");
    return true;
}

} // namespace

bool isValidCafId(const QString& cid)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_]+$"));
    return pattern.match(cid).hasMatch();
}

QString moduleFilePath(const QString& cid)
{
    if (!isValidCafId(cid))
        return {};
    return modulesFolderFile(cid + QStringLiteral(".caf"));
}

QString builtInListPath()
{
    return QStringLiteral(":/calibration/db/") + QOV_ztnv7::CStorageLocation::getCafDbFileNameDefault();
}

QString downloadedListPath()
{
    return modulesFolderFile(QString::fromLatin1(kDownloadedListName));
}

QString listVersion(const QString& path)
{
    QString version;
    if (path.startsWith(QLatin1Char(':'))) {
        // The framework reads real files only: look at a copy of a resource.
        const QString copy = modulesFolderFile(QStringLiteral("VersionProbeCAFList.db"));
        removeFile(copy);
        if (QFile::copy(path, copy))
            version = listVersion(copy);
        removeFile(copy);
        return version;
    }
    Qov::CAFList list;
    if (list.LoadDB(QFile::encodeName(path).toStdString()))
        version = QString::fromStdString(list.GetVersion());
    return isFourNumberVersion(version) ? version : QString();
}

bool removeFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return true;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return QFile::remove(path);
}

bool replaceFile(const QString& source, const QString& target)
{
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(source).toStdString(), QFile::encodeName(target).toStdString(), error);
    if (error)
        LOG_W("Cannot move " << source << " to " << target << ": " << QString::fromStdString(error.message()));
    return !error;
}

bool copyCafListToUserStorage()
{
    const QString modules = QOV_ztnv7::CStorageLocation::getCafModulesPathCurrent();
    if (!QFileInfo(modules).isDir())
        return false;
    const QString current = QOV_ztnv7::CStorageLocation::getCafDbFilePathCurrent();
    if (!QFileInfo::exists(current) && !QFileInfo(current).isSymLink())
        return QFile::copy(builtInListPath(), current);
    // What is no calibration list (a pipe, a huge file, one cut short, one
    // without a version) is never read again: it is kept aside for a look,
    // and the shipped list takes its place, so calibration goes on.
    const QOV_ztnv7::BoundedFile::ERefusal why =
        QOV_ztnv7::BoundedFile::check(current, qint64(Qov::LuaSerializer::kMaxTextBytes));
    const QString currentVersion =
        why == QOV_ztnv7::BoundedFile::ERefusal::None ? listVersion(current) : QString();
    if (currentVersion.isEmpty()) {
        const QString reason = why != QOV_ztnv7::BoundedFile::ERefusal::None
                                   ? QOV_ztnv7::BoundedFile::reasonText(why, qint64(Qov::LuaSerializer::kMaxTextBytes))
                                   : QStringLiteral("it is no list of four-number version");
        return replaceUnreadableList(current, reason);
    }
    // A copy left by a start that was cut short is ours to remove: kept, it
    // would hold every later upgrade back.
    const QString resourceCopy = modulesFolderFile(QString::fromLatin1(kResourceListName));
    removeFile(resourceCopy);
    if (!QFile::copy(builtInListPath(), resourceCopy)) {
        LOG_W("Cannot copy the shipped calibration list to " << resourceCopy << "; " << currentVersion << " stays");
        return true;
    }
    const QString builtInVersion = listVersion(resourceCopy);
    ASSERT_X(!builtInVersion.isEmpty(), "The shipped calibration list has no four-number version");
    removeFile(resourceCopy);
    if (builtInVersion.isEmpty()
        || QVersionNumber::compare(QVersionNumber::fromString(builtInVersion),
                                   QVersionNumber::fromString(currentVersion))
               <= 0)
        return true;
    // Copied beside the list and moved over it in one step: the old list
    // stays until the new one is in place.
    const QString staged = current + QStringLiteral(".part");
    removeFile(staged);
    if (!QFile::copy(builtInListPath(), staged)) {
        LOG_W("Cannot copy the shipped calibration list " << builtInVersion << "; " << currentVersion << " stays");
        return true;
    }
    QFile::setPermissions(staged, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (replaceFile(staged, current))
        LOG_I("The calibration list " << currentVersion << " is replaced by the shipped " << builtInVersion);
    else
        removeFile(staged);
    return true;
}

} // namespace CafFiles

QString DownloadedModuleData::methodToString(DownloadingMethod method)
{
    switch (method) {
    case Unknown:
        return QStringLiteral("Unknown");
    case AutoDownload:
        return QStringLiteral("Auto download");
    case WithAmbiguity:
        return QStringLiteral("With ambiguity");
    case Upgrade:
        return QStringLiteral("Upgrade");
    }
    ASSERT_X_RETURN_VALUE(false, "Bug!!!", QString());
}

bool CafAmbiguityStructure::operator<(const CafAmbiguityStructure& other) const
{
    return lensName.compare(other.lensName, Qt::CaseInsensitive) < 0;
}
