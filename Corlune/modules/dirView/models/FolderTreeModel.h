#pragma once

// The item model of the file browser's folder tree: the mounted volumes at
// the top, folders (never files) below them. It fills itself lazily: the
// subfolders of a folder are listed by a CFolderScanner on the global thread
// pool when the folder is shown or opened (one level ahead, so the view knows
// which folders have an expander), and arrive in batches. Every level stays
// sorted by name. Folders whose subfolders are known are watched with the
// file watcher, so folders made, removed or renamed on disk appear and go;
// volumes come and go with the volume observer. Nothing is editable.
//
// Paths are absolute and without a trailing separator ("/" is the system
// root); they are the paths the user reaches, so a folder behind a symbolic
// link lies below the link. A volume is a mount point at any depth
// ("/media/bob/CARD"); a path belongs to the deepest volume it lies on. The
// file watcher names folders by their canonical paths: the tree maps them
// back to the links they are shown behind.

#include "FolderNode.h"
#include "FolderScanner.h"

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QMultiHash>
#include <QIcon>
#include <QStringList>

#include <atomic>
#include <memory>

class CFileWatcher;
class CVolumeObserver;

class CFolderTreeModel final : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum ERole
    {
        FolderPathRole = Qt::UserRole, // the folder's absolute path
    };

    // What the model shows and follows. Null observer or watcher: volumes or
    // folders are not followed.
    struct SSources
    {
        QStringList volumes;
        CVolumeObserver* observer = nullptr;
        CFileWatcher* watcher = nullptr;
    };

    // The volumes of this computer, followed live.
    explicit CFolderTreeModel(QObject* parent = nullptr);
    CFolderTreeModel(const SSources& sources, QObject* parent);
    ~CFolderTreeModel() override;

    // Builds the nodes from the folder's volume down to the folder (which
    // must exist), and asks for the subfolders on the way. The index of the
    // folder, or an invalid one when it does not exist.
    QModelIndex createTree(const QString& folderPath);
    // The index of a folder already in the tree; invalid when it is not.
    QModelIndex findIndex(const QString& folderPath) const;
    // Lists the subfolders of the folder at `index` and of each of its
    // children (the view calls it when a folder is opened).
    void expandIndex(const QModelIndex& index);
    // True while a scan of the folder's subfolders is under way.
    bool isScanning(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

public slots:
    void onVolumeMounted(const QString& mountPoint);
    void onVolumeUnmounted(const QString& mountPoint);

private:
    void connectWatcher();
    SFolderNode* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const SFolderNode* node) const;
    // Every node showing the folder (under "/", under a volume mounted inside
    // it, and behind the links that lead to it).
    QList<SFolderNode*> nodesAt(const QString& path) const;
    QList<SFolderNode*> nodesBelowVolumesAt(const QString& path) const;
    // The path the watcher knows a folder of the tree by.
    QString watchedPathOf(const QString& path) const;
    // The node of the folder on its deepest volume, null when not in the tree.
    SFolderNode* nodeAt(const QString& path) const;
    SFolderNode* addVolume(const QString& mountPoint);
    SFolderNode* addFolder(SFolderNode* parent, const QString& name);
    // Where a child named so goes among the parent's children (`leftOut` aside).
    int sortedRow(const SFolderNode* parent, const QString& name, const SFolderNode* leftOut = nullptr) const;
    void removeNode(SFolderNode* node);
    void renameNode(SFolderNode* node, const QString& newName);
    void requestScan(SFolderNode* node);
    void applyBatch(const SFolderBatch& batch);
    void onScanFinished(const std::weak_ptr<SFolderNode>& node, bool foundAny);
    void refreshExpander(SFolderNode* node);
    void watch(const SFolderNode* node);
    void unwatchSubtree(const QStringList& paths);
    bool isWatchable(const SFolderNode* node) const;
    QIcon iconOf(const SFolderNode* node) const;

    void onEntryAdded(const QFileInfo& info);
    void onEntryRemoved(const QFileInfo& info);
    void onFolderRemoved(const QFileInfo& info);
    void onFolderRenamed(const QFileInfo& oldInfo, const QFileInfo& newInfo);
    void onFolderToReload(const QFileInfo& info);

    SFolderNode m_root;
    CVolumeObserver* m_volumeObserver = nullptr;
    CFileWatcher* m_watcher = nullptr;
    std::shared_ptr<std::atomic_bool> m_spStopScans;
    // A watched link's canonical target -> the link's path in the tree.
    QMultiHash<QString, QString> m_linkTargets;
};
