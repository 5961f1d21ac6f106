#pragma once

#include "HorizonDefines.h"

#include <QGraphicsObject>

class HorizonLinePoint;
class HorizonTrunkLine;

// The line the user lays along the horizon: two handles and the line through
// them. While it filters its scene, a drag on empty canvas longer than the
// start-drag distance draws a new line.
class HorizonLine : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit HorizonLine(QGraphicsItem* parent);

    void resetToDefault();
    void setNotifyAboutCorrection(bool notify);
    bool notifiesAboutCorrection() const { return m_notifyAboutCorrection; }
    QByteArray saveState() const;
    void restoreState(const QByteArray& bytes);
    void setNormalizedCoords(const HorizonLineCoords& coords, bool reposition);
    HorizonLineCoords lineCoords() const;
    HorizonLinePoint* leftPoint() const { return m_leftPoint; }
    HorizonLinePoint* rightPoint() const { return m_rightPoint; }
    void notifyAngleChanged();

    bool eventFilter(QObject* watched, QEvent* event) override;
    QRectF boundingRect() const override;
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

signals:
    void rotationAngleChanged(double angle);
    void pointMovedManually();
    void previewed();

public slots:
    void onSceneRectChanged(const QRectF& rect);

private:
    void onPreview(bool bCtrlKeyPressed);
    void onPointMovedManually();
    bool pressedOnHandle(QPointF scenePos, const QWidget* widget) const;

    bool m_notifyAboutCorrection = false;
    HorizonLinePoint* m_leftPoint = nullptr;
    HorizonLinePoint* m_rightPoint = nullptr;
    HorizonTrunkLine* m_trunkLine = nullptr;
    bool m_drawing = false;
    enum class Press
    {
        Idle,
        OnCanvas,
        Drawing,
    } m_press = Press::Idle;
};
