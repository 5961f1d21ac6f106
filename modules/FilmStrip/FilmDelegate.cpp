/*
 * Draws the items of the film strip and turns mouse events over their two marks into favourite
 * changes and a signal. Painting and hit testing both derive the marks from the name rectangle
 * through the same two static functions, so a mark moved there moves for both. The mouse handlers
 * record the hovered star and the pressed mark, then ask the viewport to repaint; paintText reads
 * that state to choose the icons. A click on the information mark needs a press, then a release
 * with no move off the marks between them.
 */
#include "FilmDelegate.h"

#include "filmRoles.h"

#include <dataModels/presetInfo/presetInfoManager.h>
#include <previewViews/painterPenBrushGuard.h>

#include <loggerSupport/qovLog.h>

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QToolTip>

#include <cmath>

namespace {

constexpr int kNameHeight = 20;
constexpr int kLeftInset = 14;
// Room for the star: favoriteRect leaves a gap of 1 pixel after the name and takes 11, so 3 of the
// 15 remain free.
constexpr int kRightInset = 15;
constexpr int kStarSide = 11;
constexpr int kInfoSide = 14;
constexpr int kMaxNameLength = 100;
const QSize kHeaderSize(400, 28);

// Puts the hot spot a quarter of the way in from the top left, (8, 8) for a 32 x 32 picture. If
// the picture does not load, the standard shape is used.
QCursor cursorFrom(const QString& path, Qt::CursorShape fallback)
{
    const QPixmap pixmap(path);
    return pixmap.isNull() ? QCursor(fallback) : QCursor(pixmap, pixmap.width() / 4, pixmap.height() / 4);
}

// Only the presence of the marker counts: a row whose marker holds false is still a header.
bool isHeader(const QModelIndex& index)
{
    return index.data(FilmRoles::kHeaderMarker).isValid();
}

} // namespace

FilmDelegate::FilmDelegate(QObject* parent)
    : CBaseTintoraDelegate(parent, QMargins(-1, -1, -1, -1), kNameHeight, 0)
    , m_clickCursor(cursorFrom(QStringLiteral(":/icons/backgroungs/cursor-pointer-click.png"), Qt::PointingHandCursor))
    , m_pointerCursor(cursorFrom(QStringLiteral(":/icons/backgroungs/cursor-pointer.png"), Qt::PointingHandCursor))
{
    // The icon modes stand for states here: Selected is a filled-in choice for the star and the
    // hover look for the information mark. paintText picks the mode itself.
    m_favoriteIcon.addFile(QStringLiteral(":/icons/stars/favorite.svg"), QSize(kStarSide, kStarSide), QIcon::Selected);
    m_favoriteIcon.addFile(QStringLiteral(":/icons/stars/favorite-notselected.svg"), QSize(kStarSide, kStarSide),
                           QIcon::Normal);
    const QSize info(kInfoSide, kInfoSide);
    m_informationIcon.addFile(QStringLiteral(":/icons/PresetInfo/info-icon-hover.svg"), info, QIcon::Selected);
    m_informationIcon.addFile(QStringLiteral(":/icons/PresetInfo/info-icon-default.svg"), info, QIcon::Normal);
    m_informationIcon.addFile(QStringLiteral(":/icons/PresetInfo/info-icon-disabled.svg"), info, QIcon::Disabled);
}

FilmDelegate::~FilmDelegate() = default;

QRect FilmDelegate::favoriteRect(const QRect& nameRect)
{
    // Centres the star vertically. bottom() is the last row inside a QRect, so the 10 is kStarSide
    // - 1 and must change with it. For a name 20 high at top 0, (19 - 10) * 0.5 = 4.5 rounds to 5.
    const int top = nameRect.top() + int(std::lround((nameRect.bottom() - nameRect.top() - 10) * 0.5));
    return QRect(nameRect.right() + 2, top, kStarSide, kStarSide);
}

QRect FilmDelegate::informationRect(const QRect& nameRect)
{
    // The same centring for the 14-pixel mark, with 13 as kInfoSide - 1: a name 20 high at top 0
    // gives 3. The mark ends right where the name begins.
    const int top = nameRect.top() + int(std::lround((nameRect.bottom() - nameRect.top() - 13) * 0.5));
    return QRect(nameRect.left() - kLeftInset, top, kInfoSide, kInfoSide);
}

QRect FilmDelegate::favoriteRectAt(QAbstractItemView* view, const QModelIndex& index) const
{
    // An empty rectangle contains no point, so headers and invalid indexes fail every hit test
    // without a check in the callers.
    if (!view || !index.isValid() || isHeader(index))
        return QRect();
    // visualRect is in viewport coordinates, so positions tested against the result must be too.
    return favoriteRect(textRect(itemRect(index, view->visualRect(index))));
}

QRect FilmDelegate::informationRectAt(QAbstractItemView* view, const QModelIndex& index) const
{
    if (!view || !index.isValid() || isHeader(index))
        return QRect();
    return informationRect(textRect(itemRect(index, view->visualRect(index))));
}

void FilmDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!painter)
        return;
    if (!isHeader(index)) {
        CBaseTintoraDelegate::paint(painter, option, index);
        return;
    }
    // Saved and restored so that the title's font and pen do not carry over to items painted
    // later.
    painter->save();
    QFont font(QStringLiteral("Roboto"));
    font.setPointSize(15);
    painter->setFont(font);
    painter->setPen(QColor(QStringLiteral("#999999")));
    painter->drawText(option.rect, Qt::AlignLeft, elidedText(font, index, option.rect.width()));
    painter->restore();
}

QSize FilmDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Naming QStyledItemDelegate bypasses any sizeHint of the direct base class.
    return isHeader(index) ? kHeaderSize : QStyledItemDelegate::sizeHint(option, index);
}

bool FilmDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                             const QModelIndex& index)
{
    if (event && view) {
        const QModelIndex under = view->indexAt(event->pos());
        QString tip;
        if (under.isValid() && favoriteRectAt(view, under).contains(event->pos()))
            tip = isFavorite(under) ? tr("Remove this preset from favorites") : tr("Mark this preset as favorite");
        else if (isOverInformationIcon(view, event->pos()))
            tip = tr("Show info");
        if (!tip.isEmpty()) {
            QToolTip::showText(event->globalPos(), tip, view, QRect());
            return true;
        }
    }
    return QAbstractItemDelegate::helpEvent(event, view, option, index);
}

bool FilmDelegate::isFavorite(const QModelIndex& index)
{
    return index.data(FilmRoles::kFavorite).toBool();
}

bool FilmDelegate::hasInformation(const QModelIndex& index)
{
    // Also decides whether the information mark reacts: without a description it gives no tooltip,
    // pointer cursor or click.
    return index.isValid()
           && Singleton<CPresetInfoManager>::instance().hasPresetInfo(index.data(FilmRoles::kId).toString());
}

bool FilmDelegate::toggleFavoriteStateForItem(QAbstractItemModel* model, const QModelIndex& index)
{
    ASSERT_X_RETURN_VALUE(model, "Wrong model used in FilmDelegate::toggleFavoriteStateForItem", false);
    return model->setData(index, !isFavorite(index), FilmRoles::kFavorite);
}

bool FilmDelegate::isOverInformationIcon(QAbstractItemView* view, const QPoint& pos) const
{
    if (!view)
        return false;
    const QModelIndex under = view->indexAt(pos);
    return hasInformation(under) && informationRectAt(view, under).contains(pos);
}

bool FilmDelegate::isOverFavoriteIcon(QAbstractItemView* view, const QPoint& pos) const
{
    if (!view)
        return false;
    const QModelIndex under = view->indexAt(pos);
    return under.isValid() && favoriteRectAt(view, under).contains(pos);
}

void FilmDelegate::forgetHoveredStar(QAbstractItemView* view)
{
    if (m_hoveredFavoriteIndex.isValid()) {
        // The old index is copied before it is cleared, as its rectangle is still needed to
        // repaint the star without the hover look.
        const QModelIndex previous = m_hoveredFavoriteIndex;
        m_hoveredFavoriteIndex = QPersistentModelIndex();
        if (view)
            view->viewport()->update(view->visualRect(previous));
    }
    // Dropping the presses here means that a move off both marks cancels a pending click on the
    // information mark.
    m_favoritePressed = false;
    m_informationPressed = false;
}

bool FilmDelegate::processMouseMoveForFavoriteRect(QAbstractItemView* view, QMouseEvent* event)
{
    ASSERT_X_RETURN_VALUE(view, "No view", false);
    ASSERT_X_RETURN_VALUE(event, "No event", false);
    const QPoint pos = event->position().toPoint();
    if (!isOverFavoriteIcon(view, pos))
        return false;
    // Set before the early return below, so the cursor follows the button even while the mouse
    // stays on one star.
    view->viewport()->setCursor(event->buttons().testFlag(Qt::LeftButton) ? m_clickCursor : m_pointerCursor);
    const QModelIndex under = view->indexAt(pos);
    // Staying on the same star must not reach forgetHoveredStar: that would clear
    // m_favoritePressed and bring the hover preview back right after a click.
    if (under == QModelIndex(m_hoveredFavoriteIndex))
        return true;
    forgetHoveredStar(view);
    m_hoveredFavoriteIndex = under;
    view->viewport()->update(view->visualRect(under));
    return true;
}

bool FilmDelegate::processMouseMoveEvent(QAbstractItemView* view, QMouseEvent* event)
{
    if (!view || !event)
        return false;
    if (processMouseMoveForFavoriteRect(view, event))
        return true;
    if (isOverInformationIcon(view, event->position().toPoint())) {
        view->viewport()->setCursor(m_pointerCursor);
        return true;
    }
    view->viewport()->setCursor(Qt::ArrowCursor);
    forgetHoveredStar(view);
    return false;
}

bool FilmDelegate::processMousePressEvent(QAbstractItemView* view, QMouseEvent* event)
{
    if (!view || !view->model() || !event || !event->buttons().testFlag(Qt::LeftButton))
        return false;
    const QPoint pos = event->position().toPoint();
    if (isOverFavoriteIcon(view, pos)) {
        // Set before the toggle because the repaint depends on it. Pressing an unset star makes it
        // a favourite; with the hover preview still active, paintText would show the opposite
        // state and the click would seem to have done nothing.
        m_favoritePressed = true;
        view->viewport()->setCursor(m_clickCursor);
        return toggleFavoriteStateForItem(view->model(), view->indexAt(pos));
    }
    if (isOverInformationIcon(view, pos)) {
        // Only notes the press; the signal waits for processMouseReleaseEvent.
        m_informationPressed = true;
        view->viewport()->setCursor(m_clickCursor);
    }
    return false;
}

bool FilmDelegate::processMouseReleaseEvent(QAbstractItemView* view, QMouseEvent* event)
{
    if (!event || !m_informationPressed || !isOverInformationIcon(view, event->position().toPoint()))
        return false;
    const QModelIndex under = view->indexAt(event->position().toPoint());
    // Cleared before the signal, so a slot that runs its own event loop finds no press pending.
    m_informationPressed = false;
    emit informationChecked(under);
    view->viewport()->update();
    view->viewport()->setCursor(m_pointerCursor);
    return false;
}

void FilmDelegate::processLeaveEvent(QAbstractItemView* view, const QModelIndex& index)
{
    if (view)
        forgetHoveredStar(view);
    // forgetHoveredStar has done this already unless the view is null.
    m_favoritePressed = false;
    m_informationPressed = false;
    // The given index becomes the hovered star; an invalid one leaves none.
    m_hoveredFavoriteIndex = index;
}

const QPen& FilmDelegate::borderPen() const
{
    // Static because the caller gets a reference that must outlive this call.
    static const QPen none(Qt::NoPen);
    return none;
}

QPointer<QValidator> FilmDelegate::editorValidator(QObject* parent)
{
    // The validator belongs to the parent of the call that created it. If that parent is
    // destroyed, the QPointer becomes null and the next call builds a new one.
    if (!m_validator) {
        // A name that can be a file name: no \ / : * ? " < > | nor control
        // characters, at most 100 characters.
        static const QRegularExpression name(QStringLiteral("[^\\\\/:*?\"<>|\\x00-\\x1f]{0,%1}").arg(kMaxNameLength));
        m_validator = new QRegularExpressionValidator(name, parent);
        setValidator(m_validator);
    }
    return m_validator;
}

void FilmDelegate::textMargins(int& left, int& right) const
{
    left = kLeftInset;
    right = kRightInset;
}

void FilmDelegate::paintText(QPainter* painter, const QRect& textRect, const QModelIndex& index,
                             const QStyle::State& state, const QWidget* widget) const
{
    if (!painter)
        return;
    CBaseTintoraDelegate::paintText(painter, textRect, index, state, widget);

    const bool hover = !m_favoritePressed && index == QModelIndex(m_hoveredFavoriteIndex);
    const bool favorite = isFavorite(index);
    // Hovering the star shows the state a click would give.
    const QIcon::Mode starMode = favorite != hover ? QIcon::Selected : QIcon::Normal;
    m_favoriteIcon.paint(painter, favoriteRect(textRect), Qt::AlignCenter, starMode, QIcon::Off);

    // The star is drawn on every look, the information mark only on selected or hovered ones.
    if (!state.testFlag(QStyle::State_Selected) && !state.testFlag(QStyle::State_MouseOver))
        return;
    const QRect info = informationRect(textRect);
    bool over = false;
    // The style state tells only that the mouse is over the item, so the cursor position is
    // checked against the mark itself. With a widget that is no item view, the mark never gets its
    // hover look.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(widget))
        over = info.contains(view->viewport()->mapFromGlobal(QCursor::pos()));
    // A missing description wins over hovering.
    const QIcon::Mode infoMode = !hasInformation(index) ? QIcon::Disabled : over ? QIcon::Selected : QIcon::Normal;
    m_informationIcon.paint(painter, info, Qt::AlignCenter, infoMode, QIcon::Off);
}

void FilmDelegate::paintPixmap(QPainter* painter, const QRect& thumbnailRect, const QModelIndex& index,
                               const QRect& /*optionRect*/) const
{
    if (!painter || !index.isValid())
        return;
    const QPixmap pixmap = index.data(Qt::DecorationRole).value<QPixmap>();
    if (pixmap.isNull())
        return;
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Fits the picture inside the rectangle without distortion: 200 x 100 in 100 x 80 becomes 100
    // x 50. Smaller pictures are enlarged.
    const QSize fitted = pixmap.size().scaled(thumbnailRect.size(), Qt::KeepAspectRatio);
    painter->translate(thumbnailRect.center());
    // The origin now lies at the thumbnail's centre, so half the size is subtracted on each axis.
    const QRect target(-(fitted.width() / 2), -(fitted.height() / 2), fitted.width(), fitted.height());
    painter->drawPixmap(target, pixmap);
    if (index.data(FilmRoles::kNoThumbnail).toBool())
        painter->fillRect(target, m_dimBrush);
    painter->restore();
}
