#pragma once

// The previous/next navigation's listing over the file browser's grid: the
// grid's rows in the order the user sees them, and the grid's scan as the
// listing's end.

#include "IFolderListing.h"

#include <QPointer>

class CFileBrowserView;

class CBrowserFolderListing final : public IFolderListing
{
    Q_OBJECT
public:
    CBrowserFolderListing(CFileBrowserView* view, QObject* parent = nullptr);

    QString currentFolder() const override;
    QString lastFolder() const override;
    void showFolder(const QString& folder, bool rememberAsLast) override;
    int count() const override;
    QString filePath(int row) const override;
    QString displayName(int row) const override;
    QPixmap thumbnail(int row) const override;
    QSize originalSize(int row) const override;
    void refreshThumbnails() override;

private:
    QVariant rowData(int row, int role) const;

    QPointer<CFileBrowserView> m_view;
};
