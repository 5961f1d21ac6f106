#pragma once

// A small disk for folder-tree tests below the test's private HOME:
//
//   <root>/media/CARD/DCIM/100CANON      CARD is given to the tree as a volume
//   <root>/Pictures/2024/Summer
//   <root>/Pictures/filesOnly/a.jpg
//
// The tree is given <root> and CARD as its volumes, or "/" and CARD (which
// lists the machine's own folders too, slower and not followed). Paths are
// canonical, as the tree gives them.

#include <dirView/models/FolderTreeModel.h>
#include <qovTestSupport.h>

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QFileInfo>

struct SFolderTreeDisk
{
    QString root;
    QString card;

    bool make()
    {
        root = QFileInfo(QovTest::scratchFolder("folderTree")).canonicalFilePath();
        card = root + "/media/CARD";
        QFile file(root + "/Pictures/filesOnly/a.jpg");
        return QDir(root).mkpath("media/CARD/DCIM/100CANON") && QDir(root).mkpath("Pictures/2024/Summer")
               && QDir(root).mkpath("Pictures/filesOnly") && file.open(QIODevice::WriteOnly);
    }

    CFolderTreeModel::SSources sources(CFileWatcher* watcher = nullptr) const
    {
        return {{root, card}, nullptr, watcher};
    }

    CFolderTreeModel::SSources sourcesWithSystemRoot() const { return {{"/", card}, nullptr, nullptr}; }
};

// The paths of an index and its ancestors, top level first.
inline QStringList pathChain(QModelIndex index)
{
    QStringList chain;
    for (; index.isValid(); index = index.parent())
        chain.prepend(index.data(CFolderTreeModel::FolderPathRole).toString());
    return chain;
}

// The display names of a folder's children, in the tree's order.
inline QStringList childNames(const QAbstractItemModel& model, const QModelIndex& parent)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(parent); ++row)
        names << model.index(row, 0, parent).data().toString();
    return names;
}
