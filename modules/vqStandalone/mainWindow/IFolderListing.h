#pragma once

// The folder the previous/next navigation walks: the file browser's folder
// view will implement it; until then CFolderFileListing lists the folder
// itself. Rows are in the order the user sees them.

#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>

class IFolderListing : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~IFolderListing() override = default;

    // The folder listed now; empty before any folder was shown.
    virtual QString currentFolder() const = 0;
    // The folder to show when none is shown yet (the last one the user saw).
    virtual QString lastFolder() const = 0;
    // Starts listing `folder`; listingFinished() or listingAborted() follows,
    // possibly before this returns. rememberAsLast makes it lastFolder().
    virtual void showFolder(const QString& folder, bool rememberAsLast) = 0;

    virtual int count() const = 0;
    // Absolute path of a row's file; empty for a row out of range.
    virtual QString filePath(int row) const = 0;
    virtual QString displayName(int row) const = 0;
    // The row's thumbnail once it is ready, else a null pixmap.
    virtual QPixmap thumbnail(int /*row*/) const { return QPixmap(); }
    // The original image size once known, else (-1, -1).
    virtual QSize originalSize(int /*row*/) const { return QSize(-1, -1); }
    // Asks for every thumbnail again (the window moved to another screen).
    virtual void refreshThumbnails() {}

signals:
    void listingFinished();
    // The listing was cancelled; the rows are not those of the folder asked.
    void listingAborted();
};
