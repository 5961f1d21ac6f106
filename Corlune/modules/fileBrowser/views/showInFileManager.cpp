/*
 * Sends an asynchronous ShowItems call over D-Bus and falls back to opening a folder through the
 * desktop's URL handler. The fallback folder is worked out before the call, and it is used at once
 * when the bus is not connected, or later when the reply is an error.
 */
#include "showInFileManager.h"

#include <loggerSupport/qovLog.h>

#include <QCoreApplication>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace FileBrowser {

namespace {

void openFolder(const QString& folder)
{
    if (!folder.isEmpty() && !QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        LOG_W("No program opens the folder " << folder);
}

} // namespace

QDBusMessage showItemsCall(const QStringList& paths)
{
    QStringList uris;
    for (const QString& path : paths)
        uris << QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // No startup notification id: the file manager raises its window itself.
    call << uris << QString();
    return call;
}

QString fallbackFolder(const QStringList& paths)
{
    if (paths.isEmpty())
        return QString();
    const QFileInfo first(paths.first());
    return first.isDir() ? first.absoluteFilePath() : first.absolutePath();
}

void showInFileManager(const QStringList& paths, const QDBusConnection& bus)
{
    if (paths.isEmpty())
        return;
    const QString folder = fallbackFolder(paths);
    if (!bus.isConnected()) {
        openFolder(folder);
        return;
    }
    // The application object owns the watcher, since the call outlives this function. The lambda
    // copies the folder because the caller's list may be gone when the reply comes.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(showItemsCall(paths)), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher* call) {
        // Deferred, because the watcher is still emitting its signal here.
        call->deleteLater();
        if (!call->isError())
            return;
        LOG_I("The file manager did not answer (" << call->error().message() << "); opening the folder instead");
        openFolder(folder);
    });
}

} // namespace FileBrowser
