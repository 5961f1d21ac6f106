#include "DrawingAreaGraphicsView.h"

#include <loggerSupport/qovLog.h>

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace DrawingArea::detail {

QList<QPoint> buildPath(QPoint from, QPoint to, double spacing)
{
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    const double d = std::abs(dx) + std::abs(dy);
    if (spacing >= d) {
        return {};
    }
    if (2 * spacing >= d) {
        return {to};
    }
    const QRectF span(QRect::span(from, to));
    const QPointF step(dx / d * spacing, dy / d * spacing);
    QList<QPoint> result;
    // Edges included: QRectF::contains excludes the far edges of a span.
    const auto inside = [&span](const QPointF& p) {
        return p.x() >= span.left() && p.x() <= span.left() + span.width() - 1 && p.y() >= span.top()
               && p.y() <= span.top() + span.height() - 1;
    };
    for (QPointF p = QPointF(from) + step; inside(p); p += step) {
        result.append(QPoint(int(std::round(p.x())), int(std::round(p.y()))));
    }
    ASSERT_X_RETURN_VALUE(!result.isEmpty(), "!res.isEmpty()", {});
    if (result.last() != to) {
        result.append(to);
    }
    return result;
}

double stampSpacing(int stampWidth)
{
    return std::clamp(stampWidth / 20.0, 1.0, 100.0);
}

} // namespace DrawingArea::detail

namespace {
// `colour` at alpha `alpha`, premultiplied.
QRgb premultiplied(QRgb colour, uint alpha)
{
    uint redBlue = (colour & 0x00FF00FF) * alpha;
    redBlue = ((redBlue + ((redBlue >> 8) & 0x00FF00FF) + 0x00800080) >> 8) & 0x00FF00FF;
    uint green = ((colour >> 8) & 0xFF) * alpha;
    green = ((green + (green >> 8) + 0x80) >> 8) & 0xFF;
    return (alpha << 24) | redBlue | (green << 8);
}
} // namespace

DrawingAreaGraphicsView::DrawingAreaGraphicsView(QWidget* parent)
    : CStyledGraphicsView(parent)
{
}

DrawingAreaGraphicsView::~DrawingAreaGraphicsView() = default;

void DrawingAreaGraphicsView::setDrawingImage(const QImage& image)
{
    const QRect sceneInViewport = scene() ? mapFromScene(sceneRect()).boundingRect() : QRect();
    m_rect = sceneInViewport.intersected(rect());
    m_lastPos.reset();
    m_image = image.isNull() ? image : image.scaled(m_rect.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    ASSERT_X(m_image.isNull() || m_image.format() == QImage::Format_ARGB32_Premultiplied,
             "m_image.format() == QImage::Format_ARGB32_Premultiplied");
    m_original = m_image.copy();
    viewport()->update(m_rect);
}

void DrawingAreaGraphicsView::setStamp(const QImage& stamp, BrushType type)
{
    m_stamp = stamp;
    m_brushType = type;
}

void DrawingAreaGraphicsView::setColor(const QColor& color)
{
    m_color = color.rgb();
}

void DrawingAreaGraphicsView::setOpacity(double opacity)
{
    m_opacity = opacity;
    viewport()->update();
}

void DrawingAreaGraphicsView::setDrawingEnabled(bool on)
{
    if (on != m_bDrawingEnabled) {
        m_bDrawingEnabled = on;
        viewport()->update();
    }
}

QRect DrawingAreaGraphicsView::paintSingleStamp(const QPoint& centre)
{
    ASSERT_X_RETURN_VALUE(!m_image.isNull() && !m_stamp.isNull(), "!m_image.isNull() && !m_stamp.isNull()", QRect());
    ASSERT_X_RETURN_VALUE(m_image.rect() == m_original.rect(), "m_image.rect() == m_original.rect()", QRect());
    QRect stampRect = m_stamp.rect();
    stampRect.moveCenter(centre);
    if (!stampRect.intersects(m_rect)) {
        return {};
    }
    const QImage stamp = m_stamp.format() == QImage::Format_ARGB32
                                 || m_stamp.format() == QImage::Format_ARGB32_Premultiplied
                             ? m_stamp
                             : m_stamp.convertToFormat(QImage::Format_ARGB32);
    const bool painting = m_brushType == 0;
    for (int i = 0; i < stamp.height(); ++i) {
        const int y = stampRect.top() + i - m_rect.top();
        if (y < 0 || y >= m_image.height()) {
            continue;
        }
        const auto* stampLine = reinterpret_cast<const QRgb*>(stamp.constScanLine(i));
        const auto* originalLine = reinterpret_cast<const QRgb*>(m_original.constScanLine(y));
        auto* imageLine = reinterpret_cast<QRgb*>(m_image.scanLine(y));
        for (int j = 0; j < stamp.width(); ++j) {
            const int x = stampRect.left() + j - m_rect.left();
            const int s = qAlpha(stampLine[j]);
            if (x < 0 || x >= m_image.width() || s == 0) {
                continue;
            }
            const int o = qAlpha(originalLine[x]);
            const int c = qAlpha(imageLine[x]);
            const int n = painting ? std::min(o + s, 255) : std::max(o - s, 0);
            if (painting ? c < n : c > n) {
                imageLine[x] = premultiplied(m_color, uint(n));
            }
        }
    }
    return stampRect;
}

void DrawingAreaGraphicsView::mousePressEvent(QMouseEvent* event)
{
    CStyledGraphicsView::mousePressEvent(event);
    if (m_stamp.isNull() || !m_bDrawingEnabled) {
        return;
    }
    m_lastPos = event->position().toPoint();
    m_path.clear();
    const QRect touched = paintSingleStamp(*m_lastPos);
    if (touched.isValid()) {
        m_path.append(mapToScene(*m_lastPos));
        viewport()->update(touched);
    }
}

void DrawingAreaGraphicsView::mouseMoveEvent(QMouseEvent* event)
{
    CStyledGraphicsView::mouseMoveEvent(event);
    if (!m_lastPos || !m_bDrawingEnabled) {
        return;
    }
    const QPoint position = event->position().toPoint();
    const QList<QPoint> points = DrawingArea::detail::buildPath(*m_lastPos, position,
                                                                DrawingArea::detail::stampSpacing(m_stamp.width()));
    if (points.isEmpty()) {
        return;
    }
    QRegion touched;
    for (const QPoint& point : points) {
        const QRect r = paintSingleStamp(point);
        if (r.isValid()) {
            m_path.append(mapToScene(point));
            touched += r;
        }
    }
    m_lastPos = position;
    viewport()->update(touched);
}

void DrawingAreaGraphicsView::mouseReleaseEvent(QMouseEvent* event)
{
    CStyledGraphicsView::mouseReleaseEvent(event);
    m_lastPos.reset();
    emit pathCompleted(m_path);
    m_path.clear();
    m_original = m_image.copy();
}

void DrawingAreaGraphicsView::paintEvent(QPaintEvent* event)
{
    CStyledGraphicsView::paintEvent(event);
    if (m_image.isNull() || !m_bDrawingEnabled) {
        return;
    }
    const QRect r = event->rect().intersected(m_rect);
    if (r.isEmpty()) {
        return;
    }
    QPainter painter(viewport());
    painter.setOpacity(m_opacity);
    painter.drawImage(r, m_image, r.translated(-m_rect.topLeft()));
}
