/*
 * These are string tests only and never touch the disk, so they rely on paths already in canonical
 * form.
 */
#include "watchedPaths.h"

#include <QStringList>

namespace FileWatcherPaths {

bool isSameOrBelow(const QString& path, const QString& folder)
{
    if (folder.isEmpty() || !path.startsWith(folder))
        return false;
    // The sizes are compared first, so at() is not asked for an index past the end of an equal
    // path.
    return path.size() == folder.size() || folder.endsWith('/') || path.at(folder.size()) == '/';
}

bool isNeverWatched(const QString& path)
{
    static const QStringList pseudo{"/proc", "/sys", "/dev", "/run"};
    for (const QString& folder : pseudo) {
        if (isSameOrBelow(path, folder))
            return true;
    }
    return false;
}

QString childPath(const QString& folder, const QString& name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

} // namespace FileWatcherPaths
