/*
 * Sorts a drag's local URLs into folders and images in one pass, keeping their order and any
 * duplicates; a null or URL-less drag gives two empty lists.
 */
#include "droppedImageSources.h"

#include "../tasks/DirectoryScanTask.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace FileBrowser {

SDroppedSources droppedSources(const QMimeData* mime)
{
    SDroppedSources sources;
    if (!mime || !mime->hasUrls())
        return sources;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo file(url.toLocalFile());
        // A linked folder fails this test and goes on to classifyFile, where -1 drops it.
        if (file.isDir() && !file.isSymLink())
            sources.folders << file.absoluteFilePath();
        else if (CDirectoryScanTask::classifyFile(file) != -1)
            sources.images << file.absoluteFilePath();
    }
    return sources;
}

} // namespace FileBrowser
