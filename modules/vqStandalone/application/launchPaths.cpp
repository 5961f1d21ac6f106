/*
 * Sorts launch paths by what they name on disk, and packs paths into one message for a running
 * instance and unpacks them again. Packing and unpacking share one separator. Unpacking asks the
 * file system where a path ends, so its result depends on the files present at that moment.
 */
#include "launchPaths.h"

#include "imageFileFilters.h"

#include <keys/commandLineOptions.h>
#include <vqPresets/presetUtils.h>

#include <QDir>
#include <QFileInfo>

namespace {

// How many neighbouring parts one path may span; bounds the work a long
// message can cause.
constexpr qsizetype kMaxPartsPerPath = 32;

bool isLoadableImage(const QFileInfo& info)
{
    return info.isFile() && loadableImageExtensions().contains(info.suffix().toLower());
}

} // namespace

CLaunchPaths classifyLaunchPaths(const QStringList& paths)
{
    CLaunchPaths result;
    QStringList presets;
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        // A folder has its symbolic links resolved; an image or preset is only made absolute and
        // cleaned of "." and "..".
        const QFileInfo info(path);
        if (!info.exists())
            result.refused.append(path);
        else if (info.isDir())
            result.folders.append(info.canonicalFilePath());
        else if (isLoadableImage(info))
            result.images.append(QDir::cleanPath(info.absoluteFilePath()));
        else if (info.isFile() && (CPresetUtils::isPresetFile(path) || CPresetUtils::isPresetPackFile(path)))
            presets.append(QDir::cleanPath(info.absoluteFilePath()));
        else
            result.refused.append(path);
    }
    result.hasImages = !result.images.isEmpty();
    // Preset files count only when there is neither image nor folder. hasImages was set before
    // this, so it stays false for them.
    if (result.images.isEmpty() && result.folders.isEmpty())
        result.images = presets;
    return result;
}

QString forwardedMessage(const QStringList& paths, const QString& folder)
{
    const QDir base(folder);
    QStringList absolute;
    absolute.reserve(paths.size());
    // Empty paths are excluded because resolving one against the folder would yield the folder
    // itself.
    for (const QString& path : paths)
        absolute.append(path.isEmpty() || QDir::isAbsolutePath(path) ? path
                                                                     : QDir::cleanPath(base.absoluteFilePath(path)));
    return absolute.join(QLatin1Char(kSingleInstanceMessageSeparator));
}

QStringList splitForwardedMessage(const QString& message)
{
    const QChar separator = QLatin1Char(kSingleInstanceMessageSeparator);
    const QStringList parts = message.split(separator, Qt::KeepEmptyParts);
    QStringList paths;
    for (qsizetype i = 0; i < parts.size();) {
        // Without a match the path is this single part, so the loop moves on even for empty parts
        // and missing files.
        qsizetype end = i; // last part of the path starting at i
        const qsizetype limit = qMin(parts.size() - 1, i + kMaxPartsPerPath - 1);
        // Tries the longest join first. With parts a, b and c where only a and b joined exist,
        // a-b-c fails, a-b sets end to 1, and the next path starts at c.
        for (qsizetype j = limit; j > i; --j) {
            const QString joined = parts.mid(i, j - i + 1).join(separator);
            if (QFileInfo::exists(joined)) {
                end = j;
                break;
            }
        }
        paths.append(parts.mid(i, end - i + 1).join(separator));
        i = end + 1;
    }
    return paths;
}
