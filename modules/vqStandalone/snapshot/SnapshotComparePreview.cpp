/*
 * Holds two pictures and a flag, and paints one of them. Rendered images replace the pictures,
 * startCompare and stopCompare flip the flag, and each of these asks for a repaint, in which
 * shownPicture makes the choice.
 */
#include "SnapshotComparePreview.h"

#include <processEngine/ProcessEngine.h>

#include <QPainter>

namespace {
const QColor kBackground(0x23, 0x23, 0x23);
}

SnapshotComparePreview::SnapshotComparePreview(CProcessEngine* engine, QWidget* parent)
    : QWidget(parent)
{
    // Without an engine nothing is connected, and the widget shows plain background until
    // onImagesRendered is called directly.
    if (engine)
        connect(engine, &CProcessEngine::loResImagesRendered, this, &SnapshotComparePreview::onImagesRendered);
}

QPixmap SnapshotComparePreview::shownPicture() const
{
    return m_comparing ? m_before : m_after;
}

QSize SnapshotComparePreview::sizeHint() const
{
    return QSize(640, 427);
}

void SnapshotComparePreview::startCompare()
{
    m_comparing = true;
    update();
}

void SnapshotComparePreview::stopCompare()
{
    m_comparing = false;
    update();
}

void SnapshotComparePreview::onImagesRendered(const QPixmap& beforeImage, const QSize& /*originalBeforeImageSize*/,
                                              const QPixmap& afterImage, const QSize& /*originalAfterImageSize*/)
{
    // Either side may come alone; the other keeps its last picture.
    if (!beforeImage.isNull())
        m_before = beforeImage;
    if (!afterImage.isNull())
        m_after = afterImage;
    update();
}

void SnapshotComparePreview::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    const QPixmap picture = shownPicture();
    if (picture.isNull())
        return;
    // The largest size that fits without distortion: a 1000 x 1000 picture in a 640 x 427 widget
    // becomes 427 x 427, and the remaining 213 pixels of width show background on both sides.
    QRect target(QPoint(), picture.size().scaled(size(), Qt::KeepAspectRatio));
    target.moveCenter(rect().center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, picture);
}
