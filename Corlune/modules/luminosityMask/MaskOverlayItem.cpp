/*
 * Turns grey mask images into tinted pixmaps on two child layers and switches between them. The
 * setters keep the grey image and its geometry, then call the matching recalculate function, whose
 * result tells whether the layer has something to show. Keeping the grey sources lets a colour
 * change rebuild both layers without new masks from the engine.
 */
#include "MaskOverlayItem.h"

#include <loggerSupport/qovLog.h>

#include <QGraphicsPixmapItem>
#include <QPixmap>

namespace {

// The colour at full strength where the mask is white, transparent where
// it is black.
QImage buildColoredImage(const QColor& color, const QImage& grayScale)
{
    ASSERT_X_RETURN_VALUE(!grayScale.isNull(), "!grayScale.isNull()", QImage());
    QImage solid(grayScale.size(), QImage::Format_RGB32);
    solid.fill(color);
    ASSERT_X_RETURN_VALUE(!solid.isNull(), "!solid.isNull()", QImage());
    // The grey value becomes the alpha: with red, a mask value of 128 gives a half-transparent
    // red, stored premultiplied as alpha 128 and red 128.
    solid.setAlphaChannel(grayScale.convertToFormat(QImage::Format_Grayscale8));
    solid.convertTo(QImage::Format_ARGB32_Premultiplied);
    ASSERT_X_RETURN_VALUE(solid.format() == QImage::Format_ARGB32_Premultiplied,
                          "solid.format() == QImage::Format_ARGB32_Premultiplied", QImage());
    return solid;
}

// One factor for both axes, from the widths.
double calculateScale(const QPixmap& pixmap, const QSize& size)
{
    ASSERT_X_RETURN_VALUE(!pixmap.isNull() && !size.isNull(), "BUG", 1.0);
    // A mask 1500 wide for a picture 6000 wide gives 4.0. The height fits only if mask and target
    // share the same proportions.
    return double(size.width()) / double(pixmap.width());
}

} // namespace

// As children of the group, both layers are deleted with it and follow its position, opacity and
// visibility.
CMaskOverlayItem::CMaskOverlayItem()
    : m_loResLayer(new QGraphicsPixmapItem(this))
    , m_hiResLayer(new QGraphicsPixmapItem(this))
{
    // The brush's drags belong to the view, not to the overlay.
    for (QGraphicsItem* item : {static_cast<QGraphicsItem*>(this), static_cast<QGraphicsItem*>(m_loResLayer),
                                static_cast<QGraphicsItem*>(m_hiResLayer)})
        item->setAcceptedMouseButtons(Qt::NoButton);
}

void CMaskOverlayItem::setLoResMask(const QImage& mask, const QSize& size)
{
    m_loResMask = mask;
    m_loResSize = size;
    // While a high-resolution pixmap is in place, the new coarse one is prepared but not shown, so
    // it is ready when resetHiResMask switches back.
    if (recalculateLoResOverlay() && m_hiResLayer->pixmap().isNull())
        m_loResLayer->show();
}

void CMaskOverlayItem::setHiResMask(const QImage& mask, const QSize& size, const QPointF& position)
{
    m_hiResMask = mask;
    m_hiResSize = size;
    m_hiResPosition = position;
    // The coarse layer goes only once the region's pixmap is ready; otherwise the two translucent
    // tints would overlap and look too strong.
    if (recalculateHiResOverlay())
        m_loResLayer->hide();
}

bool CMaskOverlayItem::setColor(const QColor& color)
{
    // Must be set first, as both recalculations read it.
    m_color = color;
    recalculateLoResOverlay();
    return recalculateHiResOverlay();
}

void CMaskOverlayItem::resetHiResMask()
{
    m_hiResMask = QImage();
    m_hiResOverlay = QImage();
    m_hiResSize = QSize(-1, -1);
    m_hiResPosition = QPointF();
    // With the mask now null, this empties the layer's pixmap, which setLoResMask checks to decide
    // whether the coarse layer may show.
    recalculateHiResOverlay();
    if (!m_loResLayer->pixmap().isNull())
        m_loResLayer->show();
}

bool CMaskOverlayItem::recalculateLoResOverlay()
{
    if (m_loResMask.isNull()) {
        // Clearing the pixmap removes the old mask from the screen; false tells the caller there
        // is nothing to show.
        m_loResLayer->setPixmap(QPixmap());
        return false;
    }
    ASSERT_X_RETURN_VALUE(m_loResSize.width() > 0 && m_loResSize.height() > 0, "BUG!", false);
    const QPixmap pixmap = QPixmap::fromImage(buildColoredImage(m_color, m_loResMask));
    ASSERT_X_RETURN_VALUE(!pixmap.isNull(), "BUG", false);
    m_loResLayer->setPixmap(pixmap);
    m_loResLayer->setScale(calculateScale(pixmap, m_loResSize));
    return true;
}

bool CMaskOverlayItem::recalculateHiResOverlay()
{
    if (m_hiResMask.isNull()) {
        m_hiResLayer->setPixmap(QPixmap());
        m_hiResOverlay = QImage();
        return false;
    }
    // Kept as an image beside the pixmap for hiResOverlayImage, at the mask's own resolution
    // without the layer's scale.
    m_hiResOverlay = buildColoredImage(m_color, m_hiResMask);
    const QPixmap pixmap = QPixmap::fromImage(m_hiResOverlay);
    ASSERT_X_RETURN_VALUE(!pixmap.isNull(), "BUG", false);
    m_hiResLayer->setPixmap(pixmap);
    m_hiResLayer->setScale(calculateScale(pixmap, m_hiResSize));
    // An item scales about its own origin by default, so the region's top left corner stays
    // exactly at this position.
    m_hiResLayer->setPos(m_hiResPosition);
    return true;
}
