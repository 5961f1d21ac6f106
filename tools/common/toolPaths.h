#pragma once

// Where the look-at tools find the engine data (lsn.gpa, FilmLooks.lua, Resources/): beside their
// own program, else in the bin/ folder two levels up (the build tree puts the tools in tools/bin and
// the data in bin/). Paths follow the program, so a copied or moved build finds its data.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>

namespace QovTools {

// The data folder, or empty (with the folders tried in `tried`) when none holds the data.
inline QString engineDataFolder(QString* tried = nullptr)
{
    const QDir program(QCoreApplication::applicationDirPath());
    const QStringList candidates{program.path(), QDir::cleanPath(program.filePath(QStringLiteral("../../bin")))};
    for (const QString& folder : candidates) {
        const QDir dir(folder);
        if (QFileInfo::exists(dir.filePath(QStringLiteral("lsn.gpa")))
            && QFileInfo::exists(dir.filePath(QStringLiteral("FilmLooks.lua"))))
            return folder;
    }
    if (tried)
        *tried = candidates.join(QStringLiteral(", "));
    return {};
}

} // namespace QovTools
