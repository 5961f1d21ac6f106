#pragma once

// The decades list's hidden scroll bar: steps by one row while an arrow
// button is held (first step at once, the next after 500 ms, then every 50 ms).

#include <QScrollBar>

class DecadesScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    explicit DecadesScrollBar(QWidget* parent = nullptr);

    static constexpr int kRepeatDelayMs = 500;
    static constexpr int kRepeatPeriodMs = 50;

    void startScroll(QAbstractSlider::SliderAction action);
    void stopScroll();
    // Whether a held button keeps stepping.
    bool isRepeating() const { return repeatAction() != SliderNoAction; }
};
