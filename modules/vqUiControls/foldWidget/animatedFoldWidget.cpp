/*
 * Unfolds a strip leftwards from a narrow hot-zone widget when the mouse stays there, and emits
 * triggered after a click on it. An application-wide event filter drives the cycle: a move inside
 * the zone starts a delay timer, its timeout starts the unfolding, and a move outside stops the
 * timer or runs the animation back until the strip hides. Both directions share one animation
 * object, and m_unfolding tells them apart. The strip paints a picture of the window beneath it
 * and the fold image on top.
 */
#include "animatedFoldWidget.h"

#include <foldWidget/foldWidgetOwner.h>
#include <foldWidget/intAnimation.h>

#include <loggerSupport/qovLog.h>
#include <uiControls/AnimationParameters.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor kStripColor(QStringLiteral("#1B1B1B"));
constexpr int kIconLeft = 2;

} // namespace

// A null owner is replaced by the window if that implements IFoldWidgetOwner. Otherwise m_owner
// stays null: the filter then skips the histogram and navigator test, and no window picture is
// rendered.
CAnimatedFoldWidget::CAnimatedFoldWidget(QWidget* window, IFoldWidgetOwner* owner)
    : QWidget(window)
    , m_window(window)
    , m_owner(owner ? owner : dynamic_cast<IFoldWidgetOwner*>(window))
    , m_showAnimation(new CIntAnimation(this))
    , m_opacityAnimation(new CIntAnimation(this))
{
    setCursor(Qt::PointingHandCursor);
    hide();
    m_showAnimation->setDuration(300);
    m_showAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_showAnimation, &QVariantAnimation::valueChanged, this, &CAnimatedFoldWidget::onShowAnimationValueChanged);
    m_opacityAnimation->setDuration(10);
    m_opacityAnimation->setEasingCurve(QEasingCurve::InQuad);
    m_opacityAnimation->setStartValue(1.0);
    m_opacityAnimation->setEndValue(0.0);
    m_showTimer.setSingleShot(true);
    connect(&m_showTimer, &QTimer::timeout, this, &CAnimatedFoldWidget::startShowAnimation);
    connect(m_opacityAnimation, &QVariantAnimation::valueChanged, this,
            &CAnimatedFoldWidget::onOpacityAnimationValueChanged);
    // Applied last, so whatever it sets wins over the durations and curves above.
    const CAnimationParameters parameters(QStringLiteral("AnimatedFoldWidget"));
    parameters.applyToAnimation(m_showAnimation, QStringLiteral("showAnimation"));
    parameters.applyToAnimation(m_opacityAnimation, QStringLiteral("opacityAnimation"));
}

CAnimatedFoldWidget::~CAnimatedFoldWidget() = default;

void CAnimatedFoldWidget::setHotZoneWidget(QWidget* widget, const QString& iconPath)
{
    // Passing null removes the hot zone but keeps the previous icon.
    if (widget)
        m_icon = QPixmap(iconPath);
    m_hotZoneWidget = widget;
    updateEventFilter();
}

void CAnimatedFoldWidget::updateEventFilter()
{
    if (!qApp)
        return;
    // Filtering the application shows the strip mouse moves over other widgets too. Installing the
    // same filter again does not double it, so repeated calls are harmless.
    if (m_hotZoneTracking)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void CAnimatedFoldWidget::setHotZoneTracking(bool enabled)
{
    // Has to come before the flag is cleared, because revertShowAnimation asserts that tracking is
    // on.
    if (m_hotZoneTracking && !enabled && isVisible()) {
        stopShowTimer();
        revertShowAnimation();
    }
    if (enabled == m_hotZoneTracking)
        return;
    m_hotZoneTracking = enabled;
    updateEventFilter();
}

bool CAnimatedFoldWidget::isMouseInHotZone(const QPoint& globalPos) const
{
    ASSERT_X_RETURN_VALUE(m_hotZoneWidget, "No hot zone widget", false);
    // Once shown, the strip's own width counts as the zone, so the mouse can travel over the
    // unfolded part without folding it back.
    const QRect zone = isVisible() ? QRect(mapToGlobal(QPoint(0, 0)), QSize(width(), m_hotZoneWidget->height()))
                                   : QRect(m_hotZoneWidget->mapToGlobal(QPoint(0, 0)), m_hotZoneWidget->size());
    return zone.contains(globalPos);
}

bool CAnimatedFoldWidget::isShowAnimationRunning() const
{
    return m_showAnimation->state() == QAbstractAnimation::Running;
}

void CAnimatedFoldWidget::scheduleShowAnimation()
{
    // Runs for each move inside the zone; leaving an active timer alone makes the delay count from
    // the first move.
    if (m_hotZoneTracking && !isShowAnimationRunning() && isHidden() && !m_showTimer.isActive())
        m_showTimer.start(kShowDelayMs);
}

void CAnimatedFoldWidget::stopShowTimer()
{
    m_showTimer.stop();
}

void CAnimatedFoldWidget::foldBack()
{
    stopShowTimer();
    revertShowAnimation();
}

// Each path returns false: events are only observed and still reach their receivers.
bool CAnimatedFoldWidget::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::Leave)
        return false;
    ASSERT_X_RETURN_VALUE(m_hotZoneWidget, "No hot zone widget", false);
    if (type == QEvent::Leave) {
        // Outside the main window no further moves may arrive, so leaving it has to fold the strip
        // by itself.
        if (qobject_cast<QMainWindow*>(watched))
            foldBack();
        return false;
    }
    if (!m_filterEvents)
        return false;
    // While either is visible, moves neither unfold the strip nor fold it back.
    if (m_owner && (m_owner->isHistogramVisible() || m_owner->isNavigatorVisible()))
        return false;
    if (qobject_cast<QMenu*>(watched)) {
        foldBack();
        return false;
    }
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    ASSERT_X_RETURN_VALUE(mouse, "A mouse move that is not a mouse event", false);
    if (isMouseInHotZone(mouse->globalPosition().toPoint()))
        scheduleShowAnimation();
    else
        foldBack();
    return false;
}

void CAnimatedFoldWidget::startShowAnimation()
{
    // setHotZoneTracking stops the timer only when the strip is visible, so a pending timeout can
    // still arrive after tracking was turned off.
    if (!m_hotZoneTracking)
        return;
    ASSERT_X(!isVisible() && m_window, "Already shown, or no window");
    ASSERT_X_RETURN(m_hotZoneWidget && m_window, "No hot zone widget or window");
    // The strip is a child of the window, so the zone's position goes through global coordinates
    // into the window's.
    const QPoint topLeft = m_window->mapFromGlobal(m_hotZoneWidget->mapToGlobal(QPoint(0, 0)));
    const QSize zoneSize = m_hotZoneWidget->size();
    createPaintImagesForWidget(topLeft, zoneSize);
    // Right edges coincide: for a zone at x 500 and 20 wide the strip ends at 520 and begins
    // kStripWidth to the left of that.
    move(topLeft.x() + zoneSize.width() - kStripWidth, topLeft.y());
    resize(kStripWidth, zoneSize.height());
    const int start = zoneSize.width();
    ASSERT_X(start <= kStripWidth, "The hot zone is wider than the strip");
    // Set before show(), so the first paint covers just the width of the hot zone.
    m_foldExtent = start;
    m_showAnimation->setStartValue(start);
    m_showAnimation->setEndValue(kStripWidth);
    m_showAnimation->start();
    m_unfolding = true;
    m_opacity = 1.0;
    show();
}

void CAnimatedFoldWidget::revertShowAnimation()
{
    if (isHidden())
        return;
    ASSERT_X(m_hotZoneTracking && m_window, "Folding back without tracking or window");
    // m_unfolding stays true while the strip stands open, so false means it is already folding
    // back; going on would turn the animation round again.
    if (!m_unfolding)
        return;
    // The way back starts where the strip stands: with a zone 10 wide and an interruption at
    // extent 25 it runs from 25 to 10. A finished animation starts from its end value, the full
    // strip.
    int current = m_showAnimation->endValue().toInt();
    if (isShowAnimationRunning()) {
        current = m_showAnimation->currentValue().toInt();
        m_showAnimation->stop();
    }
    const int end = m_showAnimation->startValue().toInt();
    m_showAnimation->setStartValue(current);
    m_showAnimation->setEndValue(end);
    if (current == end) {
        hide();
        return;
    }
    m_showAnimation->start();
    m_unfolding = false;
}

void CAnimatedFoldWidget::onShowAnimationValueChanged(const QVariant& value)
{
    // Changing the start or end value of a stopped animation can also raise this signal; such
    // values must not move the extent.
    if (isShowAnimationRunning()) {
        m_foldExtent = value.toInt();
        update();
    }
    if (!m_unfolding && m_showAnimation->endValue().toInt() == m_foldExtent) {
        // Arrived (the eased value can reach the end before the time is up):
        // stop, so that the zone can unfold the strip again at once.
        m_showAnimation->stop();
        hide();
    }
}

void CAnimatedFoldWidget::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    // A click while the strip still unfolds does nothing.
    if (isShowAnimationRunning())
        return;
    m_showAnimation->stop();
    // The click is not reported here but by the fade, which emits triggered when the opacity
    // reaches 0.
    m_opacityAnimation->start();
}

void CAnimatedFoldWidget::onOpacityAnimationValueChanged(const QVariant& value)
{
    // The final value is delivered before the animation stops, so 0.0 still passes this test.
    if (m_opacityAnimation->state() != QAbstractAnimation::Running)
        return;
    // The opacity stays where the fade left it until startShowAnimation sets it back to 1.0.
    m_opacity = value.toDouble();
    update();
    if (m_opacity == 0.0)
        emit triggered();
}

void CAnimatedFoldWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.drawPixmap(0, 0, m_background);
    ASSERT_X(m_foldExtent >= 0 && m_foldExtent <= width(), "Fold extent outside the strip");
    const int extent = m_foldExtent;
    // The left part of the image is drawn at the right end, so the strip seems to slide in: at
    // width 200 and extent 50, image columns 0 to 49 land on x 150 to 199. The columns left of it
    // show the grabbed background.
    painter.drawPixmap(QRect(width() - extent, 0, extent, height()), m_foldImage,
                       QRect(0, 0, extent, m_foldImage.height()));
}

void CAnimatedFoldWidget::updateFoldGeometry(int top, int height)
{
    move(x(), top);
    resize(width(), height);
    // With the strip kStripWidth wide the offset computed in createPaintImagesForWidget cancels
    // out, and the background is taken from the strip's own place.
    createPaintImagesForWidget(pos(), size());
    update();
}

QPixmap CAnimatedFoldWidget::grabBackground(const QPoint& topLeft, const QSize& size)
{
    if (!m_owner)
        return QPixmap(size);
    // Mouse moves arriving during the brief hiding must not be judged by the filter, since
    // visibility decides which zone it tests.
    m_filterEvents = false;
    const bool wasVisible = isVisible();
    // Hidden so that the strip does not appear in its own background picture.
    hide();
    QPixmap background = m_owner->renderArea(QRect(topLeft, size));
    setVisible(wasVisible);
    m_filterEvents = true;
    return background;
}

void CAnimatedFoldWidget::createPaintImagesForWidget(const QPoint& topLeft, const QSize& size)
{
    ASSERT_X(m_window, "No window to render");
    const QSize stripSize(kStripWidth, size.height());
    // Only the strip-wide part at the right end of the given area is grabbed, matching where
    // startShowAnimation puts the strip.
    m_background = grabBackground(QPoint(topLeft.x() + size.width() - kStripWidth, topLeft.y()), stripSize);
    m_foldImage = createFoldImage(stripSize);
}

QPixmap CAnimatedFoldWidget::createFoldImage(const QSize& size) const
{
    QPixmap image(size);
    QPainter painter(&image);
    painter.setPen(Qt::transparent);
    painter.setBrush(kStripColor);
    // A new pixmap has undefined content, so the whole area is filled before the icon is drawn.
    painter.drawRect(0, 0, size.width(), size.height());
    // Centred vertically: an icon 24 high in a strip 100 high starts at y 38.
    painter.drawPixmap(kIconLeft, (size.height() - m_icon.height()) / 2, m_icon);
    return image;
}
