#pragma once

#include "CropAspectRatioCalculator.h"
#include "CropGraphicsItems.h"

#include <QGraphicsRectItem>
#include <QMap>
#include <QObject>

class CLine;
class COuterLine;
class ICropFrameOwner;
class QGraphicsItemGroup;

// The crop frame on the editing scene: moved by the mouse or the arrow keys,
// resized by eight handles, freely or at the owner's ratio, and always kept
// inside the owner's allowed polygon. rect() is (0, 0, w, h); pos() is the
// frame's top-left in scene coordinates (its group sits at the origin).
class CCropRect : public QObject, public QGraphicsRectItem
{
    Q_OBJECT

public:
    static constexpr double kMinimumSize = 32;

    CCropRect(ICropFrameOwner* owner, QGraphicsItemGroup* group);

    // The owner is going: the frame, still on the scene, asks it nothing more
    // (it keeps to the whole scene, free).
    void forgetOwner() { m_owner = nullptr; }

    // The frame in scene coordinates.
    QRectF frame() const { return rect().translated(pos()); }
    CCropPoint* handle(PointType type) const { return m_handles.value(type); }
    // Top, bottom, left, right.
    COuterLine* edge(int index) const { return m_edges.value(index); }
    // The zoom of the view that shows the frame (of the last paint when no
    // view shows it); the handles size their catch areas by it.
    double viewScale() const;
    bool isGridShown() const;
    void moveToPos(QPointF position);
    // Fits the frame to the owner's ratio within bounds (the scene when empty).
    void adjustRectToRatio(const QRectF& bounds);
    void setMoveCursor();

signals:
    void rectMovedOnScene(QRectF newRect);
    void rectMovedManually();
    void showToolTip(QRectF rect);
    void userDoubleClick();
    void rectWasRotated() const;

public slots:
    void setShowGrid(bool show);
    // Places the frame from the owner's crop (the whole scene for the default
    // crop), fitted to the owner's ratio; the allowed polygon does not hold
    // it back.
    void updatedRectFromCorrection();
    // A frame the owner keeps is cut to the new scene and pushed back inside
    // it; else it is placed from the owner's crop. Then fitted to the ratio.
    void updatedRectWhenSceneSizeIsChanged();
    void updatedRectChildItems();

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void onItemPosWillBeChanged(PointType type, QPointF offset, QPointF mousePos);
    void onItemMousePress();
    void onItemMouseRelease();
    QRectF sceneBounds() const;
    // Takes a candidate frame after keeping it inside the allowed polygon.
    void place(QRectF candidate);
    // A move that puts one corner outside slides that corner onto the
    // polygon's edge; any other change that leaves it is refused.
    bool keepInsidePolygon(QRectF& candidate) const;
    void resizeFromCorner(PointType type, QPointF point);
    void resizeFromMiddle(PointType type, QPointF point, double ratio);
    QPointF fixedRatioCornerPoint(PointType type, QPointF mousePos, double ratio);
    void setHighlighted(bool highlighted);

    ICropFrameOwner* m_owner;
    QMap<PointType, CCropPoint*> m_handles;
    QList<COuterLine*> m_edges;
    QList<CLine*> m_grid;
    double m_viewScale = 1.0;
    CropAspectRatioCalculator m_calculator{kMinimumSize, kMinimumSize};
    bool m_mousePressed = false;
    QPointF m_keyStep;
    QPointF m_pressScenePos;
    QPointF m_pressItemPos;
    QPointF m_savedPos;
    QRectF m_savedRect;
    // Set while the frame is placed from the owner's crop.
    bool m_ignoringPolygon = false;
    // Set while the frame follows a change of the scene's size.
    bool m_followingScene = false;
};
