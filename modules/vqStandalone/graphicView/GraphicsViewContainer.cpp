/*
 * Paints the page stack's background at the stored level and emits sizeChanged() once the base
 * class has handled a resize.
 */
#include "GraphicsViewContainer.h"

#include <utilsWidgets/widgets/guiUtils.h>

GraphicsViewContainer::GraphicsViewContainer(QWidget* parent)
    : QStackedWidget(parent)
{
}

void GraphicsViewContainer::resizeEvent(QResizeEvent* event)
{
    QStackedWidget::resizeEvent(event);
    emit sizeChanged();
}

void GraphicsViewContainer::paintEvent(QPaintEvent* event)
{
    QStackedWidget::paintEvent(event);
    QOV_ztnv7::drawWidgetBackground(this, rect(), m_backgroundLevel);
}
