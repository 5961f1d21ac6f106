/*
 * Places rendered pictures on the scene's fixed grid. changeSceneSize sets the grid,
 * onLowResImageRendered replaces the whole picture and records its scale, and
 * onHiResRegionRendered lays a sharper region above it. The lower item holds a pointer to the
 * region covering it, so each change of either item must renew or clear that link. The background
 * and shadow follow the low-resolution item's rectangle.
 */
#include "graphicScene.h"

#include "previewPixmapItem.h"

#include <loggerSupport/qovLog.h>
#include <utilsWidgets/widgets/guiUtils.h>

#include <QGraphicsPixmapItem>
#include <QPainter>

CGraphicScene::CGraphicScene(QObject* parent, bool isBefore)
    : QGraphicsScene(parent)
    , m_isBefore(isBefore)
{
}

CGraphicScene::~CGraphicScene() = default;

void CGraphicScene::changeSceneSize(QSize size, bool bRotationInProcess)
{
    const QSize current = sceneRect().size().toSize();
    if (current == size) {
        return;
    }
    // A quarter turn keeps the pictures: the rotated renderings replace them shortly.
    const bool quarterTurn = size == current.transposed();
    if (!bRotationInProcess && !quarterTurn) {
        removeLowResItem();
        removeHiResItem();
    }
    ASSERT_X(size.width() > 0, "scene width must be positive");
    ASSERT_X(size.height() > 0, "scene height must be positive");
    setSceneRect(0, 0, size.width(), size.height());
    // Reached with a picture only when the items were kept above, since removeLowResItem also
    // clears the flag. The centring offset was worked out for the old rectangle, so the picture
    // returns to the origin.
    if (m_bImageCentred && m_pLowResItem) {
        m_pLowResItem->setPos(0, 0);
    }
}

void CGraphicScene::setLowResPixmap(const QPixmap& pixmap, bool boundingShape)
{
    removeLowResItem();
    m_pLowResItem = addPreviewPixmap(pixmap);
    if (boundingShape) {
        m_pLowResItem->setShapeMode(QGraphicsPixmapItem::BoundingRectShape);
    }
    m_pLowResItem->setTransformationMode(Qt::SmoothTransformation);
    // A scale that is not positive would make the item vanish or flip; keep it unscaled.
    m_pLowResItem->setScale(m_lowResScale > 0 ? 1.0 / m_lowResScale : 1.0);
    // Must stay below the region's 200.
    m_pLowResItem->setZValue(1);
    m_pLowResItem->setPos(0, 0);
    // The cast holds because addPreviewPixmap creates every item stored here. A region already
    // present is linked again, as the new item knows nothing of it.
    static_cast<CPreviewPixmapItem*>(m_pLowResItem)->setCoveredBy(m_pHiResItem);
}

void CGraphicScene::onLowResImageRendered(const QPixmap& image, const QSize& originalImageSize)
{
    const QRectF before = sceneRect();
    // The scale is set before setLowResPixmap reads it. An image 1500 wide rendered from 6000
    // gives 0.25, so the item is enlarged 4 times. With a zero size the last scale stays and the
    // picture is not centred.
    if (originalImageSize.width() > 0 && originalImageSize.height() > 0) {
        const double scale = double(image.width()) / double(originalImageSize.width());
        ASSERT_X(scale > 0, "low-resolution scale must be positive");
        if (scale > 0) {
            m_lowResScale = scale;
        }
    }
    setLowResPixmap(image, false);
    if (originalImageSize.width() < 0 || originalImageSize.height() < 0) {
        // Compares centres in scene units. In a 6000 wide scene, a picture covering 5000 has its
        // centre at 2500 and moves right by 500.
        const QRectF mapped = m_pLowResItem->mapRectToScene(m_pLowResItem->boundingRect());
        m_pLowResItem->moveBy(before.center().x() - mapped.center().x(), before.center().y() - mapped.center().y());
        m_bImageCentred = true;
    }
    checkSceneRectUnchanged(before);
}

void CGraphicScene::onHiResRegionRendered(const QPixmap& image, const QRectF& rect, const QSize& originalImageSize)
{
    const QRectF before = sceneRect();
    removeHiResItem();
    m_pHiResItem = addPreviewPixmap(image);
    m_pHiResItem->setShapeMode(QGraphicsPixmapItem::BoundingRectShape);
    m_pHiResItem->setTransformationMode(Qt::SmoothTransformation);
    m_pHiResItem->setZValue(200);
    m_pHiResItem->setPos(rect.x(), rect.y());
    // The cast gives null when there is no low-resolution picture yet; setLowResPixmap then makes
    // the link later.
    if (auto* lowRes = dynamic_cast<CPreviewPixmapItem*>(m_pLowResItem))
        lowRes->setCoveredBy(m_pHiResItem);
    if (originalImageSize != image.size()) {
        ASSERT_X(image.width() < originalImageSize.width(), "region pixmap must be narrower than its region");
        ASSERT_X(image.height() < originalImageSize.height(), "region pixmap must be lower than its region");
        // One factor, taken from the widths, serves both directions: 1000 pixels for 2000 scene
        // units give 2.
        if (image.width() > 0 && originalImageSize.width() > 0) {
            m_pHiResItem->setScale(double(originalImageSize.width()) / double(image.width()));
        }
    }
    checkSceneRectUnchanged(before);
}

QGraphicsPixmapItem* CGraphicScene::addPreviewPixmap(const QPixmap& pixmap)
{
    auto* item = new CPreviewPixmapItem(pixmap);
    addItem(item);
    return item;
}

void CGraphicScene::cropScene(QRectF rect)
{
    removeHiResItem();
    if (m_pLowResItem) {
        // Converts scene units to pixels of the low-resolution picture: at scale 0.25, (400, 200,
        // 2000, 1000) becomes (100, 50, 500, 250). The scale itself stays valid for the cropped
        // piece.
        const QRect part(QRectF(rect.x() * m_lowResScale, rect.y() * m_lowResScale, rect.width() * m_lowResScale,
                                rect.height() * m_lowResScale)
                             .toRect());
        // Copied before setLowResPixmap deletes the item that holds the source.
        const QPixmap cropped = m_pLowResItem->pixmap().copy(part);
        setLowResPixmap(cropped, true);
    }
    setSceneRect(0, 0, rect.width(), rect.height());
}

void CGraphicScene::moveImageToNewPosition(QPointF pos)
{
    if (m_pHiResItem) {
        m_pHiResItem->setPos(pos);
    }
    if (m_pLowResItem) {
        m_pLowResItem->setPos(pos);
    }
}

void CGraphicScene::clearImage()
{
    // Both pointers must be null before clear() deletes the scene's remaining items, or they would
    // dangle.
    removeLowResItem();
    removeHiResItem();
    clear();
}

void CGraphicScene::removeLowResItem()
{
    if (m_pLowResItem) {
        removeItem(m_pLowResItem);
        delete m_pLowResItem;
        m_pLowResItem = nullptr;
    }
    m_bImageCentred = false;
}

void CGraphicScene::removeHiResItem()
{
    // Unlinked first, so the lower item is not left pointing at a deleted region.
    if (auto* lowRes = dynamic_cast<CPreviewPixmapItem*>(m_pLowResItem))
        lowRes->setCoveredBy(nullptr);
    if (m_pHiResItem) {
        removeItem(m_pHiResItem);
        delete m_pHiResItem;
        m_pHiResItem = nullptr;
    }
}

// A scene without a set rectangle grows with its items, so this holds only once changeSceneSize
// has run.
void CGraphicScene::checkSceneRectUnchanged(const QRectF& before) const
{
    const QRectF now = sceneRect();
    ASSERT_X(now.topLeft() == before.topLeft() && now.size() == before.size(),
             "adding a picture must not change the scene rectangle");
}

void CGraphicScene::drawBackground(QPainter* painter, const QRectF& rect)
{
    if (!painter) {
        return;
    }
    if (!m_pLowResItem) {
        QGraphicsScene::drawBackground(painter, rect);
        return;
    }
    // Drawn before the clip is set, because the clip would cut off what lies outside the picture.
    drawPictureShadow(painter);
    painter->save();
    painter->setClipRect(m_pLowResItem->sceneBoundingRect(), Qt::ReplaceClip);
    QGraphicsScene::drawBackground(painter, rect);
    painter->restore();
}

void CGraphicScene::drawPictureShadow(QPainter* painter) const
{
    painter->save();
    QTransform transform = painter->transform();
    const double m11 = transform.m11();
    // Needs a low-resolution item, which drawBackground checks. At zoom 0.5 a 6000 x 4000 picture
    // becomes 3000 x 2000, and the transform is scaled by 2 to cancel the zoom. A view mirrored or
    // turned by 90 degrees gets no shadow.
    if (m11 > 0) {
        // Drawn in device pixels so the shadow keeps its size at every zoom.
        const QRectF item = m_pLowResItem->sceneBoundingRect();
        const QRectF scaled(item.x() * m11, item.y() * m11, item.width() * m11, item.height() * m11);
        transform.scale(1.0 / m11, 1.0 / m11);
        painter->setTransform(transform, false);
        drawShadowRect(painter, scaled.toRect());
    }
    painter->restore();
}
