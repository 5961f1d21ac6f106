/*
 * The open, close and hold runs all pass through startRun, which sets the two end widths and
 * switches the panel's layout off. Qt then feeds the widths in between to updateCurrentValue,
 * which records each one and applies it with resizeLastSection. When the run stops, updateState
 * switches the layout back on. m_opened, m_openWidth and m_currentWidth are shared by all of this,
 * and the early returns compare them, so code that changes one must keep the others in step.
 */
#include "SplitterAnimation.h"

#include <loggerSupport/qovLog.h>
#include <splitter/editWorkspaceSplitter.h>

#include <QEasingCurve>
#include <QLayout>
#include <QSplitter>
#include <QWidget>

#include <algorithm>

CSplitterAnimation::CSplitterAnimation(QSplitter* splitter, QWidget* panel, bool opened)
    : QVariantAnimation(splitter)
    , m_splitter(splitter)
    , m_panel(panel)
    , m_opened(opened)
{
    ASSERT_X(splitter, "The panel animation has no splitter");
    ASSERT_X(panel, "The panel animation has no panel");
    setDuration(kDurationMs);
    setEasingCurve(QEasingCurve::OutQuart);
    if (opened)
        m_currentWidth = m_openWidth;
}

bool CSplitterAnimation::isOpening() const
{
    return isRunning() && m_opened;
}

bool CSplitterAnimation::isInTransition() const
{
    return isRunning() || (m_currentWidth != 0 && m_currentWidth != m_openWidth);
}

void CSplitterAnimation::startRun(int from, int to, bool opening)
{
    // A run still going has to end first: its stop makes updateState enable the layout, which
    // would undo the disabling below if it came later.
    stop();
    // Setting the values emits valueChanged; the blocked signals keep the
    // listeners from taking these for steps of the run.
    {
        const QSignalBlocker blocker(this);
        setStartValue(from);
        setEndValue(to);
    }
    m_opened = opening;
    setLayoutEnabled(false);
    // Listeners already see the new direction in isOpened(), while isRunning() is still false.
    emit aboutToStart(opening);
    start();
}

void CSplitterAnimation::animateOpen()
{
    if (m_openWidth == m_currentWidth) {
        emit finished();
        return;
    }
    // Starting from the width reached keeps a reversed close from jumping: stopped at 120 with an
    // open width of 400, it runs from 120 to 400, if the minimum is not larger.
    startRun(m_currentWidth, std::max(m_openWidth, m_minimumWidth), true);
}

void CSplitterAnimation::animateToWidth(int width)
{
    if (m_opened && width == m_openWidth)
        return;
    m_openWidth = width;
    const int target = std::max(width, m_minimumWidth);
    // A run between equal values may never report a step: jump first.
    m_currentWidth = target;
    resizeLastSection(m_splitter, target);
    startRun(target, target, true);
}

void CSplitterAnimation::animateClose()
{
    if (m_currentWidth == 0) {
        emit finished();
        return;
    }
    startRun(m_currentWidth, 0, false);
}

void CSplitterAnimation::closeImmediately()
{
    if (m_currentWidth == 0)
        return;
    const QSignalBlocker blocker(this);
    stop();
    m_opened = false;
    m_currentWidth = 0;
    resizeLastSection(m_splitter, 0);
    // Needed when no run was going: stop() then changes no state, so updateState does not enable
    // the layout.
    setLayoutEnabled(true);
}

void CSplitterAnimation::setOpenWidth(int width)
{
    if (isRunning() || width == m_openWidth)
        return;
    m_openWidth = width;
    m_currentWidth = m_opened ? width : 0;
}

void CSplitterAnimation::setOpened(bool opened)
{
    m_opened = opened;
    m_currentWidth = opened ? m_openWidth : 0;
}

void CSplitterAnimation::updateCurrentValue(const QVariant& value)
{
    // Setting the end values can compute a value outside a run; it must not move the splitter or
    // replace m_currentWidth.
    if (!isRunning())
        return;
    m_currentWidth = value.toInt();
    ASSERT_X_RETURN(m_splitter, "The panel animation lost its splitter");
    ASSERT_X(m_splitter->count() == 2, "The settings splitter must have two sections");
    ASSERT_X(m_splitter->orientation() == Qt::Horizontal, "The settings splitter must be horizontal");
    resizeLastSection(m_splitter, m_currentWidth);
}

void CSplitterAnimation::updateState(State newState, State oldState)
{
    QVariantAnimation::updateState(newState, oldState);
    if (oldState == Running && newState == Stopped)
        setLayoutEnabled(true);
}

void CSplitterAnimation::setLayoutEnabled(bool on)
{
    if (!m_panel || !m_panel->layout())
        return;
    m_panel->resize(m_openWidth, m_panel->height());
    m_panel->layout()->setEnabled(on);
    if (on)
        m_panel->layout()->activate();
}

void CSplitterAnimation::resizeLastSection(QSplitter* splitter, int width)
{
    if (!splitter || splitter->count() < 2)
        return;
    if (auto* workspace = qobject_cast<CEditWorkspaceSplitter*>(splitter)) {
        workspace->resizeLastSection(width);
        return;
    }
    QList<int> sizes = splitter->sizes();
    int total = 0;
    for (int size : sizes)
        total += size;
    const int others = static_cast<int>(sizes.size()) - 1;
    // Sizes {900, 300} with a width of 400 give the other section 1200 - 400 = 800. A width of
    // 1300 would give -100, which is raised to 1.
    const int each = std::max(1, (total - width) / others);
    std::fill(sizes.begin(), sizes.end() - 1, each);
    sizes.last() = width;
    splitter->setSizes(sizes);
}
