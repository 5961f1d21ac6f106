#pragma once

// Lists the subfolders of one folder of the tree on a pool thread and hands
// them to the main thread in batches of kBatchSize, so a large folder fills
// in progressively. A symbolic link to a folder counts as a folder (a trip
// kept on another disk), unless it leads back to the folder or to one above
// it, which would make the tree endless; hidden folders are left out. The
// scan stops, silently, as soon as its node leaves the tree or the stop flag
// is set; a removed folder's node is never touched.

#include "FolderNode.h"

#include <QFileInfo>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QRunnable>
#include <QString>

#include <atomic>
#include <memory>

struct SFolderBatch
{
    std::weak_ptr<SFolderNode> node;
    QList<QFileInfo> folders;
};
Q_DECLARE_METATYPE(SFolderBatch)
Q_DECLARE_METATYPE(std::weak_ptr<SFolderNode>)

class CFolderScanner final : public QObject, public QRunnable
{
    Q_OBJECT
public:
    static constexpr int kBatchSize = 100;

    // Made on the main thread; it deletes itself there (deleteLater) once run.
    CFolderScanner(const std::shared_ptr<SFolderNode>& node, std::shared_ptr<const std::atomic_bool> stop);

    void run() override;

    // True when `link` is a symbolic link whose target is `folderPath` itself
    // or a folder that `folderPath` lies in, seen through any links on the
    // way. Reads the file system.
    static bool leadsBackUp(const QFileInfo& link, const QString& folderPath);

signals:
    void batchFound(const SFolderBatch& batch);
    // The scan is over; `foundAny` is false when it listed no subfolder.
    // Not sent when the node left the tree or the scan was stopped.
    void finished(const std::weak_ptr<SFolderNode>& node, bool foundAny);

private:
    bool shouldStop() const;

    std::weak_ptr<SFolderNode> m_node;
    QString m_path;
    std::shared_ptr<const std::atomic_bool> m_spStop;
};
