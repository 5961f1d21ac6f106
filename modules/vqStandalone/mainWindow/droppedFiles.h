#pragma once

// What was dropped on the preview, sorted by what the window can do with
// it: folders, images the engine can open, preset files. Paths that do not
// exist or that none of these take are counted as refused.

#include <QStringList>

class QMimeData;

struct SDroppedFiles
{
    QStringList folders;
    QStringList images;
    QStringList presets;
    QStringList refused;

    // Nothing of the drop can be used.
    bool isEmpty() const { return folders.isEmpty() && images.isEmpty() && presets.isEmpty(); }

    // The local files of a drag; empty when it carries no local file.
    static QStringList localPaths(const QMimeData* mime);
    // Images are recognised by the engine (extension and header), so it
    // must be running.
    static SDroppedFiles sort(const QStringList& paths);
};
