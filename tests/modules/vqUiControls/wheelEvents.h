#pragma once

// A vertical wheel turn over the middle of a widget, as the user makes it.

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

inline void sendWheel(QWidget* target, int delta)
{
    const QPointF pos(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent wheel(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}
