#pragma once

#include <QGraphicsPixmapItem>
#include <QImage>

#include <memory>

// A picture of the preview that paints as a plain copy of pixels. A smooth
// scaling of a whole picture on every paint stalls the GUI thread during
// window resizes and panel animations, so the item keeps a copy of its
// pixmap scaled to the size it is shown at, made once per picture and size on
// a worker thread; until that copy arrives the item paints with the fast
// (nearest) scaling. Shown at its own size, the pixmap is copied as it is.
// Shown larger than its pixels (zoomed in past a low-resolution picture) it
// paints smoothly as any pixmap: a copy that large would cost more than it
// saves, and the sharp region covers it once it arrives.
class CPreviewPixmapItem : public QGraphicsPixmapItem
{
public:
    explicit CPreviewPixmapItem(const QPixmap& pixmap);
    ~CPreviewPixmapItem() override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // An item laid over this one: where it covers everything to paint, this
    // one paints nothing (the picture under the sharp region).
    void setCoveredBy(const QGraphicsItem* item) { m_coveredBy = item; }

    // The device-pixel size of the scaled copy ready to paint; empty while
    // none is (tests).
    QSize scaledCopySize() const;
    // Whether a scaled copy is being made (tests).
    bool isScaling() const;

private:
    struct SScaledCopy;
    void requestScaledCopy(const QSize& size);

    bool isCovered(const QStyleOptionGraphicsItem* option) const;

    std::shared_ptr<SScaledCopy> m_spScaled;
    const QGraphicsItem* m_coveredBy = nullptr;
};
