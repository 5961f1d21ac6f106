/*
 * Places a floating panel relative to its anchor and paints its rounded background. An event
 * filter on the anchor and the parent notices their moves and resizes and schedules
 * updatePosition(), which does the placing.
 */
#include "FloatingWidget.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {

constexpr int kGapAboveAnchor = 10;
constexpr qreal kCornerRadius = 10.0;
const QColor kBackground(0x23, 0x23, 0x23, 168);

} // namespace

FloatingWidget::FloatingWidget()
    : QWidget(nullptr)
{
}

void FloatingWidget::setAnchorWidget(QWidget* anchor)
{
    if (!anchor)
        return;
    m_anchor = anchor;
    anchor->installEventFilter(this);
    updatePosition();
}

void FloatingWidget::updatePosition()
{
    QWidget* parent = parentWidget();
    if (!m_anchor || !parent)
        return;
    // The minimum height stands for the panel's height: with 90 the offset is -100, which leaves
    // the gap of 10 under the panel.
    const QPoint aboveAnchor(0, -(minimumHeight() + kGapAboveAnchor));
    // The way through global coordinates works wherever the anchor sits in the widget tree.
    QPoint place = parent->mapFromGlobal(m_anchor->mapToGlobal(aboveAnchor));
    // An anchor at the top of the parent (a tool bar above the picture)
    // leaves no room above: the panel goes below it.
    if (place.y() < 0)
        place = parent->mapFromGlobal(m_anchor->mapToGlobal(QPoint(0, m_anchor->height() + kGapAboveAnchor)));
    move(place);
}

void FloatingWidget::reparent(QWidget* parent)
{
    if (parent == parentWidget())
        return;
    if (parent && parent != m_anchor)
        parent->installEventFilter(this);
    setParent(parent);
}

bool FloatingWidget::eventFilter(QObject* watched, QEvent* event)
{
    // A former anchor or parent still has the filter installed, so its events are sorted out here.
    const bool ours = watched == m_anchor || (watched && watched == parentWidget());
    // With the panel as context, the call is dropped if the panel is destroyed first.
    if (ours && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        QTimer::singleShot(0, this, &FloatingWidget::updatePosition);
    return QWidget::eventFilter(watched, event);
}

void FloatingWidget::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before the base class handles the event.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        painter.fillPath(path, kBackground);
    }
    QWidget::paintEvent(event);
}
