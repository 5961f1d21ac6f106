#pragma once

// FilmDelegate paints the film strip: section titles as grey text lines;
// each look as its thumbnail (dimmed until the real render arrives), its
// name, a favourite star right of the name and, on a selected or hovered
// item, an information mark left of it. It also carries the two marks'
// mouse logic for the view: the star previews its other state under the
// mouse and toggles the favourite on a press; a press and release on the
// information mark asks for the preset's description.

#include <previewViews/BaseTintoraDelegate.h>

#include <QBrush>
#include <QCursor>
#include <QIcon>
#include <QPersistentModelIndex>

class QAbstractItemView;
class QMouseEvent;

class FilmDelegate : public CBaseTintoraDelegate
{
    Q_OBJECT
public:
    explicit FilmDelegate(QObject* parent);
    ~FilmDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The marks of an item whose name rectangle is `nameRect`.
    static QRect favoriteRect(const QRect& nameRect);
    static QRect informationRect(const QRect& nameRect);
    // The star and the mark of the item at a view position.
    QRect favoriteRectAt(QAbstractItemView* view, const QModelIndex& index) const;
    QRect informationRectAt(QAbstractItemView* view, const QModelIndex& index) const;

    // Mouse logic the view calls; each returns whether it handled the event.
    bool processMouseMoveEvent(QAbstractItemView* view, QMouseEvent* event);
    bool processMouseMoveForFavoriteRect(QAbstractItemView* view, QMouseEvent* event);
    bool processMousePressEvent(QAbstractItemView* view, QMouseEvent* event);
    bool processMouseReleaseEvent(QAbstractItemView* view, QMouseEvent* event);
    void processLeaveEvent(QAbstractItemView* view, const QModelIndex& index);
    bool isOverInformationIcon(QAbstractItemView* view, const QPoint& pos) const;
    bool isOverFavoriteIcon(QAbstractItemView* view, const QPoint& pos) const;

    static bool isFavorite(const QModelIndex& index);
    static bool hasInformation(const QModelIndex& index);
    static bool toggleFavoriteStateForItem(QAbstractItemModel* model, const QModelIndex& index);

signals:
    void informationChecked(const QModelIndex& ndx);

protected:
    const QPen& borderPen() const override;
    QPointer<QValidator> editorValidator(QObject* parent) override;
    void textMargins(int& left, int& right) const override;
    void paintText(QPainter* painter, const QRect& textRect, const QModelIndex& index, const QStyle::State& state,
                   const QWidget* widget) const override;
    void paintPixmap(QPainter* painter, const QRect& thumbnailRect, const QModelIndex& index,
                     const QRect& optionRect) const override;

private:
    void forgetHoveredStar(QAbstractItemView* view);

    QBrush m_dimBrush{QColor(0, 0, 0, 127)};
    QCursor m_clickCursor;
    QCursor m_pointerCursor;
    QIcon m_favoriteIcon;
    QIcon m_informationIcon;
    QPersistentModelIndex m_hoveredFavoriteIndex;
    bool m_favoritePressed = false;
    bool m_informationPressed = false;
    QPointer<QValidator> m_validator;
};
