/*
 * Places a balloon menu beside a rectangle, the corner, so that it lies within the screens and its
 * arrow points at the corner. align() asks findPlacement() for the first arrow side and alignment
 * that fit, applies them to the menu and has reAlignArrowPos() move the arrow. If nothing fits, it
 * tries again with the part of the corner that is on the screens. The event filter runs this when
 * a menu gets its Show event. Coordinates are global except for the arrow position, which is the
 * menu's own.
 */
#include "balloonMenuAligner.h"

#include <balloonMenu/balloonMenu.h>

#include <loggerSupport/qovLog.h>

#include <QDebug>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

namespace {

QRect unionOfScreens()
{
    // The result is the bounding rectangle of the available areas. Without a screen it stays null,
    // and align() then gives up because no corner intersects it.
    QRect screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens = screens | screen->availableGeometry();
    return screens;
}

bool isVertical(Qt::ArrowType type)
{
    return type == Qt::UpArrow || type == Qt::DownArrow;
}

} // namespace

CBalloonMenuAligner::CBalloonMenuAligner()
    : m_screens(unionOfScreens())
{
}

CBalloonMenuAligner::CBalloonMenuAligner(const QRect& screens)
    : m_screens(screens)
{
}

Qt::ArrowType CBalloonMenuAligner::oppositeArrow(Qt::ArrowType type)
{
    switch (type) {
    case Qt::UpArrow:
        return Qt::DownArrow;
    case Qt::DownArrow:
        return Qt::UpArrow;
    case Qt::LeftArrow:
        return Qt::RightArrow;
    case Qt::RightArrow:
        return Qt::LeftArrow;
    default:
        ASSERT_BARE(false);
        return type;
    }
}

// Alignment 0 lines up the left or top edges of menu and corner, 1 centres the menu on the corner,
// and 2 lines up the right or bottom edges. The list holds the other values to try, in order.
QList<int> CBalloonMenuAligner::oppositeAligment(int alignment)
{
    switch (alignment) {
    case 0:
        return {2};
    case 1:
        return {0, 2};
    case 2:
        return {0};
    default:
        ASSERT_BARE(false);
        return {};
    }
}

QRect CBalloonMenuAligner::prefferedArea(Qt::ArrowType type, const QRect& corner) const
{
    const QRect& s = m_screens;
    switch (type) {
    case Qt::UpArrow:
        return QRect(QPoint(s.left(), corner.bottom()), QPoint(s.right(), s.bottom()));
    case Qt::DownArrow:
        return QRect(QPoint(s.left(), s.top()), QPoint(s.right(), corner.top()));
    case Qt::LeftArrow:
        return QRect(QPoint(corner.right(), s.top()), QPoint(s.right(), s.bottom()));
    case Qt::RightArrow:
        return QRect(QPoint(s.left(), s.top()), QPoint(corner.left(), s.bottom()));
    default:
        ASSERT_BARE(false);
        return {};
    }
}

// Keeps the size and moves only the position. For a corner at (100, 50) of 40 by 20 and a menu 200
// wide, an up arrow puts the top at 69 + 1 = 70. The left edge is 119 - 100 = 19 when centred and
// 100 for alignment 0; for alignment 2 the right edge is 139, so the left one is -60.
QRect CBalloonMenuAligner::calculateGeometry(const QRect& menuGeometry, Qt::ArrowType type, const QRect& corner,
                                             int alignment)
{
    QRect g = menuGeometry;
    const QPoint centre = corner.center();
    switch (type) {
    case Qt::UpArrow:
        g.moveTop(corner.bottom() + 1);
        g.moveLeft(centre.x() - g.width() / 2);
        break;
    case Qt::DownArrow:
        g.moveBottom(corner.top() - 1);
        g.moveLeft(centre.x() - g.width() / 2);
        break;
    case Qt::LeftArrow:
        g.moveLeft(corner.right() + 1);
        g.moveTop(centre.y() - g.height() / 2);
        break;
    case Qt::RightArrow:
        g.moveRight(corner.left() - 1);
        g.moveTop(centre.y() - g.height() / 2);
        break;
    default:
        break;
    }
    const bool vertical = isVertical(type);
    switch (alignment) {
    case 1:
        break;
    case 0:
        if (vertical)
            g.moveLeft(corner.left());
        else
            g.moveTop(corner.top());
        break;
    case 2:
        if (vertical)
            g.moveRight(corner.right());
        else
            g.moveBottom(corner.bottom());
        break;
    default:
        ASSERT_BARE(false);
        break;
    }
    return g;
}

std::optional<CBalloonMenuAligner::SPlacement> CBalloonMenuAligner::findPlacement(const QRect& menuGeometry,
                                                                                  Qt::ArrowType type,
                                                                                  const QRect& corner,
                                                                                  int alignment) const
{
    const Qt::ArrowType opposite = oppositeArrow(type);
    // The requested alignment is tried on both sides before another alignment is. An up arrow with
    // alignment 1 gives up 1, down 1, up 0, up 2, down 0, down 2, and the first that fits wins.
    QList<std::pair<Qt::ArrowType, int>> candidates{{type, alignment}, {opposite, alignment}};
    const QList<int> others = oppositeAligment(alignment);
    for (int other : others)
        candidates.append({type, other});
    for (int other : others)
        candidates.append({opposite, other});
    for (const auto& [candidateType, candidateAlignment] : candidates) {
        const QRect geometry = calculateGeometry(menuGeometry, candidateType, corner, candidateAlignment);
        if (prefferedArea(candidateType, corner).contains(geometry))
            return SPlacement{candidateType, candidateAlignment, geometry};
    }
    return std::nullopt;
}

bool CBalloonMenuAligner::align(const QRect& corner, int alignment, CBalloonMenu* menu) const
{
    ASSERT_X_RETURN_VALUE(menu, "No menu to align", false);
    if (!corner.intersects(m_screens)) {
        qWarning() << "CBalloonMenuAligner: corner rect" << corner << "is outside of the screen(-s)" << m_screens;
        return false;
    }
    const QRect menuGeometry = menu->geometry();
    QRect usedCorner = corner;
    bool clipped = false;
    std::optional<SPlacement> placement = findPlacement(menuGeometry, menu->arrowType(), corner, alignment);
    if (!placement) {
        // A corner that hangs over the edge of the screens can push each candidate out, so its
        // visible part is used instead. It is not empty, as the intersection was tested above.
        usedCorner = m_screens & corner;
        clipped = true;
        placement = findPlacement(menuGeometry, menu->arrowType(), usedCorner, alignment);
    }
    if (!placement) {
        qWarning() << "CBalloonMenuAligner: unable to align menu to corner rect" << corner;
        return false;
    }
    // Arrow type and geometry must be set before reAlignArrowPos(), which reads the type and maps
    // the corner through the menu's position.
    menu->setArrowType(placement->arrowType);
    menu->setGeometry(placement->geometry);
    if (!clipped) {
        reAlignArrowPos(corner, placement->alignment, menu);
        return true;
    }
    if (reAlignArrowPos(usedCorner, placement->alignment, menu))
        return true;
    if (!isVertical(placement->arrowType)) {
        // The arrow would reach into a rounded corner: try a vertical arrow.
        const int verticalAlignment = placement->arrowType == Qt::LeftArrow ? 0 : 2;
        // The search starts with an up arrow but may return a down arrow. It uses the geometry
        // from before the first placement, of which only the size counts.
        const auto vertical = findPlacement(menuGeometry, Qt::UpArrow, usedCorner, verticalAlignment);
        if (vertical) {
            menu->setArrowType(vertical->arrowType);
            menu->setGeometry(vertical->geometry);
            if (reAlignArrowPos(usedCorner, vertical->alignment, menu))
                return true;
        }
    }
    // The menu has been placed and only its arrow touches a rounded corner, so this still counts
    // as success.
    qWarning() << "Collision of arrow pos detected!";
    return true;
}

// Returns whether the arrow keeps clear of the rounded corners. With the menu's left edge at 100
// and the corner's centre at 119, the arrow is centred at 19, and one 17 wide starts at 10.5: fine
// for a radius of 0, a collision for a radius of 12.
bool CBalloonMenuAligner::reAlignArrowPos(const QRect& corner, int alignment, CBalloonMenu* menu)
{
    ASSERT_X_RETURN_VALUE(menu, "No menu", true);
    // A centred menu shares its centre with the corner, so a centred arrow already points at it.
    if (alignment == 1) {
        menu->setArrowPos(-1);
        return true;
    }
    const Qt::ArrowType type = menu->arrowType();
    const QPoint centre = menu->mapFromGlobal(corner.center());
    if (isVertical(type))
        menu->setArrowPos(std::max(-1, centre.x()));
    else if (type == Qt::LeftArrow || type == Qt::RightArrow)
        menu->setArrowPos(std::max(-1, centre.y()));
    const int r = menu->borderRadius();
    const QRect inner = menu->rect().adjusted(r, r, -r, -r);
    // Read only after setArrowPos(), since the rectangle follows from the position just stored.
    const QRect arrow = menu->arrowRect();
    if (isVertical(type))
        return arrow.left() >= inner.left() && arrow.right() <= inner.right();
    if (type == Qt::LeftArrow || type == Qt::RightArrow)
        return arrow.top() >= inner.top() && arrow.bottom() <= inner.bottom();
    ASSERT_BARE(false);
    return true;
}

CBalloonMenuAlignFilter::CBalloonMenuAlignFilter(const QRect& corner, QObject* parent)
    : QObject(parent)
    , m_corner(corner)
{
}

bool CBalloonMenuAlignFilter::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the event before the menu does, and passing it on below lets the menu handle
    // its Show event as usual.
    if (event->type() == QEvent::Show) {
        if (auto* menu = qobject_cast<CBalloonMenu*>(watched))
            CBalloonMenuAligner().align(m_corner, m_alignment, menu);
    }
    return QObject::eventFilter(watched, event);
}
