#pragma once

// The floating header of one palette category: a mirror of the category's
// box that the header container places over the scroll area. A wheel turn
// over it scrolls the area by a fixed step.

#include <uiControls/GroupBox.h>

#include <QPoint>

class QAbstractScrollArea;

class HeaderScrollItem : public MirrorGroupBox
{
    Q_OBJECT
public:
    static constexpr int kWheelStep = 40;

    HeaderScrollItem(QGroupBox* group, QAbstractScrollArea* area);

signals:
    // Global pointer positions at the start and the end of a wheel scroll.
    void scrollBegin(QPoint mousePos);
    void scrollEnd(QPoint mousePos);

protected:
    // A press anywhere on the header is a header click; the container
    // decides what it does (the category box itself stays unfolded).
    void mousePressEvent(QMouseEvent* event) override;
    // A quick second click is one more click, never a fold of the categories.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QAbstractScrollArea* m_area;
};
