#include "previewPixmapItem.h"

#include <QCoreApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QThreadPool>

#include <cmath>

namespace {

// One thread: a newer size waits for the copy in progress rather than
// competing with the engine's renders.
QThreadPool& scalingPool()
{
    static QThreadPool* const pool = [] {
        static QThreadPool one;
        one.setMaxThreadCount(1);
        return &one;
    }();
    return *pool;
}

} // namespace

// Lives as long as the item or a scaling job still refers to it; touched only
// on the GUI thread.
struct CPreviewPixmapItem::SScaledCopy
{
    CPreviewPixmapItem* item = nullptr;
    qint64 sourceKey = 0;
    QImage image;
    QSize pendingSize;
};

CPreviewPixmapItem::CPreviewPixmapItem(const QPixmap& pixmap)
    : QGraphicsPixmapItem(pixmap)
    , m_spScaled(std::make_shared<SScaledCopy>())
{
    m_spScaled->item = this;
    // The exposed rectangle tells what is painted.
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
}

CPreviewPixmapItem::~CPreviewPixmapItem()
{
    m_spScaled->item = nullptr;
}

QSize CPreviewPixmapItem::scaledCopySize() const
{
    if (m_spScaled->image.isNull() || m_spScaled->sourceKey != pixmap().cacheKey())
        return {};
    return m_spScaled->image.size();
}

bool CPreviewPixmapItem::isScaling() const
{
    return m_spScaled->pendingSize.isValid();
}

bool CPreviewPixmapItem::isCovered(const QStyleOptionGraphicsItem* option) const
{
    if (!m_coveredBy || !m_coveredBy->isVisible() || !option)
        return false;
    return m_coveredBy->sceneBoundingRect().contains(mapRectToScene(option->exposedRect));
}

void CPreviewPixmapItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    if (isCovered(option))
        return;
    const QPixmap& source = pixmap();
    // Device pixels of the paint device, counted from the painter's origin:
    // the world transform scaled by the device's pixel ratio (the device
    // transform also holds where the widget lies in its window).
    const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QTransform device = painter->worldTransform() * QTransform::fromScale(ratio, ratio);
    // Rotated or mirrored: the general painting.
    if (source.isNull() || device.type() > QTransform::TxScale || device.m11() <= 0 || device.m22() <= 0
        || device.m11() * source.devicePixelRatio() > 1.001 || device.m22() * source.devicePixelRatio() > 1.001) {
        QGraphicsPixmapItem::paint(painter, option, widget);
        return;
    }
    const QRectF target = device.mapRect(QRectF(offset(), source.deviceIndependentSize()));
    const QSize size(qRound(target.width()), qRound(target.height()));
    QImage copy;
    if (size == source.size())
        copy = source.toImage();
    else if (m_spScaled->sourceKey == source.cacheKey() && m_spScaled->image.size() == size)
        copy = m_spScaled->image;
    if (copy.isNull()) {
        requestScaledCopy(size);
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter->drawPixmap(offset(), source);
        painter->restore();
        return;
    }
    copy.setDevicePixelRatio(ratio);
    const QPoint topLeft(qRound(target.left()), qRound(target.top()));
    // Only the exposed part, in whole device pixels: a copy, never a resampling.
    QRect part(QPoint(0, 0), copy.size());
    if (option)
        part &= device.mapRect(option->exposedRect).toAlignedRect().translated(-topLeft).adjusted(-1, -1, 1, 1);
    if (part.isEmpty())
        return;
    painter->save();
    painter->resetTransform();
    painter->drawImage(QPointF(QPointF(topLeft + part.topLeft()) / ratio), copy, part);
    painter->restore();
}

void CPreviewPixmapItem::requestScaledCopy(const QSize& size)
{
    if (size.isEmpty() || m_spScaled->pendingSize.isValid())
        return;
    m_spScaled->pendingSize = size;
    const QImage source = pixmap().toImage();
    const qint64 key = pixmap().cacheKey();
    std::weak_ptr<SScaledCopy> weak = m_spScaled;
    scalingPool().start([source, key, size, weak] {
        QImage scaled = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [scaled = std::move(scaled), key, weak] {
                const std::shared_ptr<SScaledCopy> state = weak.lock();
                if (!state)
                    return;
                state->pendingSize = QSize();
                state->sourceKey = key;
                state->image = scaled;
                // Painted again: the copy if it still fits, else the next request.
                if (state->item)
                    state->item->update();
            },
            Qt::QueuedConnection);
    });
}
