#pragma once

// What a drag carries that the browser can take: folders, and files the
// folder scan would list as images. Symbolic links, other files and
// non-local URLs are left out.

#include <QStringList>

class QMimeData;

namespace FileBrowser {

struct SDroppedSources
{
    QStringList folders;
    QStringList images;

    bool isEmpty() const { return folders.isEmpty() && images.isEmpty(); }
};

SDroppedSources droppedSources(const QMimeData* mime);

} // namespace FileBrowser
