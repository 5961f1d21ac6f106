/*
 * Finds out which of the program's configuration and data folders cannot hold files, creating
 * missing ones on the way.
 */
#include "writableFolders.h"

#include "privateFolder.h"
#include "storageLocation.h"

#include <utilsDll/qovConstants.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <stdexcept>

namespace QOV_ztnv7 {

namespace {

bool canKeepFilesIn(const QString& folder)
{
    if (!makePrivateFolder(folder))
        return false;
    // Creating a real file also reveals what permission bits do not show, such as a read-only file
    // system. QTemporaryFile removes the probe when it goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".writeProbe-XXXXXX")));
    return probe.open();
}

} // namespace

QStringList unwritableProgramFolders()
{
    QStringList folders;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // An empty location is left out, as the joined path would otherwise start at the root folder.
    if (!config.isEmpty())
        folders << QDir::cleanPath(config + QLatin1Char('/') + kOrganizationName);
    // The getter throws while no data directory is set; the list then holds just the configuration
    // folder, if there is one.
    try {
        folders << QDir::cleanPath(CStorageLocation::getCurrentDataDirectory());
    } catch (const std::runtime_error&) {
    }
    QStringList unwritable;
    for (const QString& folder : folders) {
        if (!unwritable.contains(folder) && !canKeepFilesIn(folder))
            unwritable << folder;
    }
    return unwritable;
}

} // namespace QOV_ztnv7
