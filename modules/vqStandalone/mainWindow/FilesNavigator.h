#pragma once

// Previous/next image of the opened image's folder, without going back to
// the file browser: walks the folder listing in the user's order, skips
// files the engine cannot load, wraps at both ends, first brings the
// listing to the image's folder, copes with an opened file deleted
// meanwhile, and carries the current preset or settings to the next image.
// It opens nothing itself: it asks the window to save changes
// (savePictureDuringOpeningNewImage) and hands the file over (fileSelected).
// It also remembers the opened image's path for the rest of the window.

#include "OpenFileExInfo.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class IFolderListing;
class IMainWindowSidebar;

// Whether `candidate` stands for the opened file: the same file, or, unless
// JPEGs are kept apart from their raws (separateJpeg), the raw twin of an
// opened JPEG (same folder and base name, a camera raw suffix).
bool isSameFileOrRawPair(const QString& opened, const QString& candidate, bool separateJpeg);

class CMainWindowFilesNavigator final : public QObject
{
    Q_OBJECT
public:
    // How long a step waits for the listing of the image's folder before it
    // gives up; a listing that never ends must not freeze the window.
    static constexpr int kDefaultListingTimeoutMs = 30000;
    // Whether a file can be opened; by default the engine's support test.
    using SupportTest = std::function<bool(const QString& path)>;

    // Neither is owned; the listing is guarded. Reads the previously opened
    // folder from the settings.
    CMainWindowFilesNavigator(IFolderListing* listing, IMainWindowSidebar* sidebar, QObject* parent = nullptr);
    // Stores the opened image's folder, so the next run starts there.
    ~CMainWindowFilesNavigator() override;

    // Path of the opened image; empty when none.
    QString openedImagePath() const { return m_openedImagePath; }
    // Absolute folder of the opened image; empty when none.
    QString openedImageFolder() const;
    // Absolute folder of the image opened before this one (or at the end of
    // the last run).
    QString previousFolder() const { return m_previousFolder; }

    void setListingTimeout(int milliseconds) { m_listingTimeoutMs = milliseconds; }
    // Walks another listing from now on (the file browser's grid); not owned.
    void setListing(IFolderListing* listing) { m_listing = listing; }
    void setSupportTest(SupportTest test);

    // The whole step to the previous or next image.
    void onOpenPrevNextFile(bool previous);
    // The file a step would open, with its thumbnail and original size when
    // the listing has them (else a null pixmap and (-1, -1)). The opened
    // file itself when no other file can be opened; empty without one.
    QString getPrevNextFile(bool previous, QPixmap& thumbnail, QSize& originalSize) const;
    // The candidate when the opened file is gone: the neighbour in the list
    // remembered at opening time that the listing still shows; each entry
    // is visited once. Empty when the remembered list is empty.
    QString getPrevNextFileHelperForDeletedFile(bool previous) const;
    // The listing fetches every thumbnail again.
    void refreshThumbnails();

    // The warning when the image's folder cannot be listed any more.
    static QString folderUnreachableText();

signals:
    // The listing was brought to the image's folder for a step: the folder's
    // load ends a performance measure as a processing run does.
    void listingFolderSet();
    // The file to open and what it carries over.
    void fileSelected(QString strFullFilePath, QPixmap px, QSize originalImageSize, OpenFileExInfo openInfo);
    // Asks to save changes first; connect directly so the receiver can set
    // `canceled`.
    void savePictureDuringOpeningNewImage(bool& canceled);
    // The folder is gone: the window closes the image.
    void closeCurrentImage();

public slots:
    void seekToPrevious() { onOpenPrevNextFile(true); }
    void seekToNext() { onOpenPrevNextFile(false); }
    // Remembers the opened image and the listing's files as they are now;
    // an empty path when the image leaves the window.
    void setOpenedImagePath(const QString& s = QString());

private:
    // Brings the listing to the image's folder; false when it did not end
    // (aborted or timed out).
    bool showOpenedImageFolder();
    OpenFileExInfo carriedOpenInfo() const;
    bool isShownInFolder(const QString& path) const;

    QPointer<IFolderListing> m_listing;
    IMainWindowSidebar* m_sidebar = nullptr;
    QString m_openedImagePath;
    QStringList m_folderFiles;
    QString m_previousFolder;
    int m_listingTimeoutMs = kDefaultListingTimeoutMs;
    SupportTest m_isSupported;
};
