/*
 * Runs each download as an entry in a map keyed by its id, from the request to the renamed file.
 * Reply signals come back with the id and look the entry up again, so one that arrives after the
 * entry is gone does nothing. The body is gathered in memory and written only once the reply has
 * ended well. An entry is removed before its closing signal is emitted, so a receiver may start or
 * cancel downloads from its handler.
 */
#include "DownloadManager.h"

#include "CAFUtils.h"
#include "CafServiceAddress.h"

#include <loggerSupport/qovLog.h>
#include <utilsWidgets/network/boundedNetworkAccessManager.h>
#include <utilsDll/platform/fileManagement.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>


namespace {

bool folderAcceptsFiles(const QString& filePath)
{
    // Tries the very path the body will be written to; opening it also empties a leftover from an
    // earlier run. A folder where the file cannot be removed again counts as unfit.
    QFile probe(CDowloadManager::temporaryPathFor(filePath));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    return probe.remove();
}

qint64 freeSpaceFor(const QString& filePath)
{
    return QOV_ztnv7::availableDiskSpace(QFileInfo(filePath).absolutePath());
}

} // namespace

CDowloadManager::CDowloadManager(QObject* parent)
    : QObject(parent)
    , m_networkManager(new QOV_ztnv7::CBoundedNetworkAccessManager(this))
{
}

CDowloadManager::~CDowloadManager()
{
    // cancelDownload erases from the map, so the loop runs over a copy of the keys. Signals are
    // blocked because receivers must not be called by an object being destroyed.
    const QStringList ids = m_downloads.keys();
    const QSignalBlocker blocker(this);
    for (const QString& id : ids)
        cancelDownload(id);
}

QString CDowloadManager::temporaryPathFor(const QString& filePath)
{
    // Staying in the target's folder keeps the later rename on one volume.
    return filePath + QStringLiteral(".part");
}

QString CDowloadManager::startDownload(const QUrl& url, const QString& filePath, const CDownloadChecks& checks)
{
    if (!CafService::isAllowedUrl(url) || filePath.isEmpty() || QFileInfo(filePath).isDir() || checks.maxBytes <= 0)
        return {};
    if (!folderAcceptsFiles(filePath) || freeSpaceFor(filePath) < kMinFreeBytes)
        return {};

    QNetworkRequest request(url);
    // Asks for the body uncompressed, so the size cap and the progress count the bytes of the file
    // itself.
    request.setRawHeader("Accept-Encoding", "identity");
    // Redirects from https to http are not followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // These limits belong to the manager shared by all downloads; onReadyRead holds each one to
    // its own cap besides.
    QOV_ztnv7::CReplyLimits limits = m_networkManager->replyLimits();
    limits.maxReplyBytes = checks.maxBytes;
    m_networkManager->setReplyLimits(limits);

    const QString id = QUuid::createUuid().toString(QUuid::WithBraces);
    QNetworkReply* reply = m_networkManager->get(request);
    DownloadInfo info;
    info.reply = reply;
    info.filePath = filePath;
    info.checks = checks;
    // The entry must exist before the first signal, since every handler starts by finding it.
    m_downloads.insert(id, info);
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this, id](qint64 received, qint64 total) { onProgress(id, received, total); });
    connect(reply, &QNetworkReply::readyRead, this, [this, id] { onReadyRead(id); });
    connect(reply, &QNetworkReply::finished, this, [this, id] { onFinished(id); });
    // Arrives before the caller has the id, so a receiver cannot know it yet.
    emit progressChanged(id, 0, 0);
    return id;
}

bool CDowloadManager::cancelDownload(const QString& id)
{
    const auto found = m_downloads.constFind(id);
    if (found == m_downloads.constEnd())
        return false;
    // Copied first, because removing the entry invalidates found.
    QPointer<QNetworkReply> reply = found->reply;
    removeDownload(id);
    if (reply) {
        // abort() makes the reply emit finished; with the connection cut and the entry gone, the
        // caller gets a single error, Canceled.
        reply->disconnect(this);
        reply->abort();
    }
    emit error(id, Canceled);
    return true;
}

int CDowloadManager::activeDownloadsCount() const
{
    return int(m_downloads.size());
}

void CDowloadManager::onProgress(const QString& id, qint64 received, qint64 total)
{
    const auto found = m_downloads.find(id);
    if (found == m_downloads.end())
        return;
    found->bytesReceived = received;
    found->bytesTotal = total;
    emit progressChanged(id, received, total);
}

void CDowloadManager::onReadyRead(const QString& id)
{
    const auto found = m_downloads.find(id);
    if (found == m_downloads.end() || !found->reply)
        return;
    found->body += found->reply->readAll();
    // A body of exactly maxBytes passes, one byte more stops the download.
    if (found->body.size() > found->checks.maxBytes) {
        LOG_W("Download of " << found->reply->url().toString() << " stopped: more than " << found->checks.maxBytes
                             << " bytes");
        found->body.clear();
        // Set before abort(), which may run onFinished before it returns; the flag lets that
        // report NetworkError instead of Canceled. The entry may be gone afterwards, so found is
        // not used again.
        found->tooLarge = true;
        found->reply->abort(); // finishes as a network failure
    }
}

void CDowloadManager::onFinished(const QString& id)
{
    const auto found = m_downloads.constFind(id);
    if (found == m_downloads.constEnd())
        return;
    // Collects what arrived since the last readyRead before the entry is copied.
    if (found->reply && found->reply->error() == QNetworkReply::NoError)
        onReadyRead(id);
    // The copy keeps body and checks alive for save; the reply itself lives on until the event
    // loop deletes it.
    const DownloadInfo info = m_downloads.value(id);
    removeDownload(id);
    QNetworkReply* reply = info.reply;
    const int status = reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
    // Only status 200 brings a whole file, so a 204 or 206 fails here even without a network
    // error.
    if (!reply || reply->error() != QNetworkReply::NoError || status != 200) {
        LOG_D("Download of " << (reply ? reply->url().toString() : QString())
                             << " failed: " << (reply ? reply->errorString() : QStringLiteral("no reply")));
        // An aborted reply counts as Canceled only if neither the size cap nor a limit of the
        // network manager ended it.
        emit error(id, reply && reply->error() == QNetworkReply::OperationCanceledError && !info.tooLarge
                               && QOV_ztnv7::CBoundedNetworkAccessManager::limitReached(reply).isEmpty()
                           ? Canceled
                           : NetworkError);
        return;
    }
    emit progressChanged(id, info.bytesReceived, info.bytesTotal);
    DownloadError failure = SaveError;
    if (save(info, failure)) {
        LOG_D("Downloaded " << reply->url().toString() << " into " << info.filePath);
        emit downloaded(id);
    } else {
        emit error(id, failure);
    }
}

bool CDowloadManager::save(const DownloadInfo& info, DownloadError& failure)
{
    const QByteArray& body = info.body;
    failure = SaveError;
    // The size was unknown at the start, so space is checked again with it: a body of 1 MiB needs
    // 21 MiB free.
    if (freeSpaceFor(info.filePath) - body.size() < kMinFreeBytes)
        return false;
    const QString temporary = temporaryPathFor(info.filePath);
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // write may only fill the buffer; flush brings out a full disk while the target is still
    // untouched.
    const bool written = file.write(body) == body.size() && file.flush();
    // Closed before the acceptance test reads it and before the rename, which Windows can refuse
    // for an open file.
    file.close();
    if (!written) {
        QFile::remove(temporary);
        return false;
    }
    if (info.checks.accept && !info.checks.accept(temporary)) {
        LOG_W("Downloaded file refused: " << info.reply->url().toString());
        QFile::remove(temporary);
        // Only a refusal by the test changes the kind; the other failures stay SaveError.
        failure = ContentError;
        return false;
    }
    // Replaces the target in one step; the old file goes only now.
    if (!CafFiles::replaceFile(temporary, info.filePath)) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

void CDowloadManager::removeDownload(const QString& id)
{
    const auto found = m_downloads.find(id);
    if (found == m_downloads.end())
        return;
    // Deleted later, not at once, because this also runs inside the reply's own finished signal.
    if (found->reply)
        found->reply->deleteLater();
    m_downloads.erase(found);
}


#include "moc_DownloadManager.cpp"
