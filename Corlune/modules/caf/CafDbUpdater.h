#pragma once

// Keeps the calibration list current: at most once a day it asks the update
// service whether a newer list exists and downloads it next to the modules.
// The new list takes the place of the current one at the next start
// (replaceDownloadedCafDb), before the list is loaded.

#include "DownloadManager.h"

#include <QObject>

#include <memory>

class CafDbUpdaterPrivate;

class CafDbUpdater : public QObject
{
    Q_OBJECT
public:
    // Largest list file accepted.
    static constexpr qint64 kMaxListBytes = qint64(32) << 20;

    CafDbUpdater();
    ~CafDbUpdater() override;

    // Asks for a list newer than version, unless the last check is less than
    // a day old.
    void checkNewCafDbVersion(const QString& version);

    // At start: puts a downloaded list in place of the current one when a
    // replacement is pending. The current list stays when the downloaded one
    // is missing or not a list, or cannot be moved in place.
    static void replaceDownloadedCafDb();
    static bool isCafDbReplaceRequested();
    static void requestCafDbReplace();

    // The name the service knows the list by.
    static QString productName();

signals:
    void dbDownloaded();
    void dbDownloadingError(CDowloadManager::DownloadError error);
    void detectedNewCafListVersion(const QString& oldVersion, const QString& newVersion);
    void cafDbVersionCheckFinished();

private:
    void onCheckNewCafDbVersionFinished();
    void onDownloadManagerFinished(const QString& id);
    void onDownloadManagerError(const QString& id, CDowloadManager::DownloadError error);

    std::unique_ptr<CafDbUpdaterPrivate> m_d;
};
