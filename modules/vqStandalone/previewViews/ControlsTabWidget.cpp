/*
 * Makes the side panel's tabs share its width. Each resize of the tab widget emits sizeChanged,
 * from which the tab bar works out a tab width that tabSizeHint then returns to Qt's layout.
 */
#include "ControlsTabWidget.h"

#include <loggerSupport/qovLog.h>

#include <QCoreApplication>
#include <QResizeEvent>

ControlsTabBarWidget::ControlsTabBarWidget(QWidget* parent)
    : QTabBar(parent)
{
    setDrawBase(false);
}

void ControlsTabBarWidget::onContainerSizeChanged(const QSize& size)
{
    m_containerSize = size;
    if (count() > 0 && size.width() > 0) {
        // Whole pixels: 325 for two tabs gives 162 each. Without tabs or width, the last value
        // stays.
        m_tabWidth = size.width() / count();
    }
    // Lays the tabs out again with the new hints.
    QEvent styleChange(QEvent::StyleChange);
    QCoreApplication::sendEvent(this, &styleChange);
}

QSize ControlsTabBarWidget::tabSizeHint(int index) const
{
    ASSERT_X_RETURN_VALUE(index == 0 || index == 1, "Bug!!! the side panel has two tabs", QSize(-1, -1));
    return {m_tabWidth, QTabBar::tabSizeHint(index).height()};
}

ControlsTabWidget::ControlsTabWidget(QWidget* parent)
    : QTabWidget(parent)
    , m_bar(new ControlsTabBarWidget(this))
{
    setTabBar(m_bar);
    connect(this, &ControlsTabWidget::sizeChanged, m_bar, &ControlsTabBarWidget::onContainerSizeChanged);
}

void ControlsTabWidget::resizeEvent(QResizeEvent* event)
{
    QTabWidget::resizeEvent(event);
    emit sizeChanged(event->size());
}
