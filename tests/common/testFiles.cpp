/*
 * Gives tests plain file operations that report failure through their return value rather than
 * stopping the test. makeTree(), readTextFile() and one case of changeFromOutside() build on
 * writeFile() and readFile(). Writing makes the folders it needs, so a caller does not have to
 * prepare them.
 */
#include "testFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace QovTest {

bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Written bytes may wait in the buffer: only the flush tells whether they reached the disk.
    const bool written = file.write(content) == content.size();
    return file.flush() && written;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool changeFromOutside(const QString& path, EOutsideChange change, const QString& other)
{
    switch (change) {
    case EOutsideChange::RenamedOver: {
        // Put whole beside it first, as such programs do, then renamed over it in one step.
        const QString arriving = QFileInfo(path).absolutePath() + QStringLiteral("/.arriving-")
                                 + QFileInfo(path).fileName();
        // A rename puts a new file at the path, so a handle opened earlier still refers to the old
        // one.
        return QFile::copy(other, arriving)
               && std::rename(QFile::encodeName(arriving).constData(), QFile::encodeName(path).constData()) == 0;
    }
    case EOutsideChange::CopiedOnto: {
        // Truncates and refills the file already there. An empty or unreadable `other` gives false
        // and leaves `path` untouched, since readFile() does not tell the two apart.
        const QByteArray bytes = readFile(other);
        return !bytes.isEmpty() && writeFile(path, bytes);
    }
    case EOutsideChange::Removed:
        return QFile::remove(path);
    }
    return false;
}

QString readTextFile(const QString& path)
{
    return QString::fromUtf8(readFile(path));
}

bool makeTree(const QString& root, const QMap<QString, QByteArray>& files)
{
    bool written = QDir().mkpath(root);
    // One failed entry does not stop the rest: writeFile() stands on the left of && and so runs
    // for every entry.
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        written = writeFile(root + QLatin1Char('/') + it.key(), it.value()) && written;
    return written;
}

QStringList filesBelow(const QString& folder, Qt::CaseSensitivity order)
{
    QStringList files;
    const QDir base(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << base.relativeFilePath(it.next());
    files.sort(order);
    return files;
}

QString scratchFolder(const QString& name)
{
    const QString path = QDir::homePath() + QStringLiteral("/scratch/") + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

} // namespace QovTest
