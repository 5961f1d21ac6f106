#pragma once

// The file browser's folder tree: the volumes of the computer and their
// folders, filled as the user opens them. Making a folder current asks the
// page to browse it (browseRequested; not when the current folder's row goes
// away); expandToFolder() shows and selects the
// folder the page browses without asking again. Its context menu offers
// "Expand" or "Collapse" and "Browse folder" (the folder in the system's file
// manager); folders are not renamed here.
//
//   auto* tree = new CFolderTreeView(splitter);
//   connect(tree, &CFolderTreeView::browseRequested, page, &CPage::showFolder);
//   tree->expandToFolder(page->folder());

#include <QPersistentModelIndex>
#include <QTreeView>

class CFolderTreeModel;
class QAction;

class CFolderTreeView final : public QTreeView
{
    Q_OBJECT
public:
    // With the volumes of this computer.
    explicit CFolderTreeView(QWidget* parent = nullptr);
    // Over a given model (tests), which the view does not own.
    CFolderTreeView(CFolderTreeModel* model, QWidget* parent);

    // Opens the tree down to an existing folder, scrolls to it and selects
    // it, without emitting browseRequested. False when the folder does not
    // exist. The folder is kept in view (when the tree is first shown or
    // resized, or rows come above it) until the user scrolls or clicks.
    bool expandToFolder(const QString& folderPath);

    // The entries the context menu offers for the current folder, in order.
    QList<QAction*> contextMenuActions() const;

signals:
    // The user made this folder current (absolute path, no trailing separator).
    void browseRequested(const QString& folderPath);
    // "Browse folder": the user wants the folder in the system's file manager.
    // Without a receiver the view asks the desktop to open it.
    void showInFileManagerRequested(const QString& folderPath);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setUp();
    QString currentFolder() const;
    void revealShownFolder();
    void revealShownFolderLater();
    void forgetShownFolder();

    CFolderTreeModel* m_model = nullptr;
    QAction* m_expand = nullptr;
    QAction* m_collapse = nullptr;
    QAction* m_browse = nullptr;
    bool m_selectingQuietly = false;
    bool m_removingRows = false;
    QPersistentModelIndex m_shownFolder; // kept in view
    bool m_revealQueued = false;
};
