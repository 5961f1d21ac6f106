/*
 * Leaves the stepping to the slider's own repeat timer, which runs until the repeat action is set
 * to none.
 */
#include "decadesScrollBar.h"

DecadesScrollBar::DecadesScrollBar(QWidget* parent)
    : QScrollBar(Qt::Vertical, parent)
{
}

void DecadesScrollBar::startScroll(QAbstractSlider::SliderAction action)
{
    triggerAction(action);
    setRepeatAction(action, kRepeatDelayMs, kRepeatPeriodMs);
}

void DecadesScrollBar::stopScroll()
{
    setRepeatAction(SliderNoAction, kRepeatDelayMs, kRepeatPeriodMs);
}
