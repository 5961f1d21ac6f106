/*
 * Turns presses into header clicks and wheel turns into scroll steps, framed by two signals from
 * which a settings area works out the group box the pointer left and the one it entered.
 */
#include "headerScrollItem.h"

#include "settingsScrollArea.h"

#include <QScrollBar>
#include <QMouseEvent>
#include <QWheelEvent>

HeaderScrollItem::HeaderScrollItem(QGroupBox* group, QAbstractScrollArea* area)
    : MirrorGroupBox(group, area)
    , m_area(area)
{
    if (auto* settingsArea = qobject_cast<SettingsScrollArea*>(area)) {
        connect(this, &HeaderScrollItem::scrollBegin, settingsArea, &SettingsScrollArea::onVerticalScrollBegin);
        connect(this, &HeaderScrollItem::scrollEnd, settingsArea, &SettingsScrollArea::onVerticalScrollEnd);
    }
}

void HeaderScrollItem::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    emit headerClicked();
}

void HeaderScrollItem::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void HeaderScrollItem::wheelEvent(QWheelEvent* event)
{
    // Must go out before the bar moves: the settings area looks up the group under the pointer at
    // this moment.
    emit scrollBegin(event->globalPosition().toPoint());
    QScrollBar* bar = m_area ? m_area->verticalScrollBar() : nullptr;
    const int old = bar ? bar->value() : 0;
    // The size of the delta does not matter: from 100 a negative one leads to 140, a positive one
    // to 60, within the bar's range.
    if (bar)
        bar->setValue(event->angleDelta().y() < 0 ? old + kWheelStep : old - kWheelStep);
    event->accept();
    // The content moved under the pointer by what the scroll bar really moved.
    const int moved = bar ? bar->value() - old : 0;
    emit scrollEnd(mapToGlobal(event->position().toPoint() + QPoint(0, moved)));
}
