#pragma once

#include <QGraphicsView>

// The preview's view base: full-viewport updates, smooth pixmap scaling,
// transparent background, and the orientation of the split it belongs to.
class CStyledGraphicsView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit CStyledGraphicsView(QWidget* parent = nullptr);

    virtual void setOrientation(int orientation) { m_orientation = orientation; }
    int orientation() const { return m_orientation; }

    // The part of the scene the view shows at `scale` (zoom / 100), in scene
    // units; null when the scene is empty. What the engine renders sharp.
    QRectF getHiResRectForProcessing(double scale) const;

public slots:
    virtual void onSnapshotChanged(QString name);

protected:
    int m_orientation = Qt::Horizontal;
};

// |a - b| x 10^12 <= min(|a|, |b|): Qt's fuzzy comparison, also for zero.
bool isFuzzyEqual(double a, double b);

bool isGraphicsViewScale(const QGraphicsView* view, double scale);
// Replaces the view's horizontal and vertical scale, keeping the rest of its
// transform; false (nothing done) when the view already has that scale.
bool setGraphicsViewScale(QGraphicsView* view, double scale);
// Scroll position as a fraction of the scroll range; 0.5 without a range.
double horizontalScrollRatio(const QGraphicsView* view);
double verticalScrollRatio(const QGraphicsView* view);
// The visible scene part of a view `viewSize` big at `scale` scrolled to the ratios.
QRectF visibleSceneRect(const QSizeF& sceneSize, const QSize& viewSize, double scale, double xRatio, double yRatio);
