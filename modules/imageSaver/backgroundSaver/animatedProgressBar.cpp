/*
 * Cuts shifted copies of a striped tile into brushes once, then animates by changing the brush
 * that fills the done part of the bar. m_animated records whether the stripes should move; the
 * timer runs only while the bar is also visible.
 */
#include "animatedProgressBar.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionProgressBar>

AnimatedProgressBar::AnimatedProgressBar(QWidget* parent)
    : QProgressBar(parent)
{
    setTextVisible(false);
    // One tile of diagonal stripes; each frame starts one pixel further on,
    // and the pattern repeats every two stripes.
    QPixmap tile(4 * kStripeWidth, 4 * kStripeWidth);
    tile.fill(Qt::transparent);
    {
        QPainter painter(&tile);
        const QColor colours[] = {QColor(0xa3, 0x3f, 0x12), QColor(0xd6, 0x72, 0x45)};
        int line = 0;
        // Lines start as far out as x = 28, beyond the 16-pixel tile, because each runs 16 pixels
        // left on its way down; the later ones fill the lower right corner.
        for (int x = 0; x < tile.width() + tile.height(); x += kStripeWidth, ++line) {
            painter.setPen(QPen(QBrush(colours[line % 2]), kStripeWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter.drawLine(x, 0, x - tile.width(), tile.height());
        }
    }
    // The pattern repeats every 8 pixels, so 8-pixel cuts at offsets 0 to 7 tile without a seam
    // and frame 7 leads back to frame 0.
    for (int i = 0; i < 2 * kStripeWidth; ++i)
        m_frames.append(QBrush(tile.copy(i, 0, 2 * kStripeWidth, 2 * kStripeWidth)));
    m_frameTimer.setInterval(kFrameIntervalMs);
    connect(&m_frameTimer, &QTimer::timeout, this, &AnimatedProgressBar::nextFrame);
}

void AnimatedProgressBar::startAnimation()
{
    if (!m_animated) {
        m_animated = true;
        if (isVisible())
            m_frameTimer.start();
    }
    nextFrame();
}

void AnimatedProgressBar::stopAnimation()
{
    // m_frameIndex is kept, so the stripes stay where they stopped.
    m_animated = false;
    m_frameTimer.stop();
    update();
}

void AnimatedProgressBar::nextFrame()
{
    if (!m_animated) {
        update();
        return;
    }
    m_frameIndex = (m_frameIndex + 1) % frameCount();
    update();
}

void AnimatedProgressBar::paintEvent(QPaintEvent* event)
{
    event->accept();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    style()->drawControl(QStyle::CE_ProgressBarGroove, &option, &painter, this);
    QRect filled = rect();
    // An empty range fills the whole bar instead of dividing by zero. Width 200 at value 30 of 0
    // to 100 gives 60.
    if (maximum() != minimum())
        filled.setWidth(int(qint64(filled.width()) * (value() - minimum()) / (maximum() - minimum())));
    painter.setPen(Qt::transparent);
    painter.setBrush(m_frames.at(m_frameIndex));
    painter.drawRoundedRect(filled, kStripeWidth, kStripeWidth);
}

void AnimatedProgressBar::showEvent(QShowEvent* event)
{
    QProgressBar::showEvent(event);
    if (m_animated)
        m_frameTimer.start();
}

void AnimatedProgressBar::hideEvent(QHideEvent* event)
{
    // m_animated is left alone, so the next showEvent() resumes the movement.
    m_frameTimer.stop();
    QProgressBar::hideEvent(event);
}
