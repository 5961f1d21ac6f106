/*
 * Shows one widget at a time in a bar whose height follows that widget. setWidget deletes the
 * previous widget before it takes the new one, and closeWidget deletes it and hides the bar.
 * setWidget does not show the bar; that is left to the caller.
 */
#include "NotificationContainerWidget.h"

#include <loggerSupport/qovLog.h>

#include <QHBoxLayout>
#include <QPainter>

NotificationContainerWidget::NotificationContainerWidget(QWidget* parent)
    : CafInteractionWidget(parent)
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(10, 0, 10, 0);
    outer->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Preferred));
    m_layout = new QHBoxLayout;
    m_layout->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(m_layout);
    outer->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Preferred));
}

NotificationContainerWidget::~NotificationContainerWidget() = default;

void NotificationContainerWidget::removeWidget()
{
    if (m_widget) {
        m_widgetType = -1;
        m_widget->setParent(nullptr);
        // The QPointer becomes null with the delete, so a second call does nothing.
        delete m_widget;
    }
}

void NotificationContainerWidget::setWidget(QWidget* widget, int type)
{
    removeWidget();
    ASSERT_X_RETURN(widget, "no widget to show in the notification bar");
    ASSERT_X_RETURN(m_layout, "the notification bar has lost its layout");
    m_layout->addWidget(widget);
    m_widget = widget;
    m_widgetType = type;
    // The height is read once, so the widget must have its size by now: 40 gives a bar of 56.
    setFixedHeight(widget->height() + kExtraHeight);
}

void NotificationContainerWidget::closeWidget()
{
    removeWidget();
    hide();
}

void NotificationContainerWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_backgroundColor);
}
