#pragma once

// Sorting the paths given at launch or forwarded by a later launch into what
// the program can open: folders, loadable images and preset files. The rest
// is kept apart, so that a batch can name each with its reason.

#include <QStringList>

struct CLaunchPaths
{
    QStringList folders; // canonical paths
    QStringList images;  // loadable images; without images and folders: the preset files
    QStringList refused; // the other paths, as given (missing ones, names that are no UTF-8 text)
    bool hasImages = false;
    // Something in the list can be opened.
    bool accepted() const { return !folders.isEmpty() || !images.isEmpty(); }
};

CLaunchPaths classifyLaunchPaths(const QStringList& paths);

// The message a later launch hands to the running instance: its paths joined
// by the separator, each relative one first made absolute in `folder` (the
// launch's own working folder), as the running instance resolves a name in
// the folder it runs in. Empty paths stay empty.
QString forwardedMessage(const QStringList& paths, const QString& folder);

// Splits the message of a later launch (its paths joined by the separator)
// back into paths. A path may itself contain the separator: where several
// neighbouring parts joined again name an existing file or folder, the
// longest such join is one path. Empty parts are kept.
QStringList splitForwardedMessage(const QString& message);
