#pragma once

#include <utilsWidgets/widgets/serializableImpl.h>
#include <undo/undoTargets.h>

#include <QListView>
#include <QUuid>

class QMenu;
class SnapshotDelegate;
class SnapshotModel;

// The horizontal list of snapshots inside the strip. Exactly one snapshot is
// selected at any time; a selection by the user makes it the reference to
// compare with and records the step "Apply snapshot". Offers recall, update,
// rename and delete (context menu, Delete key, double click on the name),
// and saves which snapshot is selected in the undoable interface state.
// GUI thread only.
class SnapshotView : public QListView, public SerializableUiImpl, public ISnapshotRemover
{
    Q_OBJECT
    Q_INTERFACES(SerializableUiImpl)
public:
    explicit SnapshotView(QWidget* parent = nullptr);
    ~SnapshotView() override;

    void setModel(QAbstractItemModel* model) override;
    SnapshotDelegate* snapshotDelegate() const { return m_delegate; }
    // Who takes a deleted snapshot again when its deletion is undone (the strip).
    void setSnapshotCreator(ISnapshotCreator* creator);

    // The selected snapshot; null (logged) unless exactly one is selected.
    QUuid selectedSnapshotId() const;
    QString snapshotName(const QUuid& id) const;
    // The context menu of a row with these permissions (SnapshotModel::ContextMenus);
    // its actions carry the command in their data.
    QMenu* createContextMenu(int permissions);

    // SerializableUiImpl: {"SELECTED_INDEX": the selected id as text}.
    QByteArray serializeExclusive() const override;
    void deserializeExclusive(const QByteArray& bytes) override;
    QObject* getObject() override { return this; }
    const QObject* getObject() const override { return this; }

    // ISnapshotRemover, for the undo steps.
    void removeSnapshot(const QUuid& snapshotId) override;

    enum class MenuCommand
    {
        Recall = 1,
        Update,
        Rename,
        Delete,
    };

signals:
    void contextMenuWillBeShown();
    void contextMenuWasShown();
    void sizeChanged(const QSize& size);
    void snapshotSelected(const QUuid& snapshotId, const QString& strCurrentName);
    void deleteSnapshot(const QUuid& snapshotId);
    void updateSnapshot(const QUuid& snapshotId, bool isCurrent);
    void recallSnapshot(const QUuid& snapshotId);

public slots:
    // Removes the row; with bSelectPrevious the row above a removed selected
    // row becomes the selection (no undo step).
    void deleteSnapshotFromModel(const QUuid& snapshotId, bool bSelectPrevious = true);
    // The user's delete, with its undo step.
    void onDeleteSnapshot(const QUuid& snapshotId);
    void onRecallSnapshot(const QUuid& snapshotId);
    void onUpdateSnapshot(const QUuid& snapshotId);
    // A programmatic selection: no undo step. An id not in the list yet is
    // selected when its thumbnail arrives.
    void selectSnapshot(const QUuid& id);
    void onSnapshotCreated(const QUuid& snapshotId, const QPixmap& snapshot);

    // For automated checks that drive the list by name through the
    // meta-object system. Identifiers come as text; a slot with a result
    // answers 0, false or an empty text without a snapshot model.
    void aatSelectSnapshot(const QString& snapshotId);
    void aatRecallSnapshot(const QString& snapshotId);
    int aatSnapshotCount() const;
    int aatSnapshotBoxWidth(const QString& snapshotId) const;
    int aatSnapshotImageWidth(const QString& snapshotId) const;
    int aatSnapshotBoxHeight(const QString& snapshotId) const;
    int aatSnapshotImageHeight(const QString& snapshotId) const;
    QString aatSnapshotIdByIndex(int index) const;
    void aatDeleteSnapshot(const QString& snapshotId);
    void aatUpdateSnapshot(const QString& snapshotId);
    bool isSnapshotExists(const QString& snapshotId) const;
    QString selectedSnapshot() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    SnapshotModel* snapshotModel() const;
    // The row of a snapshot given as text; invalid without a snapshot model.
    QModelIndex rowOf(const QString& snapshotId) const;
    QSize rowSize(const QString& snapshotId, int role) const;
    bool isOnName(const QPoint& position) const;
    void showContextMenu(const QPoint& globalPos, const QModelIndex& index, const QUuid& snapshotId);
    void selectWithoutUndo(const QModelIndex& index);

    SnapshotDelegate* m_delegate = nullptr;
    ISnapshotCreator* m_creator = nullptr;
    bool m_pushUndoOnSelection = true;
    bool m_selectionEnabled = true;
    QUuid m_pendingSelectionId;
};
