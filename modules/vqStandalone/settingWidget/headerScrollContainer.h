#pragma once

// The category headers of the settings panel that stay on screen: one
// floating header per category over the scroll area. A header sits on its
// category's box while that is on screen, stays pinned at the top under the
// headers pinned before it once the category scrolls up, and stacks at the
// bottom while the category lies further down. A click on a header shows
// the category's palettes and scrolls it into view, or hides the palettes
// when they are on screen. The scroll of a click goes on queued, after the
// shown palettes are laid out; clicks meanwhile are dropped.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

#include <memory>

class AnimatedSwitchButton;
class GroupBox;
class HeaderScrollItem;
class QAbstractScrollArea;
class QGroupBox;

class HeaderScrollContainer : public QObject
{
    Q_OBJECT
public:
    using PaletteList = QList<QPointer<GroupBox>>;
    enum class EPinned
    {
        None,
        Top,
        Bottom,
    };

    HeaderScrollContainer(AnimatedSwitchButton* colorSwitch, QAbstractScrollArea* area);
    ~HeaderScrollContainer() override;

    // Registers a category: its box, the empty widget that ends it and its
    // palettes per mode (`bwGroups` empty: the colour list in both modes).
    // Returns the header's id, or -1 (logged) without a box or end marker.
    int addHeaderWidget(QGroupBox* group, QWidget* endMarker, const PaletteList& colorGroups,
                        const PaletteList& bwGroups);
    void hideHeader(int id);
    void showHeader(int id);
    void setHeaderVisible(int id, bool visible);

    // The header item of `id`, shown or hidden; null for an unknown id.
    HeaderScrollItem* headerItem(int id) const;
    static EPinned pinnedEdge(const HeaderScrollItem* item);
    // A header click's scroll is waiting for the layout or animating.
    bool isScrollPending() const { return m_scrollQueued || m_animation.state() == QAbstractAnimation::Running; }

    void updateItemRects();
    void updateTopAlign();
    void updateBottomAlign();
    // Scrolls so that the category from `group`'s top to `endMarker`'s
    // bottom lies between the pinned headers.
    void setGroupVisible(QWidget* group, QWidget* endMarker, HeaderScrollItem* item);
    void animateScroll(int from, int to);

private slots:
    void updateHeadersPosition();
    void onHeaderCliked();
    void onAnimationStateChanged(QAbstractAnimation::State newState, QAbstractAnimation::State oldState);

private:
    struct SHeaderInfo
    {
        QPointer<QWidget> group;
        QPointer<HeaderScrollItem> item;
        QPointer<QWidget> endMarker;
        PaletteList colorGroups;
        PaletteList bwGroups;
        int id = -1;
    };

    void scrollToQueuedHeader();
    void enableAreaEnsureVisible();

    QPointer<QAbstractScrollArea> m_area;
    QList<SHeaderInfo> m_headers;
    QList<SHeaderInfo> m_hiddenHeaders;
    QVariantAnimation m_animation;
    int m_nextId = 0;
    AnimatedSwitchButton* m_colorSwitch;
    bool m_scrollQueued = false;
    int m_queuedHeaderId = -1;
};
