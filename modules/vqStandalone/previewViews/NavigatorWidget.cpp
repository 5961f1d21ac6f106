/*
 * Draws a frame over a thumbnail to mark the visible part of a picture, and turns mouse input on
 * the thumbnail into scroll fractions. Sizes and fractions come in through
 * CNavigatorPanel::onSetParam and setParam, which starts a zero timer, and recalculateFrameRect
 * then places the frame. In the other direction moveFrameTo shifts the frame under the pointer and
 * emits changeProportion, which the panel passes on. Both directions use the same scale, where 0
 * is the left or top end of the frame's free room and 1 the right or bottom end.
 */
#include "NavigatorWidget.h"

#include <graphicView/StyledGraphicsView.h>
#include <uiControls/AnimationManager.h>
#include <utilsDll/tasks/singleshotTimer.h>
#include <vqZoomController/ZoomController.h>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
// Qt compares floating point corners and sizes approximately, so rounding noise does not count as
// a move.
bool sameRect(const QRectF& a, const QRectF& b)
{
    return a.topLeft() == b.topLeft() && a.size() == b.size();
}

// The dragging hand of the preview views, centred on the pointer; a program
// without the window's cursors gets the system's closed hand.
QCursor dragCursor()
{
    const QPixmap hand(QStringLiteral(":/icons/cursors/draging.png"));
    return hand.isNull() ? QCursor(Qt::ClosedHandCursor) : QCursor(hand, -1, -1);
}
} // namespace

CNavigatorWidget2::CNavigatorWidget2(QWidget* parent)
    : CIconViewer(parent)
    , m_frameBrush(QColor(QStringLiteral("#999999")))
    , m_framePen(QBrush(QColor(QStringLiteral("#171717"))), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin)
    , m_dragCursor(dragCursor())
    , m_timer(std::make_unique<SingleshotTimer>(0))
{
    setShowShadow(false);
    setAspectRatio(Qt::KeepAspectRatio);
    connect(m_timer.get(), &QTimer::timeout, this, &CNavigatorWidget2::recalculateFrameRect);
}

// Defined here because the header only declares SingleshotTimer, and unique_ptr needs the full
// type to delete it.
CNavigatorWidget2::~CNavigatorWidget2() = default;

bool CNavigatorWidget2::isRecalculationPending() const
{
    return m_timer->isActive();
}

void CNavigatorWidget2::setParam(QSizeF pictureSize, QSizeF viewSize, double left, double top)
{
    // Unchanged values must not restart the timer. The sizes start at -1 by -1, so a first call
    // with real sizes always gets through.
    if (pictureSize == m_pictureSize && viewSize == m_viewSize && isFuzzyEqual(left, m_left)
        && isFuzzyEqual(top, m_top)) {
        return;
    }
    m_pictureSize = pictureSize;
    m_viewSize = viewSize;
    m_left = left;
    m_top = top;
    // Several calls before control returns to the event loop end in one recalculation with the
    // last values.
    m_timer->start(0);
}

void CNavigatorWidget2::recalculateFrameRect()
{
    // Other code calls this directly too; stopping the timer drops a pending pass that would
    // repeat the same work.
    m_timer->stop();
    const bool wide = m_pictureSize.width() > m_viewSize.width();
    const bool tall = m_pictureSize.height() > m_viewSize.height();
    const QRectF thumbnail(outputRect());
    // The whole picture is visible, so the frame covers the thumbnail. mousePressEvent recognises
    // this state and starts no drag.
    if (!wide && !tall) {
        m_frame = thumbnail;
        update();
        return;
    }
    // The visible share of each axis. A picture 2000 wide in a view of 500 gives 0.25, so a
    // thumbnail 200 wide gets a frame 50 wide; an axis that fits gets the full length.
    const double sx = wide ? m_viewSize.width() / m_pictureSize.width() : 1.0;
    const double sy = tall ? m_viewSize.height() / m_pictureSize.height() : 1.0;
    if (CZoomController::instance().currentZoom() <= kFrameResizeMaxZoom) {
        m_frame.setSize(QSizeF(thumbnail.width() * sx, thumbnail.height() * sy));
    }
    const double w = m_frame.width();
    const double h = m_frame.height();
    // The fraction spreads over the room the frame leaves free. With a thumbnail of 200, a frame
    // of 50 and m_left 0.5, the centre lies 150 * 0.5 + 25 = 100 from the thumbnail's left edge.
    m_frame.moveCenter(QPointF(thumbnail.x() + (thumbnail.width() - w) * m_left + w * 0.5,
                               thumbnail.y() + (thumbnail.height() - h) * m_top + h * 0.5));
    update();
}

// Centres the frame on the pointer, holds it inside the thumbnail and reports the new scroll
// fractions.
void CNavigatorWidget2::moveFrameTo(QPoint pos)
{
    QRectF frame = m_frame;
    const double dx = pos.x() - frame.center().x();
    const double dy = pos.y() - frame.center().y();
    frame.moveCenter(pos);
    const QRectF bounds(outputRect());
    // Only the side the frame moves towards is checked. With bounds from 10 to 210 and a frame 50
    // wide, pointer x 200 puts the left edge at 175; the right edge would be at 225, so the left
    // edge is set back to 160.
    if (dx < 0 && frame.left() < bounds.left()) {
        frame.moveLeft(bounds.left());
    } else if (dx > 0 && frame.left() + frame.width() > bounds.left() + bounds.width()) {
        frame.moveLeft(bounds.left() + bounds.width() - frame.width());
    }
    if (dy < 0 && frame.top() < bounds.top()) {
        frame.moveTop(bounds.top());
    } else if (dy > 0 && frame.top() + frame.height() > bounds.top() + bounds.height()) {
        frame.moveTop(bounds.top() + bounds.height() - frame.height());
    }
    // Dragging on against an edge leaves the frame where it was, and no signal is sent.
    if (sameRect(frame, m_frame)) {
        return;
    }
    // Continuing the example, the room is 200 - 50 = 150 and the frame's left edge lies 150 from
    // the bounds, so x becomes 1. m_left and m_top are not changed here; they follow when setParam
    // brings the new values back.
    const double roomX = bounds.width() - frame.width();
    const double roomY = bounds.height() - frame.height();
    // No room on an axis (or no move along it): that axis keeps its scroll position.
    const double x = (dx != 0 && roomX > 0) ? (frame.left() - bounds.left()) / roomX : m_left;
    const double y = (dy != 0 && roomY > 0) ? (frame.top() - bounds.top()) / roomY : m_top;
    m_frame = frame;
    update();
    emit changeProportion(x, y);
}

void CNavigatorWidget2::resizeEvent(QResizeEvent* event)
{
    CIconViewer::resizeEvent(event);
    // The thumbnail's rectangle depends on the widget's size, so the frame must be placed anew
    // even though no parameter changed.
    m_timer->start(0);
}

void CNavigatorWidget2::mousePressEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) && !sameRect(m_frame, QRectF(outputRect()))) {
        m_pressPosition = event->position().toPoint();
        setCursor(m_dragCursor);
    }
    CIconViewer::mousePressEvent(event);
}

void CNavigatorWidget2::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) && m_pressPosition) {
        moveFrameTo(event->position().toPoint());
    }
    CIconViewer::mouseMoveEvent(event);
}

void CNavigatorWidget2::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressPosition) {
        // A release at the very point of the press is a click, and the frame jumps there; a drag
        // has already moved the frame through mouseMoveEvent.
        if (event->position().toPoint() == *m_pressPosition) {
            moveFrameTo(event->position().toPoint());
        }
        setCursor(Qt::ArrowCursor);
        m_pressPosition.reset();
    }
    CIconViewer::mouseReleaseEvent(event);
}

void CNavigatorWidget2::paintEvent(QPaintEvent* event)
{
    CIconViewer::paintEvent(event);
    if (isEmpty()) {
        return;
    }
    // Until a frame size has been calculated the ring goes round the whole thumbnail.
    const QRectF ring = (m_frame.width() > 0 && m_frame.height() > 0) ? m_frame : QRectF(outputRect());
    QPainterPath path;
    path.addRect(ring);
    // Under the path's default odd-even fill the inner rectangle is a hole, so the brush fills
    // only a band two pixels wide and the thumbnail stays visible inside it.
    path.addRect(ring.adjusted(2, 2, -2, -2));
    QPainter painter(this);
    painter.setBrush(m_frameBrush);
    painter.setPen(m_framePen);
    painter.drawPath(path);
}

CNavigatorPanel::CNavigatorPanel(QWidget* parent, bool drawBackground)
    : QWidget(parent)
    , m_drawBackground(drawBackground)
{
    setObjectName(QStringLiteral("navigatorPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 15);
    m_navigator = new CNavigatorWidget2(this);
    layout->addWidget(m_navigator);
    connect(m_navigator, &CNavigatorWidget2::changeProportion, this, &CNavigatorPanel::changeProportion);
    setFixedHeight(kHeight);
}

void CNavigatorPanel::onSetParam(QSizeF pictureSize, QSizeF viewSize, double fLeftOffset, double fTopOffset)
{
    m_navigator->setParam(pictureSize, viewSize, fLeftOffset, fTopOffset);
}

void CNavigatorPanel::onSetPixmap(QPixmap pixmap)
{
    m_navigator->setPixmap(pixmap);
    // Done at once instead of through setParam, which would return early for a new pixmap with the
    // same sizes and fractions.
    m_navigator->recalculateFrameRect();
}

void CNavigatorPanel::animatedShow(bool bShow)
{
    CAnimationManager::startAnimation(this, bShow ? CAnimationManager::ExpandHeight : CAnimationManager::CollapseHeight,
                                      kHeight);
}

void CNavigatorPanel::paintEvent(QPaintEvent*)
{
    if (!m_drawBackground) {
        return;
    }
    const QRect r = rect();
    QPainter painter(this);
    painter.setPen(Qt::transparent);
    painter.setBrush(QColor(QStringLiteral("#1b1b1b")));
    // The first and last columns and the two bottom rows stay unpainted: at a height of 218 the
    // border's lower line lies on row 215.
    painter.drawRect(QRect(QPoint(r.left() + 1, r.top()), QPoint(r.right() - 1, r.bottom() - 2)));
    painter.setPen(QColor(QStringLiteral("#171717")));
    painter.setBrush(Qt::NoBrush);
    const QPoint bottomLeft(r.left() + 1, r.bottom() - 2);
    const QPoint bottomRight(r.right() - 1, r.bottom() - 2);
    const QPoint topRight(r.right() - 1, r.top());
    const QPoint topLeft(r.left() + 1, r.top());
    painter.drawLine(bottomLeft, bottomRight);
    painter.drawLine(bottomRight, topRight);
    painter.drawLine(topRight, topLeft);
    painter.drawLine(topLeft, bottomLeft);
}
