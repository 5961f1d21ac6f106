#pragma once
// The range editor of the luminosity-mask palette: a grey ramp with the
// selected mask's range drawn over it as a trapezoid, four grippers to drag
// its corners, the middle band to drag it whole, and four spin boxes showing
// the corners as grey levels. Values are relative (0..1); every edit is
// announced by stateChanged, and a drag ends with dragFinished.

#include "TrapezoidRange.h"

#include <QColor>
#include <QWidget>

#include <array>
#include <optional>
#include <utility>

class CTrapezoidRampView;
class QHBoxLayout;
class QSpinBox;
class QVBoxLayout;

class TrapezoidWidget final : public QWidget
{
    Q_OBJECT

public:
    explicit TrapezoidWidget(QWidget* parent = nullptr);
    ~TrapezoidWidget() override;

    // The grey levels the spin boxes show for 0 and 1 (0 and 255 at first).
    void setAbsoluteRange(double minimum, double maximum);
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }

    TrapezoidPoints trapezoidState() const { return m_range.points(); }
    const CTrapezoidRange& range() const { return m_range; }
    // Sets the four relative values; an unordered state or one outside 0..1
    // is ignored. Announces nothing.
    Q_INVOKABLE void setStateNoEmit(double l1, double l2, double r1, double r2);
    void setStateNoEmit(const TrapezoidPoints& points);
    void setStateAndEmit(const TrapezoidPoints& points);
    // Four grey levels (in the absolute range), announced.
    Q_INVOKABLE void setStateAbsolute(double l1, double l2, double r1, double r2);
    void emitStateChanged();

    // Hidden: only the ramp is drawn, the spin boxes show the minimum and are
    // disabled, and the inversion is cleared.
    Q_INVOKABLE void setTrapezoidVisible(bool visible);
    Q_INVOKABLE bool isTrapezoidVisible() const { return m_visible; }
    // Inverted: the complement is drawn, and the rows of grippers and spin
    // boxes swap places.
    void setInverted(bool inverted);
    bool isInverted() const { return m_inverted; }

    QColor selectionColour() const { return m_selectionColour; }
    QSpinBox* spinBox(int corner) const { return m_spinBoxes.at(size_t(corner)); }
    QWidget* rampView() const;
    // True from a press on a gripper or the middle band to its release.
    bool isDragging() const;

    // The view's parts call these while the user drags (values relative).
    void dragCorner(int corner, double value, std::optional<std::pair<int, double>> follower);
    void dragBand(const TrapezoidPoints& points);
    void finishDrag(bool moved);

signals:
    void stateChanged(double l1, double l2, double r1, double r2);
    void rangeChanged(double minimum, double maximum);
    // A drag that changed the range has ended: the edit is complete.
    void dragFinished();

private:
    void onSpinBoxValueChanged(int value);
    void updateSpinBoxes();
    void arrangeRows();
    int absoluteValue(double relative) const;
    double relativeValue(double absolute) const;

    bool m_visible = true;
    bool m_inverted = false;
    bool m_rowsInverted = false;
    double m_minimum = -1;
    double m_maximum = -1;
    QColor m_selectionColour{0x97, 0x3f, 0x17};
    CTrapezoidRange m_range{1.0};
    std::array<QSpinBox*, CTrapezoidRange::CornerCount> m_spinBoxes{};
    QVBoxLayout* m_layout = nullptr;
    QHBoxLayout* m_innerRow = nullptr;
    QHBoxLayout* m_outerRow = nullptr;
    CTrapezoidRampView* m_view = nullptr;
};
