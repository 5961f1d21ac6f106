/*
 * Sets up the common preview view and holds the geometry helpers around it, which compare and
 * replace a view's scale, read scroll positions as fractions and work out the visible part of a
 * scene. getHiResRectForProcessing() feeds the scroll fractions and the scene's size to
 * visibleSceneRect(), which itself needs no view, just numbers.
 */
#include "StyledGraphicsView.h"

#include <loggerSupport/qovLog.h>
#include <utilsWidgets/widgets/guiUtils.h>

#include <QScrollBar>

#include <cmath>

CStyledGraphicsView::CStyledGraphicsView(QWidget* parent)
    : QGraphicsView(parent)
{
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    QOV_ztnv7::setWidgetFullTransparency(this);
}

void CStyledGraphicsView::onSnapshotChanged(QString)
{
    update();
}

QRectF CStyledGraphicsView::getHiResRectForProcessing(double scale) const
{
    ASSERT_X(scale > 0 && scale <= 16, "view scale out of (0, 16]");
    if (!scene()) {
        return {};
    }
    return visibleSceneRect(scene()->sceneRect().size(), size(), scale, horizontalScrollRatio(this),
                            verticalScrollRatio(this));
}

QRectF visibleSceneRect(const QSizeF& sceneSize, const QSize& viewSize, double scale, double xRatio, double yRatio)
{
    const double sceneWidth = sceneSize.width();
    const double sceneHeight = sceneSize.height();
    // Written as !(scale > 0) so that NaN is turned away too, before the divisions below.
    if (sceneWidth <= 0 || sceneHeight <= 0 || !(scale > 0)) {
        return {};
    }
    double w = qRound(viewSize.width() / scale);
    double h = qRound(viewSize.height() / scale);
    // A 400-pixel view at scale 0.5 shows 800 units; in a scene 1000 wide, ratio 0.5 starts it at
    // 0.5 * 200 = 100.
    double x = xRatio * (sceneWidth - w);
    double y = yRatio * (sceneHeight - h);
    // A scene smaller than the view would make the offset negative, so its whole extent is
    // returned from 0.
    if (w > sceneWidth) {
        x = 0;
        w = sceneWidth;
    }
    if (h > sceneHeight) {
        y = 0;
        h = sceneHeight;
    }
    return {x, y, w, h};
}

bool isFuzzyEqual(double a, double b)
{
    // The test is relative, so zero equals nothing but zero.
    return std::abs(a - b) * 1000000000000. <= qMin(std::abs(a), std::abs(b));
}

bool isGraphicsViewScale(const QGraphicsView* view, double scale)
{
    const QTransform t = view->transform();
    return isFuzzyEqual(t.m11(), scale) && isFuzzyEqual(t.m22(), scale);
}

bool setGraphicsViewScale(QGraphicsView* view, double scale)
{
    if (isGraphicsViewScale(view, scale)) {
        return false;
    }
    const QTransform t = view->transform();
    // The final false replaces the matrix instead of multiplying the new one onto it.
    view->setTransform(QTransform(scale, t.m12(), t.m13(), t.m21(), scale, t.m23(), t.m31(), t.m32(), t.m33()), false);
    return true;
}

namespace {
double scrollRatio(const QScrollBar* bar)
{
    // Without a range the division below would be by zero.
    if (bar->minimum() == bar->maximum()) {
        return 0.5;
    }
    return double(bar->value() - bar->minimum()) / double(bar->maximum() - bar->minimum());
}
} // namespace

double horizontalScrollRatio(const QGraphicsView* view)
{
    return scrollRatio(view->horizontalScrollBar());
}

double verticalScrollRatio(const QGraphicsView* view)
{
    return scrollRatio(view->verticalScrollBar());
}
