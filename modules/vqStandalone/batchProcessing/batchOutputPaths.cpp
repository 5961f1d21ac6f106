/*
 * Plans the output path of each photo in a batch before anything is written. One set of file
 * identities holds all inputs first and then gains each chosen output, so a single lookup catches
 * both kinds of clash. Other files already on the disk are not checked and do not change a name.
 */
#include "batchOutputPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace {

// One text per file: the resolved path of an existing file (so links and
// other spellings of an input match it), else the clean absolute path.
QString fileIdentity(const QString& path)
{
    const QFileInfo info(path);
    // Qt returns an empty canonical path for a file that does not exist, which is the usual case
    // for an output.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QString baseNameUpToLastDot(const QString& path)
{
    const QString fileName = QFileInfo(path).fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A name whose only dot comes first gives an empty base name.
    return dot < 0 ? fileName : fileName.left(dot);
}

} // namespace

QString batchOutputExtension(EBatchFormat format)
{
    return format == EBatchFormat::Tiff ? QStringLiteral(".tiff") : QStringLiteral(".jpg");
}

QString batchDestinationFolder(const QString& typedFolder)
{
    const QString folder = QDir::fromNativeSeparators(typedFolder.trimmed());
    if (!folder.isEmpty() && QDir::isAbsolutePath(folder))
        return QDir::cleanPath(folder);
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // A typed "out" becomes the folder "out" inside Pictures.
    return QDir::cleanPath(folder.isEmpty() ? pictures : pictures + QLatin1Char('/') + folder);
}

QStringList batchOutputPaths(const QStringList& inputs, const SBatchOutputRules& rules)
{
    QSet<QString> taken;
    // All inputs go in before the first output is chosen, so an early photo cannot take the path
    // of a later input.
    for (const QString& input : inputs)
        taken.insert(fileIdentity(input));
    const QString extension = batchOutputExtension(rules.format);
    QStringList outputs;
    outputs.reserve(inputs.size());
    for (const QString& input : inputs) {
        const QString folder = rules.folder.isEmpty() ? QFileInfo(input).absolutePath() : rules.folder;
        const QString stem = folder + QLatin1Char('/') + baseNameUpToLastDot(input) + rules.suffix;
        QString output = QDir::cleanPath(stem + extension);
        // For a.nef and a.jpg in one folder, saved as JPEG without a suffix, a.jpg is taken by the
        // input: the first gets "a (2).jpg" and the second "a (3).jpg".
        for (int number = 2; taken.contains(fileIdentity(output)); ++number)
            output = QDir::cleanPath(stem + QStringLiteral(" (%1)").arg(number) + extension);
        taken.insert(fileIdentity(output));
        outputs.append(output);
    }
    return outputs;
}
