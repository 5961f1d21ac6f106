#pragma once

// One entry of the folder tree: the invisible root, a volume (its mount
// point) or a folder. A node owns its children; scanners on pool threads hold
// a node only weakly, so removing it from the tree ends their interest in it.

#include <QString>

#include <memory>
#include <vector>

struct SFolderNode
{
    enum class EKind
    {
        Root,
        SystemVolume,
        RemovableVolume,
        NetworkVolume,
        Folder
    };

    std::weak_ptr<SFolderNode> self;
    EKind kind = EKind::Folder;
    QString name;          // a volume's mount point, a folder's file name
    QString displayName;   // what the tree shows
    bool scanned = false;  // its subfolders were asked for (or are known)
    bool scanning = false; // a scan of its subfolders is under way
    bool opened = false;   // its children are shown: their subfolders are asked for too
    std::vector<std::shared_ptr<SFolderNode>> children;
    SFolderNode* parent = nullptr;

    bool isVolume() const { return kind != EKind::Root && kind != EKind::Folder; }
    // The folder's absolute path, without a trailing separator ("/" for the
    // system root); empty for the root of the tree.
    QString path() const;
    // Its position among its parent's children, -1 when it has none.
    int row() const;
    // The volume it lies on (itself for a volume, null for the root).
    const SFolderNode* volume() const;
    SFolderNode* child(const QString& childName) const;
};
