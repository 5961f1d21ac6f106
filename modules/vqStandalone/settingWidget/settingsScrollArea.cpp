#include "settingsScrollArea.h"

SettingsScrollArea::SettingsScrollArea(QWidget* parent)
    : QScrollArea(parent)
{
}

bool SettingsScrollArea::isWidgetFullyVisible(const QWidget* widget) const
{
    if (!widget || !viewport() || !widget->isVisible())
        return false;
    const QRect rect(widget->mapTo(viewport(), QPoint(0, 0)), widget->size());
    return viewport()->rect().contains(rect);
}
