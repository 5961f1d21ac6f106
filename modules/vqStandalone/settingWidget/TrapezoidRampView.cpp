/*
 * Paints the owner's corner values and turns mouse input into calls back to that owner; the view
 * keeps no corner values of its own beyond a snapshot for band drags. A press picks a gripper or
 * the band between the rows, moves go to dragCorner or dragBand, and the release clears the drag
 * state before finishDrag. Grippers near the ends are drawn squeezed inwards, so drawing and hit
 * testing share gripperCentre, and dragging runs the inverse mapping to find the corner under the
 * cursor.
 */
#include "TrapezoidRampView.h"

#include "TrapezoidWidget.h"

#include <QHash>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The grippers' icons are 10 by 7 pixels.
constexpr int kGripperHeight = 7;
constexpr double kGripperHalf = 5;

// Loads a pixmap on first use and keeps it for later paints. The reference points into the hash,
// and a later insertion may move its entries, so use it before asking for another icon.
const QPixmap& icon(const char* name)
{
    static QHash<QByteArray, QPixmap> loaded;
    auto found = loaded.find(name);
    if (found == loaded.end())
        found = loaded.insert(name, QPixmap(QStringLiteral(":/icons/trapezoid/%1.svg").arg(QLatin1String(name))));
    return found.value();
}

// The triangle between a foot and its shoulder, fading out towards the foot.
void fillSlope(QPainter& painter, double foot, double shoulder, const QColor& colour, double top, double bottom)
{
    // A vertical edge has no area to fill and would give the gradient zero length.
    if (foot == shoulder)
        return;
    // The same colour with zero alpha, so that only the opacity changes along the slope and not
    // the hue.
    QColor clear = colour;
    clear.setAlpha(0);
    QLinearGradient fade(foot, 0, shoulder, 0);
    fade.setColorAt(0, clear);
    fade.setColorAt(1, colour);
    QPainterPath slope;
    slope.moveTo(foot, bottom);
    slope.lineTo(shoulder, bottom);
    slope.lineTo(shoulder, top);
    slope.closeSubpath();
    painter.fillPath(slope, fade);
}

bool isShoulder(int corner)
{
    return corner == CTrapezoidRange::L2 || corner == CTrapezoidRange::R1;
}

} // namespace

CTrapezoidRampView::CTrapezoidRampView(TrapezoidWidget* owner)
    : QWidget(owner)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("trapezoidRamp"));
    setFixedHeight(kHeight);
    // Room for four icons of 10 pixels side by side, 40 in total.
    setMinimumWidth(4 * int(kGripperHalf) * 2);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CTrapezoidRampView::setShouldersOnTop(bool onTop)
{
    m_shouldersOnTop = onTop;
    update();
}

bool CTrapezoidRampView::isOnTop(int corner) const
{
    // Shoulders and feet sit on opposite rows: with the flag off, the comparison is true for the
    // feet instead.
    return isShoulder(corner) == m_shouldersOnTop;
}

double CTrapezoidRampView::xOf(double value) const
{
    return width() * value;
}

double CTrapezoidRampView::valueOf(double x) const
{
    // A view without width has no scale, so 0 stands in for the division.
    return width() == 0 ? 0.0 : x / width();
}

QPoint CTrapezoidRampView::gripperCentre(int corner) const
{
    // The squeezed position, not the corner's true x; the two differ within the outer bands of the
    // view.
    const double centre = TrapezoidGeometry::gripperCentre(xOf(m_owner->range().value(corner)), width(), kGripperHalf);
    const int y = isOnTop(corner) ? kGripperHeight / 2 : height() - kGripperHeight / 2 - 1;
    return QPoint(int(std::lround(centre)), y);
}

const QPixmap& CTrapezoidRampView::gripperPixmap(int corner) const
{
    // With no gripper pressed the optional is empty and equals no corner, so the still icons are
    // chosen.
    const bool pressed = m_pressedCorner == corner;
    if (!isOnTop(corner))
        return icon(pressed ? "black-arrow-up-active" : "black-arrow-up-still");
    // On the top row the two right corners get the white arrow and the two left ones the black;
    // the bottom row uses the black upward arrow for both sides.
    if (corner >= CTrapezoidRange::R1)
        return icon(pressed ? "white-arrow-active" : "white-arrow-still");
    return icon(pressed ? "black-arrow-down-active" : "black-arrow-down-still");
}

std::optional<int> CTrapezoidRampView::gripperAt(const QPoint& point) const
{
    if (!m_owner->isTrapezoidVisible())
        return std::nullopt;
    // At the fixed height of 60 the rows take y up to 7 and from 52 on; a point between them
    // belongs to the band.
    const bool top = point.y() <= kGripperHeight;
    const bool bottom = point.y() >= height() - kGripperHeight - 1;
    if (!top && !bottom)
        return std::nullopt;
    std::optional<int> best;
    // Starting at 6 with a strict comparison, a gripper is hit up to 5 pixels from its centre; the
    // corner pressed last also wins the tie at exactly 6.
    double bestDistance = kGripperHalf + 1;
    for (int corner = 0; corner < CTrapezoidRange::CornerCount; ++corner) {
        if (isOnTop(corner) != top)
            continue;
        const double distance = std::abs(point.x() - gripperCentre(corner).x());
        // Of two grippers on one spot the one dragged last lies on top.
        const bool closer = distance < bestDistance || (distance == bestDistance && corner == m_lastPressedCorner);
        if (closer) {
            best = corner;
            bestDistance = distance;
        }
    }
    return best;
}

// Fills one trapezoid with feet at `a` and `d` and shoulders at `b` and `c`, all in view x. A side
// whose foot equals its shoulder is drawn as a plain edge, without slope or dashed line, which the
// inverted drawing relies on at the view's borders.
void CTrapezoidRampView::paintShape(QPainter& painter, double a, double b, double c, double d, double top,
                                    double bottom) const
{
    const QColor colour = m_owner->selectionColour();
    painter.setPen(Qt::NoPen);
    painter.fillRect(QRectF(QPointF(b, top), QPointF(c, bottom)), colour);
    fillSlope(painter, a, b, colour, top, bottom);
    fillSlope(painter, d, c, colour, top, bottom);
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    if (a != b)
        painter.drawLine(QPointF(b, top), QPointF(b, bottom));
    if (c != d)
        painter.drawLine(QPointF(c, top), QPointF(c, bottom));
}

void CTrapezoidRampView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // The ramp leaves one icon's height free above and below for the grippers.
    const double top = kGripperHeight;
    const double bottom = height() - kGripperHeight;
    QLinearGradient ramp(0, 0, width(), 0);
    ramp.setColorAt(0, Qt::black);
    ramp.setColorAt(1, Qt::white);
    painter.fillRect(QRectF(QPointF(0, top), QPointF(width(), bottom)), ramp);
    if (!m_owner->isTrapezoidVisible())
        return;
    const CTrapezoidRange& range = m_owner->range();
    const double x1 = xOf(range.value(CTrapezoidRange::L1));
    const double x2 = xOf(range.value(CTrapezoidRange::L2));
    const double x3 = xOf(range.value(CTrapezoidRange::R1));
    const double x4 = xOf(range.value(CTrapezoidRange::R2));
    // Inverted, the selection is what lies outside the trapezoid, drawn as two shapes whose outer
    // sides are upright at the borders. With l1 at 0.2 and l2 at 0.4 in a view 100 wide, the left
    // shape is solid from 0 to 20 and fades out at 40; the right one mirrors it from r1 to r2.
    if (m_owner->isInverted()) {
        paintShape(painter, 0, 0, x1, x2, top, bottom);
        paintShape(painter, x3, x4, width(), width(), top, bottom);
    } else {
        paintShape(painter, x1, x2, x3, x4, top, bottom);
    }
    // The gripper dragged last is drawn last, over a neighbour.
    for (int pass = 0; pass < 2; ++pass) {
        for (int corner = 0; corner < CTrapezoidRange::CornerCount; ++corner) {
            // The first pass skips the corner pressed last, the second draws just that one.
            if ((corner == m_lastPressedCorner) != (pass == 1))
                continue;
            const QPixmap& pixmap = gripperPixmap(corner);
            const QPoint centre = gripperCentre(corner);
            const int y = isOnTop(corner) ? 0 : height() - kGripperHeight;
            painter.drawPixmap(int(centre.x() - kGripperHalf), y, pixmap);
        }
    }
}

void CTrapezoidRampView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_owner->isTrapezoidVisible()) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_moved = false;
    const QPoint point = event->position().toPoint();
    if (const std::optional<int> corner = gripperAt(point)) {
        // m_pressedCorner lasts for this drag, while m_lastPressedCorner stays after the release
        // to decide stacking and ties between overlapping grippers.
        m_pressedCorner = corner;
        m_lastPressedCorner = *corner;
        const CTrapezoidRange& range = m_owner->range();
        // The distance runs from the shoulder's drawn gripper to the foot's true x. The move
        // handler must measure from the drawn gripper too, or the foot would jump inside the
        // squeezed bands.
        if (*corner == CTrapezoidRange::L2)
            m_linkOffset = gripperCentre(CTrapezoidRange::L2).x() - xOf(range.value(CTrapezoidRange::L1));
        else if (*corner == CTrapezoidRange::R1)
            m_linkOffset = xOf(range.value(CTrapezoidRange::R2)) - gripperCentre(CTrapezoidRange::R1).x();
        update();
        return;
    }
    if (point.y() > kGripperHeight && point.y() < height() - kGripperHeight - 1) {
        // The press position, width and range are frozen here, so each move is worked out from the
        // start of the drag and rounding or clamping does not add up between moves.
        m_bandPressX = event->position().x();
        m_bandPressWidth = width();
        m_bandStart = m_owner->trapezoidState();
    }
}

void CTrapezoidRampView::mouseMoveEvent(QMouseEvent* event)
{
    const double x = event->position().x();
    if (m_pressedCorner) {
        const int corner = *m_pressedCorner;
        // The cursor marks the gripper's centre, so the squeeze is undone first. Near the borders
        // the result can fall outside the view, and setCorner ignores values outside 0..1, hence
        // the clamp.
        const double target = std::clamp(TrapezoidGeometry::cornerForGripper(x, width(), kGripperHalf), 0.0,
                                         double(width()));
        // A shoulder takes its foot along by the same displayed distance.
        std::optional<std::pair<int, double>> follower;
        // Where the gripper will be drawn after the clamp, the same basis on which m_linkOffset
        // was measured.
        const double shown = TrapezoidGeometry::gripperCentre(target, width(), kGripperHalf);
        if (corner == CTrapezoidRange::L2)
            follower = std::make_pair(int(CTrapezoidRange::L1),
                                      valueOf(std::clamp(shown - m_linkOffset, 0.0, double(width()))));
        else if (corner == CTrapezoidRange::R1)
            follower = std::make_pair(int(CTrapezoidRange::R2),
                                      valueOf(std::clamp(shown + m_linkOffset, 0.0, double(width()))));
        const TrapezoidPoints before = m_owner->trapezoidState();
        m_owner->dragCorner(corner, valueOf(target), follower);
        // Once a move has changed the state this stays true for the rest of the drag, even if the
        // corners return to where they began.
        m_moved = m_moved || !(before == m_owner->trapezoidState());
        update();
        return;
    }
    if (m_bandPressX) {
        // The cursor's travel as a fraction of the view, the unit of the corner values: 20 pixels
        // in a view 200 wide are 0.1.
        const double d = m_bandPressWidth == 0 ? 0.0 : (x - *m_bandPressX) / m_bandPressWidth;
        if (d == 0.0)
            return;
        const TrapezoidPoints before = m_owner->trapezoidState();
        m_owner->dragBand(CTrapezoidRange::shifted(m_bandStart, d));
        m_moved = m_moved || !(before == m_owner->trapezoidState());
        update();
    }
}

void CTrapezoidRampView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isDragging()) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The drag state is cleared before finishDrag, so isDragging() is already false for whoever
    // receives dragFinished.
    m_pressedCorner.reset();
    m_bandPressX.reset();
    update();
    m_owner->finishDrag(m_moved);
    m_moved = false;
}
