#pragma once

// Moves several images to the trash on a pool thread, each raw image's JPEG
// companions first. A failed move only raises the error flag; the other
// files are still moved. A stop request ends the work before the next image.

#include <utilsDll/tasks/runnableItem.h>

#include <QFileInfo>
#include <QList>

#include <atomic>

class CFileBrowserItemsRemover : public CQRunnableItem
{
    Q_OBJECT
public:
    // The flag is set to false here; the caller reads it after finished().
    CFileBrowserItemsRemover(const QList<QFileInfo>& files, std::atomic_bool* errorFlag);

signals:
    // A companion of the image went to the trash (the image's own info).
    void stackedFileRemoved(const QFileInfo& fileInfo);
    // The image itself went to the trash.
    void fileRemoved(const QFileInfo& fileInfo);

protected:
    void runItem() override;

private:
    const QList<QFileInfo> m_files;
    std::atomic_bool* m_errorFlag = nullptr;
};
