// The category headers that stay on screen while the palettes scroll, and
// folding or unfolding every palette at once with a delayed scroll back to
// the Film category.

#include "SettingsWidget.h"

#include "headerScrollContainer.h"
#include "headerScrollItem.h"
#include "settingsScrollArea.h"
#include "ui_SettingsWidget.h"

#include <loggerSupport/qovLog.h>
#include <uiControls/GroupBox.h>

#include <QPointer>

namespace {

constexpr int kDelayedScrollMs = 1000;
// A tool that starts and ends at once (a click) leaves the palettes alone.
constexpr int kGraphicalEffectsDelayMs = 200;
constexpr int kScrollMargin = 50;

HeaderScrollContainer::PaletteList paletteList(std::initializer_list<GroupBox*> palettes)
{
    HeaderScrollContainer::PaletteList list;
    for (GroupBox* palette : palettes)
        list.append(palette);
    return list;
}

} // namespace

void CSettingsWidget::createCategoryHeaders()
{
    auto& ui = *m_ui;
    m_headerScrollContainer = new HeaderScrollContainer(ui.colorBWwidget, ui.colorEffectsScrollArea);
    const int film = m_headerScrollContainer->addHeaderWidget(
        ui.categoryFilm, ui.filmGroupEndMarker, paletteList({ui.colorModesGroup, ui.filmGrainGroup, ui.toningGroup}),
        paletteList({ui.colorModesGroup_2, ui.filmGrainGroup, ui.toningGroup}));
    const int development = m_headerScrollContainer->addHeaderWidget(
        ui.categoryDevelopment, ui.developmentGroupEndMarker,
        paletteList({ui.lightGroup, ui.colorGroup, ui.luminosityMasksGroup, ui.whiteBalanceRawGroup,
                     ui.whiteBalanceRGBGroup, ui.contrastGroup, ui.Hue_Group, ui.Saturation_Group, ui.Lightness_Group,
                     ui.toneCurve, ui.autoSettingsGroup}),
        paletteList({ui.lightGroup, ui.luminosityMasksGroup, ui.whiteBalanceRawGroup, ui.whiteBalanceRGBGroup,
                     ui.contrastGroup, ui.colorFilterGroup, ui.toneCurve, ui.autoSettingsGroup}));
    m_effectsHeaderId = m_headerScrollContainer->addHeaderWidget(
        ui.categoryGraphicalEffects, ui.graphicalEndMarker,
        paletteList({ui.frameGroup, ui.texturesGroup, ui.texturesDefectGroup}), {});
    const int lens = m_headerScrollContainer->addHeaderWidget(
        ui.categoryLensEffect, ui.lecsGroupEndMarker,
        paletteList({ui.filterGroup, ui.vignetingGroup, ui.blurVignetingGroup}), {});
    initCategoryHeaderLists({film, development, m_effectsHeaderId, lens});
    m_delayedScrollTimer.setSingleShot(true);
    connect(&m_delayedScrollTimer, &QTimer::timeout, this, &CSettingsWidget::onDelayedScrollToTop);
    m_graphicalEffectsTimer.setSingleShot(true);
    m_graphicalEffectsTimer.setInterval(kGraphicalEffectsDelayMs);
    connect(&m_graphicalEffectsTimer, &QTimer::timeout, this,
            [this] { applyGraphicalEffectsHidden(m_graphicalEffectsHidePending); });
    // The film rendering palettes fold last; the end of their animation
    // starts the delayed scroll.
    connect(ui.colorModesGroup_2, &GroupBox::endToggled, this, &CSettingsWidget::onFoldingIndicatorGroupToggled);
}

void CSettingsWidget::initCategoryHeaderLists(const QList<int>& headerIds)
{
    // A palette brought into view stays clear of the headers pinned above
    // it and of those that stack below it: the floating header items, whose
    // heights the scroll area sums (a hidden header counts nothing).
    auto& ui = *m_ui;
    const QList<QList<GroupBox*>> categories = {
        {ui.colorModesGroup_2, ui.colorModesGroup, ui.filmGrainGroup, ui.toningGroup},
        {ui.lightGroup, ui.colorGroup, ui.luminosityMasksGroup, ui.whiteBalanceRawGroup, ui.whiteBalanceRGBGroup,
         ui.contrastGroup, ui.colorFilterGroup, ui.Hue_Group, ui.Saturation_Group, ui.Lightness_Group, ui.toneCurve,
         ui.autoSettingsGroup},
        {ui.frameGroup, ui.texturesGroup, ui.texturesDefectGroup},
        {ui.filterGroup, ui.vignetingGroup, ui.blurVignetingGroup}};
    ASSERT_X_RETURN(headerIds.size() == categories.size(), "one header per category");
    for (qsizetype category = 0; category < categories.size(); ++category) {
        for (GroupBox* palette : categories.at(category)) {
            palette->stackedAboveWidgets().clear();
            palette->stackedBelowWidgets().clear();
            for (qsizetype header = 0; header < headerIds.size(); ++header) {
                auto& list = header <= category ? palette->stackedAboveWidgets() : palette->stackedBelowWidgets();
                list.append(QPointer<QWidget>(m_headerScrollContainer->headerItem(headerIds.at(header))));
            }
        }
    }
}

void CSettingsWidget::adjustGroupBoxesAnimationAfterShowEvent()
{
    // Once: the palettes fold and unfold with their animation from the first
    // second after the panel first showed (restored folds do not animate).
    if (m_groupBoxAnimationAdjusted)
        return;
    const QList<GroupBox*> palettes = findChildren<GroupBox*>();
    ASSERT_X_RETURN(!palettes.contains(nullptr), "qt bug");
    for (GroupBox* palette : palettes)
        palette->enableCollapseExpandAnimation(true);
    m_groupBoxAnimationAdjusted = true;
}

void CSettingsWidget::delayedGroupBoxesInit()
{
    adjustGroupBoxesAnimationAfterShowEvent();
    SettingsScrollArea* area = m_ui->colorEffectsScrollArea;
    for (GroupBox* palette : findChildren<GroupBox*>()) {
        if (qobject_cast<MirrorGroupBox*>(palette))
            continue;
        connect(palette, &GroupBox::sizeChanged, area, &SettingsScrollArea::onGroupSizeChanged, Qt::UniqueConnection);
        connect(palette, &GroupBox::hoverStateLabelShown, area, &SettingsScrollArea::onGroupHoverLabelShown,
                Qt::UniqueConnection);
    }
}

void CSettingsWidget::foldUnfoldPalettes()
{
    auto& ui = *m_ui;
    SettingsScrollArea* area = ui.colorEffectsScrollArea;
    area->enableEnsureGroupVisible(true);
    const QList<CGroupBox*> palettes = findChildren<CGroupBox*>();
    const bool anyUnfolded = std::any_of(palettes.cbegin(), palettes.cend(), [this](const CGroupBox* palette) {
        return palette->isChecked() && palette->isVisibleTo(this);
    });
    m_delayedScrollTimer.stop();
    m_scrollToTopPending = true;
    area->enableAnimation(false);
    if (!anyUnfolded)
        area->enableEnsureGroupVisible(false);
    const QList<GroupBox*> filmRendering = {ui.colorModesGroup, ui.colorModesGroup_2};
    for (GroupBox* palette : findChildren<GroupBox*>()) {
        if (qobject_cast<TopLevelGroupBox*>(palette) || filmRendering.contains(palette))
            continue;
        palette->setChecked(!anyUnfolded);
    }
    for (GroupBox* palette : filmRendering)
        palette->setChecked(!anyUnfolded);
    area->enableEnsureGroupVisible(false);
    // Without animations no end of one starts the delayed scroll.
    onFoldingIndicatorGroupToggled();
}

void CSettingsWidget::onFoldingIndicatorGroupToggled()
{
    m_delayedScrollTimer.start(kDelayedScrollMs);
}

void CSettingsWidget::onDelayedScrollToTop()
{
    if (!m_scrollToTopPending)
        return;
    m_scrollToTopPending = false;
    SettingsScrollArea* area = m_ui->colorEffectsScrollArea;
    area->enableEnsureGroupVisible(true);
    area->enableAnimation(true);
    area->ensureWidgetVisible(m_ui->categoryFilm, kScrollMargin, kScrollMargin);
}

void CSettingsWidget::hideGraphicalEffects(bool hide)
{
    if (!m_headerScrollContainer || m_effectsHeaderId < 0)
        return;
    m_graphicalEffectsHidePending = hide;
    m_graphicalEffectsTimer.start();
}

void CSettingsWidget::applyGraphicalEffectsHidden(bool hide)
{
    auto& ui = *m_ui;
    SettingsScrollArea* area = ui.colorEffectsScrollArea;
    // The palettes leave at once: no repaint in between, no scroll animation
    // towards where they were.
    setUpdatesEnabled(false);
    const bool animated = area->isAnimationEnabled();
    if (animated)
        area->enableAnimation(false);
    for (QWidget* palette : QList<QWidget*>{ui.texturesGroup, ui.frameGroup, ui.texturesDefectGroup})
        palette->setVisible(!hide);
    m_headerScrollContainer->setHeaderVisible(m_effectsHeaderId, !hide);
    ui.categoryGraphicalEffects->setVisible(!hide);
    if (animated)
        area->enableAnimation(true);
    setUpdatesEnabled(true);
}

void CSettingsWidget::keepPaletteInViewWhile(const WidgetList& changing, const std::function<void()>& change)
{
    SettingsScrollArea& area = *m_ui->colorEffectsScrollArea;
    if (!area.isVisible()) {
        change();
        return;
    }
    // The palettes the program shows are no growth the user asked to see:
    // they start no scroll of their own.
    area.suspendGroupSizeReactions();
    const auto& ui = *m_ui;
    WidgetList steady = {ui.categoryFilm, ui.categoryDevelopment, ui.categoryGraphicalEffects, ui.categoryLensEffect};
    for (QWidget* palette : m_colorTabPalettes) {
        if (m_bwTabPalettes.contains(palette) && !changing.contains(palette))
            steady.append(palette);
    }
    const SettingsScrollArea::SViewAnchor anchor = area.anchorAmong(steady);
    change();
    area.keepAnchorInPlace(anchor);
}
