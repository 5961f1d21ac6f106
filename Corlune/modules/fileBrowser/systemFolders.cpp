/*
 * Cleans the path as text, without resolving links, and compares it with fixed folders.
 */
#include "systemFolders.h"

#include <QDir>

namespace {

bool isAtOrBelow(const QString& path, QLatin1String folder)
{
    // The slash keeps /running from counting as below /run.
    return path == folder || (path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/'));
}

} // namespace

bool FileBrowser::isSystemFolder(const QString& path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    // Tested first, because /run below would match it too.
    if (isAtOrBelow(clean, QLatin1String("/run/media")))
        return false;
    for (const QLatin1String folder :
         {QLatin1String("/proc"), QLatin1String("/sys"), QLatin1String("/dev"), QLatin1String("/run")})
        if (isAtOrBelow(clean, folder))
            return true;
    return false;
}
