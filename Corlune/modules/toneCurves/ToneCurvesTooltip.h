#pragma once

// The small popup above a pressed or dragged anchor with its input and
// output levels. It hides itself 10 s after the last update, 300 ms after
// the pointer leaves the watched widget, and at once on any press, wheel
// turn or focus change there; hidden, it closes and deletes itself.

#include "ToneCurvesTypes.h"

#include <QWidget>

#include <memory>

class CToneCurvesTooltip final : public QWidget
{
    Q_OBJECT

public:
    // `parent` is the watched widget.
    explicit CToneCurvesTooltip(QWidget* parent);
    ~CToneCurvesTooltip() override;

    void showAnchorInfo(ToneCurvesChannel channel, QPointF scenePos, QPoint globalPos);
    QString xText() const;
    QString yText() const;

    void setVisible(bool visible) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int kAutoHideMs = 10000;
    static constexpr int kLeaveHideMs = 300;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class pimpl;
    std::unique_ptr<pimpl> m_d;
};
