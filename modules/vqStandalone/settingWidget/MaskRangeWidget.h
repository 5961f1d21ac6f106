#pragma once
// The row of eleven zone buttons under "Mask range": each stands for one
// band of the grey scale, black (0) to white (10); a left press proposes its
// band as the selected mask's luminosity range.

#include <luminosityMask/LuminosityMaskItem.h>

#include <QColor>
#include <QList>
#include <QWidget>

class MaskRangeWidget final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kZoneCount = 11;

    // One zone: filled with the zone's grey, tinted red while the pointer is
    // over it, its number centred on it.
    class Button final : public QWidget
    {
    public:
        Button(MaskRangeWidget* owner, int index);

        int index() const { return m_index; }
        QString text() const { return QString::number(m_index); }
        const TrapezoidPoints& range() const { return m_range; }
        bool isHovered() const { return m_hovered; }
        // What the button is filled with now: its grey, or the tinted grey
        // while hovered.
        QColor fillColour() const;

    protected:
        void paintEvent(QPaintEvent* event) override;
        void enterEvent(QEnterEvent* event) override;
        void leaveEvent(QEvent* event) override;
        void mousePressEvent(QMouseEvent* event) override;

    private:
        MaskRangeWidget* m_owner;
        int m_index;
        TrapezoidPoints m_range;
        QColor m_background;
        QColor m_textColour;
        bool m_hovered = false;
    };

    explicit MaskRangeWidget(QWidget* parent = nullptr);

    Button* zoneButton(int index) const { return m_buttons.value(index); }
    // The band of zone `index` (0..10); all zero outside.
    static TrapezoidPoints zoneRange(int index);

    // A band one zone wide centred on the grey level `grey` (0..1), with the
    // same fades as the buttons.
    static TrapezoidPoints rangeAroundGrey(float grey);

public slots:
    // Proposes rangeAroundGrey(grey), as a press on a button does.
    void setStateFromGrayLevel(float grey);

signals:
    void selected(double l1, double l2, double r1, double r2);

private:
    QList<Button*> m_buttons;
};
