#pragma once

// Fetches a missing calibration module for the open image and talks to the
// user about it in the notification bar over the preview: a download line
// with progress, the question which lens took the picture when several fit,
// and, once a module is installed, the offer to apply it.
//
// Before a download the server is probed (HEAD of the module's address);
// after a failed probe it must answer three times in a row before the
// downloader acts again. Probes and downloads are bounded in time and size;
// nothing waits on the GUI thread.

#include "CAFUtils.h"
#include "CafInteractionWidget.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class CafDownloaderPrivate;

class CafDownloader : public QObject
{
    Q_OBJECT
public:
    // Widget kinds shown in the notification bar.
    enum WidgetTag
    {
        ConfirmationTag = -1,
        AmbiguityTag = 1,
        DownloadingTag = 2
    };

    // Longest wait for a probe's answer; an unanswered probe counts as failed.
    static constexpr int kProbeTimeoutMs = 5000;
    // Time the finished download line stays before the offer to apply.
    static constexpr int kConfirmationDelayMs = 2000;
    // Largest module file accepted.
    static constexpr qint64 kMaxModuleBytes = qint64(1) << 20;

    CafDownloader();
    ~CafDownloader() override;

    // Downloads the module cid (a plain name; anything else is refused and
    // nothing is requested).
    void download(const QString& cid, DownloadedModuleData::DownloadingMethod method);
    // Asks which lens took the picture; the choices come sorted.
    void showAmbiguityWidget(const QList<CafAmbiguityStructure>& choices);
    void setNotifyInterface(const QPointer<CafInteractionWidget>& notifyInterface);
    // Decides whether a downloaded file (still in its temporary place) is the
    // module cid; a file it refuses is not installed.
    void setModuleCheck(std::function<bool(const QString& cid, const QString& path)> check);

    void stopDownloading();
    // Back to the starting state, silently: running probes and downloads end
    // without a signal.
    void reset();

signals:
    void requestApplyModule(const QString& cid = QString());
    void moduleDownloaded(const QString& cid, DownloadedModuleData::DownloadingMethod method);

private:
    void onDownloaded(const QString& id);
    void onError(const QString& id);
    void onProgressChanged(const QString& id, qint64 bytesReceived, qint64 bytesTotal);
    void showConfirmationWidget();
    void onApplyModule();
    void onCancelModule();
    void onAmbiguityOkClicked();
    void onPingResponse();
    void onReachabilityAnswer(bool reachable);
    void ping();
    void downloadInternal();
    void createDownloadingWidget();
    void showAmbiguityWidgetInternal();
    void processSuccessfulPing();
    void resetDownloadProgress();
    void abortPing();
    void hideNotification();
    QWidget* createFrame(const QString& objectName, int sideMargin) const;

    std::unique_ptr<CafDownloaderPrivate> m_d;
};
