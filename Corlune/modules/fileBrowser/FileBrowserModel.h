#pragma once

// The rows of one folder: a scan on the global thread pool finds its
// images, and the rows it found are shown every 100 ms while it runs and at
// its end.

#include "FileBrowserModelBase.h"

#include <QDir>

class CDirectoryScanTask;

class CFileBrowserModel : public CFileBrowserModelBase
{
    Q_OBJECT
public:
    static constexpr int kFlushIntervalMs = 100;

    explicit CFileBrowserModel(QObject* parent = nullptr, int loaderThreads = 0);
    ~CFileBrowserModel() override;

    const QString& currentDirectory() const;
    bool isScanFinished() const;
    // The folder's images that cannot be rows because their names are not
    // valid text (see CDirectoryScanTask), as of the last finished scan.
    const QStringList& unshownImageNames() const;

public slots:
    // Shows the folder; false (nothing changes) when it is already shown.
    // An unreadable folder, a system folder (/proc, /sys, ...) or an empty
    // path shows no rows.
    bool setDirectory(const QString& folder);
    // Scans the shown folder again: new files are added, gone ones removed,
    // changed ones reloaded.
    void tryToReloadDirectory();
    // The shown folder itself got a new path.
    void renameCurrentDirectory(const QString& newPath);
    // Every row's thumbnail is loaded again (its disk cache entry dropped);
    // the rows show their old pictures meanwhile, and the grid repaints once.
    void refreshAllPixmaps();

signals:
    // A readable folder is about to be scanned (before scanStarted).
    void prepareToScan();
    void unshownImagesChanged();

protected:
    bool acceptsFolderOf(const QFileInfo& fileInfo) const override;
    bool looksForCompanionsOnDisk() const override;
    bool isScanRunning() const override;
    void stopBeforeQuit() override;

private:
    void startScan(bool initialScan);
    void stopScan();
    void onDirScanStarted(const QDir& dir, bool initialScan);
    void onDirScanFinished(const QDir& dir, bool cancelled, bool hasContent, bool initialScan);
    void setUnshownImageNames(const QStringList& names);

    class pimpl;
    std::unique_ptr<pimpl> m_d;
};
