#pragma once

// What the two thumbnail grids of the browser share (the folder's grid and
// the recent images'): square cells of a size the user picks, fitted to the
// width; Ctrl+wheel asks for a zoom; Return or a double click on the picture
// opens; Left and Right go on across rows; a context menu; deletion to the
// trash; "Show in File Manager"; dragging the selected files out as URLs.

#include <QFileInfo>
#include <QListView>
#include <QPixmap>
#include <QTimer>

#include <optional>

class CFileBrowserModelBase;
class FileBrowserDelegate;
class QMimeData;

namespace FileBrowser {
struct SDeletionTarget;
}

class CThumbnailGridView : public QListView
{
    Q_OBJECT
public:
    // Context-menu results, also the actions' "SelectionResult" property.
    enum EMenuChoice
    {
        MenuNone = 0,
        MenuOpen = 1,
        MenuShowInFileManager = 2,
        MenuRename = 3,
        MenuDelete = 4,
        MenuProcessInBatch = 5,
    };

    CFileBrowserModelBase* browserModel() const { return m_model; }
    // Renames the item in place (the overload below is the one that opens the editor).
    using QAbstractItemView::edit;
    // The selected items' paths, in selection order.
    QStringList selectedFiles() const;
    // Whether "Process in batch" may be offered (no batch running elsewhere).
    void setBatchProcessingAvailable(bool available) { m_batchAvailable = available; }

    int availableViewportWidth() const;
    int fittedVignetteSize(int size) const;
    int columnsCount(int size) const;
    int currentColumnsCount() const { return m_columnsCount; }

    // The context menu's actions for the selection, built as showContextMenu shows them.
    QList<QAction*> contextMenuActions(QObject* parent) const;
    // What a drag of the selection carries: the files as local URLs; null without a selection.
    QMimeData* dragMimeData() const;

    // Brings the item into view, nothing while an item is being renamed or
    // while everything shows; an item of the first or the last row of cells
    // takes the view to its very top or bottom.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    // The row that shows the file; invalid when none does.
    QModelIndex indexOfFile(const QFileInfo& file) const;

public slots:
    // The file was just written (an image saved over itself): its thumbnail
    // is loaded again, and its next change notice brings it into view.
    void setOutOfDated(const QFileInfo& file);
    // A change notice of a shown file.
    void onFileModified(const QFileInfo& file);
    // Brings the file's cell into view; nothing when no row shows it.
    void scrollTo(const QFileInfo& file);
    // Cells of about `size` pixels, fitted to the width; returns the side used.
    int setVignetteSize(int size = 0);
    // Only 2 to 10 columns; other counts are ignored. The count is kept when
    // the width changes, until a size is set.
    void setColumnsCount(int columns);
    void deleteSelection();
    void showContextMenu(const QPoint& globalPos);
    // Thumbnail loading on or off (off while the editor is shown).
    void enableProcessing(bool enable);

signals:
    // The embedded preview, or the full decode, of the item in that row of
    // the view arrived.
    void exifImageLoaded(int nIndex);
    void hiResImageLoaded(int nIndex);
    // The width changed the cells' side (-1: the grid had none yet); a size
    // set by setVignetteSize or setColumnsCount is not told.
    void vigntetteSizeChanged(int nNewSize, int nOldSize);
    void fileSelected(const QString& path, const QPixmap& pixmap, const QSize& originalImageSize);
    void zoomFileBrowserView(int delta);
    void startBatchProcessing(const QStringList& files);

protected:
    // `shown` is what the view shows: the model itself or a proxy over it.
    CThumbnailGridView(CFileBrowserModelBase* model, QAbstractItemModel* shown, QWidget* parent);

    void clearAwaitedChanges() { m_awaitingChange.clear(); }
    // Brings the selection back into view once the rows have their new
    // places (after a re-sort).
    void scrollToSelectionLater();

    // Whether items can be renamed in place.
    virtual bool canRename() const = 0;
    // The deletion's target besides the view and the model.
    virtual void prepareDeletion(FileBrowser::SDeletionTarget& target);

    bool event(QEvent* event) override;
    // The parent widget's clicks, keys and focus serve the grid (see parentEvent).
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A wheel step moves about a tenth of a cell row per 13 px of the
    // smallest cell, whatever the cells' size.
    void updateGeometries() override;
    // A rename brings its editor into view.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The viewport paints opaquely: every paint fills its region first.
    void paintViewportBackground(const QPaintEvent* event);
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    // Changed rows are repainted, never laid out again (the cells are all
    // of the grid's size); a range repaints only its cells on screen, found
    // without a walk over every row of the range.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

protected slots:
    // The hovered cell follows the scroll from the pointer's last known
    // place: the pointer is not asked of the display server at every step.
    void verticalScrollbarValueChanged(int value) override;

    void openFile(const QModelIndex& index);

private:
    struct SShownRows
    {
        int first = 0; // the top-left cell's row
        int page = 0;  // cells of a screen; 0 when nothing shows
        int rows = 0;
    };
    SShownRows shownRows() const;
    // The view's row of a row of the browser model; -1 when it shows none.
    int shownRow(int modelRow) const;
    // The pictures of this page and the next stay while the memory caches
    // let others go.
    void pinShownPictures();
    // Reads the page before and the page after, so that their thumbnails
    // load before they scroll into view.
    void querySiblingPages();
    int applyVignetteSize(int size);
    // Drops the queued loads of rows more than a screen away from the shown
    // ones (and their wish for a full decode).
    void dropLoadsOutOfSight();
    // With emitSignals, a new cell size is told (vigntetteSizeChanged).
    void adjustGrid(bool keepColumnsCount, bool emitSignals);
    // Around the grid on its parent: a left click clears the selection,
    // Return opens the first selected image, other keys and the focus go to
    // the grid. Only while both are shown.
    bool parentEvent(QEvent* event);
    void followParent(QWidget* parent);
    void updateWheelStep();

    CFileBrowserModelBase* m_model = nullptr;
    FileBrowserDelegate* m_delegate = nullptr;
    int m_columnsCount = 4;
    int m_requestedSize = 0;
    int m_wantedColumns = 0; // 0: the requested size decides
    QTimer m_dropLoadsTimer;
    bool m_batchAvailable = true;
    // Files setOutOfDated named, until their change notice.
    QList<QFileInfo> m_awaitingChange;
    // The pointer over the viewport, in viewport coordinates; none when it is elsewhere.
    std::optional<QPoint> m_pointer;
};
