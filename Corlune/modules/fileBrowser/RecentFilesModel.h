#pragma once

// The rows of the recently opened images, from any folders, in the order of
// the list given. Rows are keyed by their full path, so two images of one
// name in different folders are two rows.

#include "FileBrowserModelBase.h"

#include <QStringList>

class CRecentFilesModel : public CFileBrowserModelBase
{
    Q_OBJECT
public:
    explicit CRecentFilesModel(QObject* parent = nullptr, int loaderThreads = 0);

public slots:
    // Shows the files that exist, in order; empty paths and missing files
    // are skipped.
    void setFiles(const QStringList& files);

protected:
    bool acceptsFolderOf(const QFileInfo& fileInfo) const override;
    bool looksForCompanionsOnDisk() const override;
    bool isScanRunning() const override;
};
