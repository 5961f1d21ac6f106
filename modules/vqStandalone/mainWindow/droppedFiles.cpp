/*
 * A drop passes through in two steps: localPaths() takes the local paths from the drag's URLs, and
 * sort() puts each path into exactly one list, by the first test that fits.
 */
#include "droppedFiles.h"

#include <correctionEngine/CELoader.h>
#include <vqPresets/presetUtils.h>

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

QStringList SDroppedFiles::localPaths(const QMimeData* mime)
{
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    const QList<QUrl> urls = mime->urls();
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

SDroppedFiles SDroppedFiles::sort(const QStringList& paths)
{
    SDroppedFiles sorted;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // Accepted paths are stored absolute and cleaned, so "/a/b/../c.jpg" becomes "/a/c.jpg";
        // refused ones stay as they were given. The engine is asked last, only about files that
        // are not presets.
        const QString clean = QDir::cleanPath(info.absoluteFilePath());
        if (info.isDir())
            sorted.folders.append(clean);
        else if (!info.isFile())
            sorted.refused.append(path);
        else if (CPresetUtils::isPresetFile(clean) || CPresetUtils::isPresetPackFile(clean))
            sorted.presets.append(clean);
        else if (CeUtils::isSupportedForLoading(clean, 1))
            sorted.images.append(clean);
        else
            sorted.refused.append(path);
    }
    return sorted;
}
