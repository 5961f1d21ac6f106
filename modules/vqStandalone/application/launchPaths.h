#pragma once

// Sorting the paths given at launch or forwarded by a later launch into what
// the program can open: folders, loadable images and preset files. Only paths
// that exist are kept.

#include <QStringList>

struct CLaunchPaths
{
    QStringList folders; // canonical paths
    QStringList images;  // loadable images; without images and folders: the preset files
    bool hasImages = false;
    // Something in the list can be opened.
    bool accepted() const { return !folders.isEmpty() || !images.isEmpty(); }
};

CLaunchPaths classifyLaunchPaths(const QStringList& paths);

// Splits the message of a later launch (its paths joined by the separator)
// back into paths. A path may itself contain the separator: where several
// neighbouring parts joined again name an existing file or folder, the
// longest such join is one path. Empty parts are kept.
QStringList splitForwardedMessage(const QString& message);
