#pragma once

// Path tests of the file watcher. Paths are absolute, '/'-separated and
// without a trailing separator (the root "/" aside), as canonicalFilePath
// gives them; they compare case-sensitively.

#include <QString>

namespace FileWatcherPaths {

// True when `path` is `folder` or lies anywhere below it. The test stops at
// a separator: "/data/Pho" is not a folder of "/data/Photos".
bool isSameOrBelow(const QString& path, const QString& folder);

// Pseudo file systems (/proc, /sys, /dev, /run) change all the time and hold
// no pictures: they are never watched.
bool isNeverWatched(const QString& path);

// `folder` and `name` joined with one separator ("/" + name for the root).
QString childPath(const QString& folder, const QString& name);

} // namespace FileWatcherPaths
