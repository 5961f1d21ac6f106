#pragma once

// FilmView: the list of the film strip. Clicks, double clicks, keys and the
// context menu become requests (apply, update, rename, delete, export, mark
// as favourite) that others carry out; it keeps the selected preset across
// filtering, tells the model which ids are on screen and on the pages next
// to it, pauses thumbnail work while the user scrolls, paints a message when
// nothing matches, fades its content in after a filter change, and saves the
// selected preset with the interface state.

#include <utilsWidgets/widgets/serializableImpl.h>
#include <utilsDll/tasks/singleshotTimer.h>

#include <QListView>
#include <QPointer>

class FilmDelegate;

class FilmView : public QListView, public SerializableUiImpl
{
    Q_OBJECT
    Q_INTERFACES(SerializableUiImpl)
    Q_PROPERTY(float opacity READ opacity WRITE setOpacity)
public:
    static constexpr char kSelectedPresetKey[] = "SERIALIZED_PARAM_FILM_VIEW_SELECTED_PRESET_ID";

    explicit FilmView(QWidget* parent = nullptr);
    ~FilmView() override;

    void setModel(QAbstractItemModel* model) override;

    // The first row whose id equals `id` exactly.
    QModelIndex indexById(const QString& id) const;
    // The laid-out row of `id` (ignoring case); invalid when not exactly one.
    QModelIndex sortedIndex(const QString& id) const;
    // Selects, scrolls to and applies the row.
    void selectIndex(const QModelIndex& index, QAbstractItemView::ScrollHint hint);
    // Home, End and the arrows.
    void selectFilm(QKeyEvent* event);
    void commitAndCloseEditor();
    void applyTwoColumnsSetting();
    void setTimeMachineMode(bool on);
    void emitViewportSizeChanged();
    void emitHiddenSelection();

    bool isApplyingPreset() const { return m_bApplyingPreset; }
    bool isTwoColumns() const { return m_bTwoColumns; }
    const QString& hiddenSelectedId() const { return m_hiddenSelectedId; }
    void setHiddenSelectedId(const QString& id) { m_hiddenSelectedId = id; }
    FilmDelegate* filmDelegate() const;

    float opacity() const { return m_opacity; }
    void setOpacity(float opacity);

    // The interface state: the selected (or filtered-out selected) preset.
    QByteArray serializeExclusive() const override;
    void deserializeExclusive(const QByteArray& bytes) override;
    QObject* getObject() override { return this; }
    const QObject* getObject() const override { return this; }

    QModelIndex currentIndexWithDescription(const QModelIndex& index = QModelIndex()) const;
    QModelIndex nextIndexWithDescription(const QModelIndex& index = QModelIndex()) const;
    QModelIndex previousIndexWithDescripton(const QModelIndex& index = QModelIndex()) const;

signals:
    void applyPreset(const QString& presetID);
    void updatePreset(const QString& presetID);
    void enableThumbnailProcessing(bool bEnable);
    void deleteCustomPresetRequired(const QString& presetID, bool bIsFavorite);
    void exportPreset(const QString& presetID);
    void sizeChanged(const QSize& size);
    void switchToSettings();
    void pagesContentChanged(const QStringList& currentPage, const QStringList& topPage, const QStringList& bottomPage);
    void requestShowPresetInfo(const QString& id = QString());
    void requestShowPresetInfoIfHidden(const QString& id = QString());
    void requestEnableSelectPresetInfo(bool previousAvailable, bool nextAvailable);
    void resetSettings();
    void selectionChanged(const QString& presetId);
    void textChanged(const QString& text, const QString& id, bool editorDestroyed);

public slots:
    void closeEditor(QWidget* pEditor, QAbstractItemDelegate::EndEditHint hint) override;
    void onResolveThumbnails();
    void onMouseClickDelayCall();
    void updateHoveredIndex();
    void emitPresetInfoChecked(const QModelIndex& index);
    void onModelChangedChanged();
    void attemptToRestoreHiddenSelection();
    void applyDelayedFadeEffect();
    void delayUpToDatePagesForModel();
    void upToDatePagesForModel();
    void applyFadeEffect();
    void selectPreviousPresetWithDescription();
    void selectNextPresetWithDescription();
    void filterCriteriaChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    // The tiles were laid out again: the hover frame follows the tile now
    // under the pointer, not the one that was.
    void updateGeometries() override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    // Notes which tile a tool tip is shown for.
    bool viewportEvent(QEvent* event) override;

private:
    bool isOnNameStrip(const QPoint& pos) const;
    bool isPointerOverViewport(const QPoint& global) const;
    // A tool tip shown for a tile that moved away from under the pointer
    // names the tile now there, or goes.
    void refreshToolTip(const QPoint& global, bool overViewport);
    void paintEmptyState(QPainter& painter);
    QString idOf(const QModelIndex& index) const;
    void emitDescriptionNavigation(const QModelIndex& index = QModelIndex());
    // The first row from `row` on, stepping by `direction` (1 or -1) and
    // wrapping at the ends, that is a preset and not a section title; -1
    // when the model holds none.
    int tileFrom(int row, int direction) const;

    float m_opacity = 0;
    QSize m_reportedSize;
    bool m_bApplyingPreset = false;
    QPointer<FilmDelegate> m_delegate;
    bool m_bTwoColumns = true;
    bool m_bScrollOnShow = false;
    QPersistentModelIndex m_toolTipIndex;
    QRect m_toolTipRect;
    QString m_clickedPresetId;
    QString m_hiddenSelectedId;
    bool m_bTimeMachineMode = false;
    SingleshotTimer m_restoreSelectionTimer;
    SingleshotTimer m_pagesTimer;
    SingleshotTimer m_fadeTimer;
    SingleshotTimer m_clickTimer;
    SingleshotTimer m_thumbnailsTimer;
};
