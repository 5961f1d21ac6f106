#include "saveSource.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Where a write to `path` lands: the file a link there points to, else the name in its folder
// with the folder's links resolved.
QString landingPath(const QString& path)
{
    const QFileInfo file(path);
    if (file.exists())
        return file.canonicalFilePath();
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? cleanAbsolute(path) : folder + QLatin1Char('/') + file.fileName();
}

} // namespace

Qov::ESourceChange SSaveSource::change() const
{
    if (path.isEmpty() || !identity)
        return Qov::ESourceChange::FileGone;
    return Qov::checkUnchanged(path.toStdString(), *identity);
}

bool SSaveSource::isFileOf(const QString& target) const
{
    if (path.isEmpty() || target.isEmpty())
        return false;
    return cleanAbsolute(target) == cleanAbsolute(path) || landingPath(target) == landingPath(path);
}

Qov::ESourceChange SSaveSource::changeAt(const QString& target) const
{
    return isFileOf(target) ? changeOfOwnFile(change()) : Qov::ESourceChange::None;
}

Qov::ESourceChange SSaveSource::changeOfOwnFile(Qov::ESourceChange read) const
{
    if (!Qov::isOtherFile(read))
        return Qov::ESourceChange::None; // the file read, its sidecar aside
    if (read == Qov::ESourceChange::FileChanged && ownWrite
        && !Qov::isOtherFile(Qov::checkUnchanged(path.toStdString(), *ownWrite)))
        return Qov::ESourceChange::None;
    return read;
}
