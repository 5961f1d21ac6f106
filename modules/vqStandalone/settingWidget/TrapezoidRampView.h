#pragma once
// The painted part of the range editor: the grey ramp, the trapezoid over it
// and the grippers on the rows above and below; it turns the user's drags
// into corner and band moves of its TrapezoidWidget.

#include "TrapezoidRange.h"

#include <QPixmap>
#include <QWidget>

#include <optional>

class TrapezoidWidget;

class CTrapezoidRampView final : public QWidget
{
public:
    static constexpr int kHeight = 60;

    explicit CTrapezoidRampView(TrapezoidWidget* owner);

    // Which corners sit on the top row (the shoulders, or the feet when the
    // trapezoid is drawn inverted).
    void setShouldersOnTop(bool onTop);
    // The x of a relative value in this view.
    double xOf(double value) const;
    // Where the gripper of `corner` is drawn (its centre).
    QPoint gripperCentre(int corner) const;
    bool isDragging() const { return m_pressedCorner.has_value() || m_bandPressX.has_value(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool isOnTop(int corner) const;
    const QPixmap& gripperPixmap(int corner) const;
    std::optional<int> gripperAt(const QPoint& point) const;
    double valueOf(double x) const;
    void paintShape(QPainter& painter, double a, double b, double c, double d, double top, double bottom) const;

    TrapezoidWidget* m_owner;
    bool m_shouldersOnTop = true;
    std::optional<int> m_pressedCorner;
    int m_lastPressedCorner = 0;
    // A shoulder's drag takes its foot along at this distance (x).
    double m_linkOffset = 0;
    std::optional<double> m_bandPressX;
    double m_bandPressWidth = 0;
    TrapezoidPoints m_bandStart;
    bool m_moved = false;
};
