#pragma once

#include <QGraphicsScene>
#include <QPixmap>

class QGraphicsPixmapItem;

// One side of the preview (before or after). Scene coordinates are the
// pixels of the processed full-size image: the scene rectangle is always
// (0, 0, width, height) and each picture item is scaled to cover its part of
// that grid whatever resolution it was rendered at, so zooming never touches
// the scene. Holds at most a low-resolution picture of the whole image and a
// high-resolution region laid over it.
class CGraphicScene : public QGraphicsScene
{
    Q_OBJECT
public:
    // `isBefore` only tells the two scenes apart; nothing depends on it.
    CGraphicScene(QObject* parent, bool isBefore);
    ~CGraphicScene() override;

    // `originalImageSize`: the full-size image the pixmap was rendered from;
    // negative when unknown (the picture is then centred with the last scale).
    void onLowResImageRendered(const QPixmap& image, const QSize& originalImageSize);
    // `rect`: the region's top-left in scene units; the pixmap covers
    // `originalImageSize` scene units.
    void onHiResRegionRendered(const QPixmap& image, const QRectF& rect, const QSize& originalImageSize);
    void clearImage();
    // Drops the high-resolution region (one rendered for a picture that
    // turned); the low-resolution picture shows alone until the next region.
    void removeHiResItem();

    bool isBefore() const { return m_isBefore; }
    double lowResScale() const { return m_lowResScale; }
    QGraphicsPixmapItem* lowResItem() const { return m_pLowResItem; }
    QGraphicsPixmapItem* hiResItem() const { return m_pHiResItem; }

public slots:
    void changeSceneSize(QSize size, bool bRotationInProcess = false);
    void moveImageToNewPosition(QPointF pos);
    void cropScene(QRectF rect);
    void onAnimationStarted() {}
    void onAnimationFinished() {}

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    void removeLowResItem();
    void setLowResPixmap(const QPixmap& pixmap, bool boundingShape);
    QGraphicsPixmapItem* addPreviewPixmap(const QPixmap& pixmap);
    void drawPictureShadow(QPainter* painter) const;
    void checkSceneRectUnchanged(const QRectF& before) const;

    double m_lowResScale = 1.0;
    QGraphicsPixmapItem* m_pLowResItem = nullptr;
    QGraphicsPixmapItem* m_pHiResItem = nullptr;
    bool m_bImageCentred = false;
    bool m_isBefore = false;
};
