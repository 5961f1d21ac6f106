/*
 * Places floating headers over a scroll area and turns a click on one into hiding palettes or
 * scrolling to them. Each change of the scroll bar's value or range, and a settings area's content
 * change, runs three passes in a fixed order: places from the group boxes, top pinning from first
 * to last, bottom pinning from last to first. A click that shows palettes queues the scroll until
 * they are laid out, then animates the bar, whose changes run the passes again. Meanwhile the
 * settings area's own ensure-visible reaction is off, and each way out of the scroll has to turn
 * it back on.
 */
#include "headerScrollContainer.h"

#include "headerScrollItem.h"
#include "settingsScrollArea.h"

#include <loggerSupport/qovLog.h>
#include <switchButton/animatedSwitchButton.h>
#include <uiControls/AnimationParameters.h>

#include <QCoreApplication>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>

namespace {

const char* const kPinnedProperty = "pinned";

void setPinned(HeaderScrollItem* item, HeaderScrollContainer::EPinned edge)
{
    // The style sheets may give a pinned header its own look.
    static const char* const names[] = {"", "top", "bottom"};
    // The names are indexed by the enum's value, so they must stay in the order of EPinned: Bottom
    // is 2 and picks "bottom". pinnedEdge() reads the same words back.
    item->setProperty(kPinnedProperty, QString::fromLatin1(names[static_cast<int>(edge)]));
}

// Shown and at least one pixel of it inside the area's viewport.
bool isOnScreen(const QWidget* widget, const QAbstractScrollArea* area)
{
    if (!widget->isVisible() || !area)
        return false;
    const QRect inViewport(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
    return inViewport.intersects(area->viewport()->rect());
}

int bottomOf(const QWidget* widget)
{
    // QRect::bottom() is the last row covered, not the one after it: a header at y 0 with height
    // 30 gives 29, and the next one fits at 29 + 1.
    return widget->geometry().bottom();
}

} // namespace

HeaderScrollContainer::HeaderScrollContainer(AnimatedSwitchButton* colorSwitch, QAbstractScrollArea* area)
    : QObject(area)
    , m_area(area)
    , m_colorSwitch(colorSwitch)
{
    CAnimationParameters(QString()).applyToAnimation(QStringLiteral("HeaderScrollContainer"), &m_animation,
                                                     m_animation.easingCurve(), QStringLiteral("animation"));
    ASSERT_X_RETURN(area, "Bug!!!");
    // Moving the bar fires its valueChanged, so the headers are placed anew at each step of the
    // animation.
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (m_area)
            m_area->verticalScrollBar()->setValue(value.toInt());
    });
    connect(&m_animation, &QVariantAnimation::stateChanged, this, &HeaderScrollContainer::onAnimationStateChanged);
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &HeaderScrollContainer::updateHeadersPosition);
    connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, this, &HeaderScrollContainer::updateHeadersPosition);
    // Palettes can change size while the bar's value and range stay the same; this signal covers
    // that case.
    if (auto* settingsArea = qobject_cast<SettingsScrollArea*>(area))
        connect(settingsArea, &SettingsScrollArea::contentStateChanged, this,
                &HeaderScrollContainer::updateHeadersPosition);
}

HeaderScrollContainer::~HeaderScrollContainer() = default;

// The order of the calls is the stacking order of the headers. Ids only grow, which lets
// showHeader() find a header's old place again.
int HeaderScrollContainer::addHeaderWidget(QGroupBox* group, QWidget* endMarker, const PaletteList& colorGroups,
                                           const PaletteList& bwGroups)
{
    ASSERT_X_RETURN_VALUE(group, "Bug!!!", -1);
    ASSERT_X_RETURN_VALUE(endMarker, "Bug!!!", -1);
    SHeaderInfo info;
    info.id = m_nextId++;
    info.group = group;
    info.endMarker = endMarker;
    info.item = new HeaderScrollItem(group, m_area);
    info.colorGroups = colorGroups;
    info.bwGroups = bwGroups;
    m_headers.append(info);
    connect(info.item, &MirrorGroupBox::headerClicked, this, &HeaderScrollContainer::onHeaderCliked);
    info.item->show();
    updateHeadersPosition();
    return info.id;
}

HeaderScrollItem* HeaderScrollContainer::headerItem(int id) const
{
    for (const QList<SHeaderInfo>* list : {&m_headers, &m_hiddenHeaders}) {
        for (const SHeaderInfo& info : *list) {
            if (info.id == id)
                return info.item;
        }
    }
    return nullptr;
}

// The property is the only record of a header's edge, and updateBottomAlign() depends on it. A
// null item counts as not pinned.
HeaderScrollContainer::EPinned HeaderScrollContainer::pinnedEdge(const HeaderScrollItem* item)
{
    const QString edge = item ? item->property(kPinnedProperty).toString() : QString();
    if (edge == QLatin1String("top"))
        return EPinned::Top;
    if (edge == QLatin1String("bottom"))
        return EPinned::Bottom;
    return EPinned::None;
}

// The entry leaves m_headers altogether, so the alignment passes close the gap and
// setGroupVisible() no longer counts its height. An id that is not among the shown headers changes
// nothing.
void HeaderScrollContainer::hideHeader(int id)
{
    for (int i = 0; i < m_headers.size(); ++i) {
        if (m_headers.at(i).id != id)
            continue;
        const SHeaderInfo info = m_headers.takeAt(i);
        if (info.item)
            info.item->hide();
        m_hiddenHeaders.append(info);
        updateHeadersPosition();
        return;
    }
}

void HeaderScrollContainer::showHeader(int id)
{
    for (int i = 0; i < m_hiddenHeaders.size(); ++i) {
        if (m_hiddenHeaders.at(i).id != id)
            continue;
        const SHeaderInfo info = m_hiddenHeaders.takeAt(i);
        if (info.item)
            info.item->show();
        // Back in registration order.
        auto place = std::find_if(m_headers.begin(), m_headers.end(),
                                  [id](const SHeaderInfo& other) { return other.id > id; });
        // With ids 0 and 2 shown, header 1 goes in before 2; when no greater id is shown, it goes
        // to the end.
        m_headers.insert(place, info);
        updateHeadersPosition();
        return;
    }
}

void HeaderScrollContainer::setHeaderVisible(int id, bool visible)
{
    if (visible)
        showHeader(id);
    else
        hideHeader(id);
}

void HeaderScrollContainer::updateHeadersPosition()
{
    // This puts the headers back on their boxes and so undoes the earlier pinning. The top pass
    // must come before the bottom one, which keeps the Top marks it finds.
    updateItemRects();
    updateTopAlign();
    updateBottomAlign();
}

void HeaderScrollContainer::updateItemRects()
{
    ASSERT_X_RETURN(m_area, "Bug!!!");
    for (const SHeaderInfo& info : m_headers) {
        ASSERT_X_CONTINUE(info.group, "Bug!!!");
        if (!info.item)
            continue;
        const QPoint topLeft = info.group->mapTo(m_area, QPoint(0, 0));
        // The item's maximum height cuts it down to the header strip.
        info.item->setGeometry(QRect(topLeft, info.group->size()));
    }
}

// Runs from first to last because each header is compared with the final place of the one before.
// If the first covers rows 0 to 29, a second at y 20 is moved to 30, while one already at 30 stays
// unpinned.
void HeaderScrollContainer::updateTopAlign()
{
    for (int i = 0; i < m_headers.size(); ++i) {
        HeaderScrollItem* item = m_headers.at(i).item;
        ASSERT_X_CONTINUE(item, "Bug!!!");
        if (i == 0) {
            const bool pinned = item->y() <= 0;
            if (pinned)
                item->move(0, 0);
            setPinned(item, pinned ? EPinned::Top : EPinned::None);
            continue;
        }
        HeaderScrollItem* previous = m_headers.at(i - 1).item;
        ASSERT_X_CONTINUE(previous, "Bug!!!");
        const bool pinned = bottomOf(previous) >= item->y();
        if (pinned)
            item->move(0, bottomOf(previous) + 1);
        setPinned(item, pinned ? EPinned::Top : EPinned::None);
    }
}

// Runs from last to first, each header limited by the final place of the next. With a height of
// 600, a last header of 30 rows at y 900 has its bottom at 929 and moves to 900 + 599 - 929 = 570;
// the one before it must then end at 569 or higher.
void HeaderScrollContainer::updateBottomAlign()
{
    if (!m_area)
        return;
    const int height = m_area->height();
    for (int i = static_cast<int>(m_headers.size()) - 1; i >= 0; --i) {
        HeaderScrollItem* item = m_headers.at(i).item;
        ASSERT_X_CONTINUE(item, "Bug!!!");
        const bool last = i == m_headers.size() - 1;
        int limit = height;
        if (!last) {
            HeaderScrollItem* next = m_headers.at(i + 1).item;
            ASSERT_X_CONTINUE(next, "nextItem");
            limit = next->y();
        }
        // The last header goes down only past the area's height; the others
        // as soon as they touch the next one.
        const bool pinned = last ? bottomOf(item) > height : bottomOf(item) >= limit;
        if (pinned) {
            item->move(0, item->y() + (limit - 1) - bottomOf(item));
            setPinned(item, EPinned::Bottom);
        } else if (pinnedEdge(item) != EPinned::Top) {
            // A header pinned by the top pass keeps its mark unless the bottom stack pushes it
            // too.
            setPinned(item, EPinned::None);
        }
    }
}

// Relies on sender(), so it works only as a slot of a header's signal; called directly it finds no
// item.
void HeaderScrollContainer::onHeaderCliked()
{
    auto* item = qobject_cast<HeaderScrollItem*>(sender());
    ASSERT_X_RETURN(item, "Bug!!!");
    // One click at a time: a click while the previous one scrolls is dropped.
    if (isScrollPending())
        return;
    const auto found = std::find_if(m_headers.cbegin(), m_headers.cend(),
                                    [item](const SHeaderInfo& info) { return info.item == item; });
    if (found == m_headers.cend())
        return;
    const bool colorSide = !m_colorSwitch || m_colorSwitch->isColorSide();
    const PaletteList& palettes = colorSide || found->bwGroups.isEmpty() ? found->colorGroups : found->bwGroups;
    if (palettes.isEmpty() || !palettes.constFirst())
        return;
    // The first palette decides for the whole category: if only later ones are on screen, the
    // click shows and scrolls instead of hiding.
    if (isOnScreen(palettes.constFirst(), m_area)) {
        for (const QPointer<GroupBox>& palette : palettes) {
            if (palette)
                palette->setHiddenState(true);
        }
        return;
    }
    // Switched off before the palettes grow, or their size changes could start the area's own
    // scroll against this one.
    if (auto* settingsArea = qobject_cast<SettingsScrollArea*>(m_area.data()))
        settingsArea->enableEnsureGroupVisible(false);
    for (const QPointer<GroupBox>& palette : palettes) {
        if (!palette)
            continue;
        palette->setHiddenState(false);
        palette->updateGeometry();
    }
    // The scroll target needs the shown palettes laid out: it is worked out
    // after the layout's own queued events, not by spinning the event loop
    // here.
    m_scrollQueued = true;
    // The id is kept rather than the iterator, since the list may change before the queued call
    // runs. A header hidden by then is not found and nothing scrolls.
    m_queuedHeaderId = found->id;
    QMetaObject::invokeMethod(this, &HeaderScrollContainer::scrollToQueuedHeader, Qt::QueuedConnection);
}

void HeaderScrollContainer::scrollToQueuedHeader()
{
    m_scrollQueued = false;
    // The shown palettes take their place now, so the target is worked out
    // on the new layout.
    if (auto* scrollArea = qobject_cast<QScrollArea*>(m_area.data()); scrollArea && scrollArea->widget()) {
        for (QLayout* layout : scrollArea->widget()->findChildren<QLayout*>())
            layout->activate();
        if (QLayout* layout = scrollArea->widget()->layout())
            layout->activate();
        // Sent, not posted, so it is handled before the positions are read below.
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(scrollArea->widget(), &request);
    }
    for (const SHeaderInfo& info : m_headers) {
        if (info.id == m_queuedHeaderId) {
            setGroupVisible(info.group, info.endMarker, info.item);
            break;
        }
    }
    m_queuedHeaderId = -1;
    // If nothing had to scroll or the header is gone, no Stopped state will follow to turn the
    // reaction back on, so it is done here.
    if (m_animation.state() != QAbstractAnimation::Running)
        enableAreaEnsureVisible();
}

void HeaderScrollContainer::setGroupVisible(QWidget* group, QWidget* endMarker, HeaderScrollItem* item)
{
    ASSERT_X_RETURN(group, "Bug!!!");
    ASSERT_X_RETURN(endMarker, "Bug!!!");
    ASSERT_X_RETURN(item, "Bug!!!");
    if (!m_area)
        return;
    // Heights of the headers stacked before and after this one; the category has to fit between
    // them.
    int above = 0;
    int below = 0;
    bool passed = false;
    for (const SHeaderInfo& info : m_headers) {
        if (!info.item)
            continue;
        if (info.item == item) {
            passed = true;
            continue;
        }
        (passed ? below : above) += info.item->height();
    }
    const int groupTop = group->mapTo(m_area, QPoint(0, 0)).y();
    const int categoryEnd = endMarker->mapTo(m_area, QPoint(0, endMarker->height())).y();
    const int itemTop = item->y();
    const int value = m_area->verticalScrollBar()->value();
    const int height = m_area->height();
    int target = value;
    // The header is held below its box's top, so the view scrolls back until they meet: box top
    // -200, header at 60 and value 500 give 240.
    if (groupTop < itemTop) {
        target = value + (groupTop - itemTop);
    } else {
        if (categoryEnd <= height - below)
            return;
        const int overflow = categoryEnd + below - height;
        // Scrolls just far enough to show the end, unless that would push the top under the
        // headers above. With height 600, above 60, below 90 and the box top at 400, an end at 700
        // overflows by 190 and scrolls 190. An end at 1200 overflows by 690, so the scroll stops
        // at 340 with the top at 60.
        target = groupTop - overflow > above ? value + overflow : value + groupTop - above;
    }
    animateScroll(value, target);
}

void HeaderScrollContainer::animateScroll(int from, int to)
{
    // A running scroll keeps its target and the new request is dropped.
    if (m_animation.state() == QAbstractAnimation::Running) {
        enableAreaEnsureVisible();
        return;
    }
    m_animation.setStartValue(from);
    m_animation.setEndValue(to);
    m_animation.start();
}

void HeaderScrollContainer::onAnimationStateChanged(QAbstractAnimation::State newState, QAbstractAnimation::State)
{
    // Stopped is reported both when the animation runs out and when it is stopped early.
    if (newState == QAbstractAnimation::Stopped)
        enableAreaEnsureVisible();
}

void HeaderScrollContainer::enableAreaEnsureVisible()
{
    // The parent is the area given to the constructor; for another kind of scroll area the cast
    // gives null and there is nothing to switch.
    if (auto* settingsArea = qobject_cast<SettingsScrollArea*>(parent()))
        settingsArea->enableEnsureGroupVisible(true);
}
