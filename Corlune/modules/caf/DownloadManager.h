#pragma once

// Keyed downloads into files. Every download gets an id that all its
// signals carry, so several callers may share one manager. A body is held to
// a size cap, checked by the caller's acceptance test while it still lies
// in a temporary file beside the target, and only then renamed over the
// target: a failed, refused or cancelled download leaves the target as it was.

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkReply;

namespace QOV_ztnv7 {
class CBoundedNetworkAccessManager;
}

// What a downloaded body must pass before it takes the target's place.
struct CDownloadChecks
{
    // Longest body accepted; a reply that announces or delivers more fails.
    qint64 maxBytes = qint64(4) << 20;
    // Looks at the body in its temporary file; false refuses it.
    std::function<bool(const QString& temporaryPath)> accept;
};

class CDowloadManager : public QObject
{
    Q_OBJECT
public:
    enum DownloadError
    {
        Canceled = 0,     // aborted by cancelDownload
        NetworkError = 1, // no answer, an HTTP error, a TLS failure, a cut-off body
        SaveError = 2,    // the file could not be written, or too little free space
        ContentError = 3  // the acceptance test refused the body
    };
    Q_ENUM(DownloadError)

    // The free space a download must leave on the target's volume.
    static constexpr qint64 kMinFreeBytes = qint64(20) << 20;

    explicit CDowloadManager(QObject* parent = nullptr);
    ~CDowloadManager() override;

    // Starts a GET of url into filePath. The new download's id, or an empty
    // text when refused (emitting nothing): a URL that is not https (or http
    // to loopback), an empty path or a folder, a folder that cannot be
    // written, or too little free space.
    QString startDownload(const QUrl& url, const QString& filePath, const CDownloadChecks& checks = CDownloadChecks());
    // Aborts the download (error Canceled arrives before it returns); false
    // for an unknown id.
    bool cancelDownload(const QString& id);
    int activeDownloadsCount() const;

    static QString temporaryPathFor(const QString& filePath);

signals:
    void downloaded(const QString& id);
    void error(const QString& id, CDowloadManager::DownloadError error);
    void progressChanged(const QString& id, qint64 bytesReceived, qint64 bytesTotal);

private:
    struct DownloadInfo
    {
        QPointer<QNetworkReply> reply;
        qint64 bytesReceived = 0;
        qint64 bytesTotal = 0;
        QString filePath;
        CDownloadChecks checks;
        QByteArray body; // read as it arrives, so the size cap holds at once
        bool tooLarge = false;
    };

    void onProgress(const QString& id, qint64 received, qint64 total);
    void onReadyRead(const QString& id);
    void onFinished(const QString& id);
    // Writes, checks and renames the body; the error kind when that failed.
    bool save(const DownloadInfo& info, DownloadError& failure);
    void removeDownload(const QString& id);

    QOV_ztnv7::CBoundedNetworkAccessManager* m_networkManager = nullptr;
    QMap<QString, DownloadInfo> m_downloads;
};
