#pragma once
// The row of eleven zone buttons under "Mask range": each stands for one
// band of the grey scale, black (0) to white (10); a click proposes its band
// as the selected mask's luminosity range.

#include <luminosityMask/LuminosityMaskItem.h>

#include <QList>
#include <QToolButton>
#include <QWidget>

class MaskRangeWidget final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kZoneCount = 11;

    explicit MaskRangeWidget(QWidget* parent = nullptr);

    QToolButton* zoneButton(int index) const { return m_buttons.value(index); }
    // The band of zone `index` (0..10); all zero outside.
    static TrapezoidPoints zoneRange(int index);

    // A band one zone wide centred on the grey level `grey` (0..1), with the
    // same fades as the buttons.
    static TrapezoidPoints rangeAroundGrey(float grey);

public slots:
    // Proposes rangeAroundGrey(grey), as a click on a button does.
    void setStateFromGrayLevel(float grey);

signals:
    void selected(double l1, double l2, double r1, double r2);

private:
    QList<QToolButton*> m_buttons;
};
