#pragma once

// Whole-file reads and writes, folder trees and scratch folders for tests.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace QovTest {

// Writes `content` to `path`, making the missing folders first; true when every byte was written.
bool writeFile(const QString& path, const QByteArray& content);

// A whole file; empty when it is missing or cannot be read.
QByteArray readFile(const QString& path);

// A whole file as UTF-8 text; empty when it is missing or cannot be read.
QString readTextFile(const QString& path);

// Writes every entry of `files` (a path relative to `root` and its content) below `root`;
// true when all of them were written.
bool makeTree(const QString& root, const QMap<QString, QByteArray>& files);

// Every file below `folder`, hidden ones included, as '/'-separated relative paths, sorted.
QStringList filesBelow(const QString& folder, Qt::CaseSensitivity order = Qt::CaseSensitive);

// What another program does to a file while ours holds it open.
enum class EOutsideChange
{
    RenamedOver, // another file renamed over it (a new file at the path: a sync client, `mv`)
    CopiedOnto,  // another file's bytes written into it (the same file: `cp` onto it)
    Removed,
};

// Changes the file at `path` as another program would, with the file `other` where one comes;
// true when it was done.
bool changeFromOutside(const QString& path, EOutsideChange change, const QString& other = QString());

// A fresh, empty folder `name` below the test's private HOME (on the file system of the HOME
// and its trash), emptied again by the next call with that name and removed with the HOME at exit.
QString scratchFolder(const QString& name);

} // namespace QovTest
