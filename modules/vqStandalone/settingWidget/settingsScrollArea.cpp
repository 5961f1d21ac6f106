#include "settingsScrollArea.h"

#include <uiControls/GroupBox.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWindow>

namespace {

// The group box under a global point, or the topmost widget there when no
// group box encloses it.
QWidget* groupUnder(const QPoint& globalPos)
{
    QWidget* widget = QApplication::widgetAt(globalPos);
    while (widget && !widget->inherits("QGroupBox") && widget->parentWidget())
        widget = widget->parentWidget();
    return widget;
}

int visibleHeight(const QList<QPointer<QWidget>>& widgets)
{
    int sum = 0;
    for (const QPointer<QWidget>& widget : widgets) {
        if (widget && widget->isVisible())
            sum += widget->height();
    }
    return sum;
}

} // namespace

SettingsScrollArea::SettingsScrollArea(QWidget* parent)
    : QScrollArea(parent)
{
    connect(&m_animation, &QVariantAnimation::valueChanged, this, &SettingsScrollArea::onScrollGroupAnimation);
}

bool SettingsScrollArea::isWidgetFullyVisible(const QWidget* widget) const
{
    if (!widget || !viewport() || !widget->isVisible())
        return false;
    const QRect rect(widget->mapTo(viewport(), QPoint(0, 0)), widget->size());
    return viewport()->rect().contains(rect);
}

bool SettingsScrollArea::isGroupFullyVisible(const QGroupBox& groupBox) const
{
    const QRect view(viewport()->mapToGlobal(QPoint(0, 0)), viewport()->size());
    const QRect group(groupBox.mapToGlobal(QPoint(0, 0)), groupBox.size());
    return view.contains(group);
}

SettingsScrollArea::SViewAnchor SettingsScrollArea::anchorAmong(const QList<QWidget*>& widgets) const
{
    // The first widget that starts in the view; when none does (one tall
    // palette fills it), the one across the view's top.
    SViewAnchor starting;
    SViewAnchor across;
    QWidget* contents = widget();
    if (!contents)
        return starting;
    const int viewHeight = viewport()->height();
    for (QWidget* candidate : widgets) {
        if (!candidate || !candidate->isVisible() || !contents->isAncestorOf(candidate))
            continue;
        const int top = candidate->mapTo(viewport(), QPoint(0, 0)).y();
        if (top + candidate->height() <= 0 || top >= viewHeight)
            continue;
        SViewAnchor& anchor = top >= 0 ? starting : across;
        const bool better = top >= 0 ? top < anchor.top : top > anchor.top;
        if (!anchor.widget || better)
            anchor = {candidate, top};
    }
    return starting.widget ? starting : across;
}

void SettingsScrollArea::keepAnchorInPlace(const SViewAnchor& anchor)
{
    if (!anchor.widget || !anchor.widget->isVisible())
        return;
    // The palettes shown and hidden have asked for new layouts; they are
    // laid out now, nested ones first, so that the contents have their new
    // height before the view moves.
    for (int depth = 0; depth < 4; ++depth)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
    const int moved = anchor.widget->mapTo(viewport(), QPoint(0, 0)).y() - anchor.top;
    if (moved == 0)
        return;
    m_animation.stop();
    verticalScrollBar()->setValue(verticalScrollBar()->value() + moved);
}

void SettingsScrollArea::enableAnimation(bool enable)
{
    if (m_animationEnabled == enable)
        return;
    m_animationEnabled = enable;
    if (!enable)
        m_animation.stop();
}

void SettingsScrollArea::onVerticalScrollBegin(QPoint mousePos)
{
    m_scrollBeginGroup = groupUnder(mousePos);
}

void SettingsScrollArea::onVerticalScrollEnd(QPoint mousePos)
{
    QWidget* group = groupUnder(mousePos);
    if (group == m_scrollBeginGroup)
        return;
    if (m_scrollBeginGroup) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(m_scrollBeginGroup, &leave);
        m_scrollBeginGroup.clear();
    }
    if (group) {
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(group, &enter);
    }
    followPointerAfterScroll();
}

void SettingsScrollArea::followPointerAfterScroll()
{
    // The window still takes the palette the pointer was over before the
    // scroll for the one under it: the palette the scroll brought there
    // would never hear that the pointer left. A move where the pointer
    // stands lets the window send its own leave and enter events.
    // Not while a button is held (a drag) or a popup takes the pointer.
    if (QGuiApplication::mouseButtons() != Qt::NoButton || QApplication::activePopupWidget())
        return;
    QWidget* top = window();
    QWindow* handle = top ? top->windowHandle() : nullptr;
    if (!handle)
        return;
    const QPointF global = QCursor::pos();
    const QPointF local = handle->mapFromGlobal(global.toPoint());
    QMouseEvent move(QEvent::MouseMove, local, local, global, Qt::NoButton, Qt::NoButton,
                     QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(handle, &move);
}

void SettingsScrollArea::onGroupSizeChanged(GroupBox* w)
{
    if (m_ensureGroupVisibleEnabled)
        ensureGroupVisible(w);
}

void SettingsScrollArea::ensureGroupVisible(GroupBox* w)
{
    if (!w)
        return;
    const int top = w->mapToGlobal(QPoint(0, 0)).y();
    const int end = top + w->height();
    const int viewTop = viewport()->mapToGlobal(QPoint(0, 0)).y();
    const int viewEnd = viewTop + viewport()->height();
    const int room = top - viewTop - visibleHeight(w->stackedAboveWidgets());
    const int need = end + visibleHeight(w->stackedBelowWidgets()) - viewEnd;
    if (room <= 0 || need <= 0)
        return;
    m_animation.stop();
    const int step = std::min(room, need);
    QScrollBar* bar = verticalScrollBar();
    if (m_animationEnabled) {
        m_animation.setStartValue(bar->value());
        m_animation.setEndValue(bar->value() + step);
        m_animation.start();
    } else {
        bar->setValue(bar->value() + step);
    }
}

void SettingsScrollArea::onScrollGroupAnimation(const QVariant& value)
{
    bool isInt = false;
    const int position = value.toInt(&isInt);
    if (verticalScrollBar() && isInt && m_animationEnabled)
        verticalScrollBar()->setValue(position);
}

void SettingsScrollArea::onGroupHoverLabelShown(GroupBox* w)
{
    for (GroupBox* group : findChildren<GroupBox*>()) {
        if (group != w)
            group->hideHoverStateLabel();
    }
}

void SettingsScrollArea::onPresetApplyed(QString)
{
    suspendGroupSizeReactions();
}

void SettingsScrollArea::suspendGroupSizeReactions()
{
    for (GroupBox* group : findChildren<GroupBox*>())
        group->suspendSizeChangedSignal();
}

bool SettingsScrollArea::event(QEvent* e)
{
    if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::StyleChange) {
        QScrollArea::event(e);
        emit contentStateChanged();
        return true;
    }
    return QScrollArea::event(e);
}

void SettingsScrollArea::resizeEvent(QResizeEvent* e)
{
    QScrollArea::resizeEvent(e);
    emit contentStateChanged();
}

void SettingsScrollArea::wheelEvent(QWheelEvent* e)
{
    const QPoint pos = e->globalPosition().toPoint();
    m_scrollBeginGroup = groupUnder(pos);
    QScrollArea::wheelEvent(e);
    onVerticalScrollEnd(pos);
}
