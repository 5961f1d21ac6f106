#pragma once

// The grid of the recently opened images, in the order of the recent list,
// from any folders. Nothing is renamed here; an image deleted from it is
// reported, so the recent list can drop it.

#include "ThumbnailGridView.h"

class CRecentFilesModel;

class CRecentFilesView : public CThumbnailGridView
{
    Q_OBJECT
public:
    explicit CRecentFilesView(QWidget* parent = nullptr);

public slots:
    // Shows the files that exist, in order.
    void setRecentFiles(const QStringList& files);

signals:
    // An image of the grid went to the trash.
    void recentFileRemoved(const QString& path);

protected:
    bool canRename() const override { return false; }
    void prepareDeletion(FileBrowser::SDeletionTarget& target) override;

private:
    CRecentFilesModel* m_model = nullptr;
};
