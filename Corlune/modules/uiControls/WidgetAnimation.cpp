/*
 * Drives a panel's fixed height or width between 0 and its full size. animateShow and animateHide
 * record the target in m_shown, set the end values and start the run; each value then reaches a
 * subclass's updateCurrentValue, which resizes the panel and its followers and places the layout.
 * m_currentSize outlives a run, so a reversed animation continues from the size reached.
 */
#include "WidgetAnimation.h"

#include "AnimationParameters.h"

#include <loggerSupport/qovLog.h>

#include <QLayout>
#include <QWidget>

namespace {
const QString kParametersGroup = QStringLiteral("SaveWidget");
const QString kParametersName = QStringLiteral("animation");
} // namespace

CWidgetAnimation::CWidgetAnimation(QWidget* widget, int fullSize)
    : QVariantAnimation(widget)
    , m_fullSize(fullSize)
    , m_widget(widget)
{
    ASSERT_BARE(widget);
    CWidgetAnimation::loadAnimationParameters();
    if (m_widget)
        m_widget->setVisible(false);
    connect(this, &QAbstractAnimation::finished, this, &CWidgetAnimation::onFinished);
}

bool CWidgetAnimation::setWidget(QWidget* widget)
{
    ASSERT_BARE(widget);
    if (!widget)
        return false;
    // Must come before m_widget changes: stopping a run makes updateState enable the layout of the
    // old panel.
    stop();
    m_widget = widget;
    return true;
}

bool CWidgetAnimation::addWidget(QWidget* widget, int limit, int second)
{
    ASSERT_BARE(widget && limit >= 0 && limit < second);
    if (!widget)
        return false;
    stop();
    m_extraWidgets.insert(widget, qMakePair(limit, second));
    return true;
}

void CWidgetAnimation::setExtraVisible(bool visible)
{
    if (m_widget)
        m_widget->setVisible(visible);
    for (auto it = m_extraWidgets.cbegin(); it != m_extraWidgets.cend(); ++it)
        it.key()->setVisible(visible);
}

void CWidgetAnimation::animateShow()
{
    // There is nothing to move, so finished is emitted by hand for those who wait for it. m_shown
    // is set first because onFinished reads it.
    if (m_currentSize == m_fullSize) {
        stop();
        m_shown = true;
        emit finished();
        return;
    }
    if (isRunning() && m_shown)
        return;
    // Stopping enables the layout, so it has to precede setLayoutEnabled(false). A hide
    // interrupted at 80 of 200 is reversed as a run from 80 to 200.
    stop();
    setStartValue(m_currentSize);
    setEndValue(m_fullSize);
    m_shown = true;
    setLayoutEnabled(false);
    start();
    setExtraVisible(true);
}

void CWidgetAnimation::animateHide()
{
    if (m_currentSize == 0) {
        stop();
        m_shown = false;
        emit finished();
        return;
    }
    if (isRunning() && !m_shown)
        return;
    stop();
    setStartValue(m_currentSize);
    setEndValue(m_collapsedSize);
    m_shown = false;
    setLayoutEnabled(false);
    start();
}

void CWidgetAnimation::animateTo(bool show)
{
    // m_shown is the target, not the state reached, so repeating a request during its run changes
    // nothing.
    if (show == m_shown)
        return;
    if (show)
        animateShow();
    else
        animateHide();
}

void CWidgetAnimation::setShown(bool shown)
{
    m_shown = shown;
    m_currentSize = shown ? m_fullSize : 0;
}

void CWidgetAnimation::onFinished()
{
    // Widgets stay visible while they shrink and are hidden only here. An interrupted hide does
    // not emit finished, so reversing it leaves them visible.
    if (!m_shown)
        setExtraVisible(false);
}

void CWidgetAnimation::loadAnimationParameters()
{
    CAnimationParameters(kParametersGroup).applyToAnimation(kParametersGroup, this, easingCurve(), kParametersName);
}

void CWidgetAnimation::setLayoutEnabled(bool enabled)
{
    QLayout* layout = m_widget ? m_widget->layout() : nullptr;
    if (!layout)
        return;
    layout->setEnabled(enabled);
    if (enabled)
        layout->activate();
    else
        layout->setGeometry(QRect(200, 0, 100, 100));
}

void CWidgetAnimation::updateState(State newState, State oldState)
{
    // Covers both a run that ends and a call of stop().
    if (oldState == Running && newState == Stopped)
        setLayoutEnabled(true);
    QVariantAnimation::updateState(newState, oldState);
}

void CWidgetVerticalAnimation::updateCurrentValue(const QVariant& value)
{
    if (!m_widget)
        return;
    m_currentSize = value.toInt();
    m_widget->setFixedHeight(m_currentSize);
    // With a limit of 40 a follower is 40 high at size 10 and 100 high at size 100.
    for (auto it = m_extraWidgets.cbegin(); it != m_extraWidgets.cend(); ++it)
        it.key()->setFixedHeight(std::max(it.value().first, m_currentSize));
    if (QLayout* layout = m_widget->layout()) {
        const QRect geometry = m_widget->geometry();
        // For a panel at 0 with full size 200 and current size 50, the layout starts at -150: the
        // lowest 50 of the content show.
        layout->setGeometry(QRect(geometry.x(), geometry.y() + m_currentSize - m_fullSize, geometry.right() + 1,
                                  geometry.y() + m_fullSize));
    }
}

void CWidgetHorizontalAnimation::updateCurrentValue(const QVariant& value)
{
    if (!m_widget)
        return;
    m_currentSize = value.toInt();
    m_widget->setFixedWidth(m_currentSize);
    // With a limit of 40 a follower is 10 wide at size 10 and stays 40 wide at size 100.
    for (auto it = m_extraWidgets.cbegin(); it != m_extraWidgets.cend(); ++it)
        it.key()->setFixedWidth(std::min(it.value().first, m_currentSize));
    if (QLayout* layout = m_widget->layout()) {
        const QRect geometry = m_widget->geometry();
        layout->setGeometry(QRect(geometry.x() + m_currentSize - m_fullSize, geometry.y(), geometry.x() + m_fullSize,
                                  geometry.bottom() + 1));
    }
}
