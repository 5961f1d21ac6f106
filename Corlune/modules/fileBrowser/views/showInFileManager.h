#pragma once

// "Show in File Manager": asks the desktop's file manager over D-Bus
// (org.freedesktop.FileManager1.ShowItems) to open the files' folder with
// the files selected; without a file manager that answers, the folder of
// the first file is opened as a URL. No shell is involved.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>

namespace FileBrowser {

// The ShowItems call for the files (absolute paths).
QDBusMessage showItemsCall(const QStringList& paths);
// The folder that is opened when the file manager does not answer: the
// first path itself when it is a folder, else its folder.
QString fallbackFolder(const QStringList& paths);

// Returns at once; the fallback, if needed, follows when the call fails.
void showInFileManager(const QStringList& paths, const QDBusConnection& bus = QDBusConnection::sessionBus());

} // namespace FileBrowser
