/*
 * Creates a folder and its missing parents one level at a time, each with mode 0700.
 */
#include "privateFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <sys/stat.h>

namespace QOV_ztnv7 {

namespace {

bool isFolder(const QByteArray& path)
{
    struct stat info;
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

bool makePrivateFolder(const QString& path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    const QByteArray target = QFile::encodeName(QDir::cleanPath(path));
    if (isFolder(target))
        return true;
    // Level by level from the top, as mkpath does, but never wider than 0700.
    for (qsizetype slash = target.indexOf('/', 1); ; slash = target.indexOf('/', slash + 1)) {
        const QByteArray level = slash < 0 ? target : target.left(slash);
        // EEXIST also covers a level that another process made in the meantime. It can mean a
        // plain file too, which is why the result is checked again at the end.
        if (::mkdir(level.constData(), S_IRWXU) != 0 && errno != EEXIST)
            return false;
        if (slash < 0)
            break;
    }
    return isFolder(target);
}

} // namespace QOV_ztnv7
