#pragma once

// The grid of the recently opened images, from any folders, sorted by the
// user's order as the folder's grid is. The JPEG half of a raw and JPEG pair is hidden behind
// its raw file (unless JPEGs are shown as files of their own); images are
// renamed in place within their own folders; an image deleted from it is
// reported, so the recent list can drop it.

#include "ThumbnailGridView.h"

class CFileBrowserProxyModel;
class CRecentFilesModel;

class CRecentFilesView : public CThumbnailGridView
{
    Q_OBJECT
public:
    explicit CRecentFilesView(QWidget* parent = nullptr);

    CRecentFilesModel* recentModel() const { return m_model; }
    CFileBrowserProxyModel* proxy() const { return m_proxy; }

public slots:
    // Shows the files that exist.
    void setRecentFiles(const QStringList& files);
    // The order of both grids (the bits of CFileBrowserProxyModel), kept in the settings.
    void setSortOrder(int order);

signals:
    // The selection changed (also when it became empty).
    void selectionUpdated();
    // An image of the grid went to the trash.
    void recentFileRemoved(const QString& path);

protected:
    bool canRename() const override { return true; }
    void prepareDeletion(FileBrowser::SDeletionTarget& target) override;
    void paintEvent(QPaintEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    CRecentFilesModel* m_model = nullptr;
    CFileBrowserProxyModel* m_proxy = nullptr;
};
