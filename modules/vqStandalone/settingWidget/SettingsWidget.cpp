/*
 * Builds the adjustment panel, ties its parameter signals to the engine and carries the palettes'
 * saved state from one panel to the next. The constructor works in a fixed order: the form first,
 * then the palette lists of both modes, the engine connections, and finally the setup of the
 * single palettes. The destructor stores each palette's state under its object name, and the first
 * show event reads it back under the same name. Fold animations and resizing share one timer: a
 * resize after the first show switches the animations off and restarts the timer, whose timeout
 * switches them on again.
 */
#include "SettingsWidget.h"

#include "BlurSpecialModeHelper.h"
#include "settingsScrollArea.h"
#include "ui_SettingsWidget.h"

#include <linkButtons/vq5ToolButton.h>
#include <loggerSupport/qovLog.h>
#include <processEngine/IProcessEngine.h>
#include <toneCurves/ToneCurvesCorrection.h>
#include <undo/UndoController.h>
#include <utilsDll/settings/settings.h>
#include <luminosityMask/LuminosityWidget.h>
#include <uiControls/AnimationParameters.h>
#include <uiControls/GroupBox.h>

#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>

namespace {

// Counted from the last resize: resizes at 0, 200 and 400 ms bring the animations back at about
// 900 ms.
constexpr int kAnimationsBackAfterResizeMs = 500;
// The palettes keep the view on a growing palette once the panel settled.
constexpr int kDelayedGroupInitMs = 1000;

// The search is recursive, so a group box nested in another one is found too. A null root gives an
// empty list, which makes the callers' loops do nothing.
QList<GroupBox*> groupBoxesUnder(QWidget* root)
{
    return root ? root->findChildren<GroupBox*>() : QList<GroupBox*>();
}

} // namespace

CSettingsWidget::CSettingsWidget(QWidget* parent, IProcessEngine* engine)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui_SettingsWidget>())
    , m_processEngine(engine)
    , m_blurModeHelper(new CBlurSpecialModeHelper(this))
{
    registerCCEDualStringMetaTypes();
    m_ui->setupUi(this);
    nameControlParts();
    auto& ui = *m_ui;
    // Fifteen palettes stand in both lists and are the same widgets, so a change to one of them
    // shows in either mode. Only colorModesGroup, colorGroup and the hue, saturation and lightness
    // groups belong to colour alone; colorModesGroup_2 and colorFilterGroup belong to black and
    // white alone.
    m_colorTabPalettes = {ui.colorModesGroup,      ui.lightGroup,           ui.colorGroup,
                          ui.toningGroup,          ui.filterGroup,          ui.filmGrainGroup,
                          ui.frameGroup,           ui.texturesGroup,        ui.texturesDefectGroup,
                          ui.vignetingGroup,       ui.blurVignetingGroup,   ui.Hue_Group,
                          ui.Saturation_Group,     ui.Lightness_Group,      ui.toneCurve,
                          ui.autoSettingsGroup,    ui.luminosityMasksGroup, ui.contrastGroup,
                          ui.whiteBalanceRawGroup, ui.whiteBalanceRGBGroup};
    m_bwTabPalettes = {ui.colorModesGroup_2,   ui.lightGroup,           ui.toningGroup,      ui.filterGroup,
                       ui.filmGrainGroup,      ui.frameGroup,           ui.texturesGroup,    ui.texturesDefectGroup,
                       ui.vignetingGroup,      ui.blurVignetingGroup,   ui.colorFilterGroup, ui.toneCurve,
                       ui.autoSettingsGroup,   ui.luminosityMasksGroup, ui.contrastGroup,    ui.whiteBalanceRawGroup,
                       ui.whiteBalanceRGBGroup};

    connect(ui.lightleakSide, &LightleakSideCtrl::valueChanged, this, &CSettingsWidget::valueChanged);
    createBackToPresetsButton();
    // Comes before connectEngine, so unchecking the group cannot reach the engine through the
    // panel's signals.
    ui.contrastGroup->setChecked(false);

    ui.colorBWwidget->setColorText(tr("Color"));
    ui.colorBWwidget->setBlackAndWhiteText(tr("B&W"));
    ui.colorBWwidget->setMargin(10);
    if (QVariantAnimation* animation = ui.colorBWwidget->animation())
        CAnimationParameters(QStringLiteral("colorBWSwitch")).applyToAnimation(animation);

    // Precedes the palette setup, so that a parameter signal emitted during it already has its
    // receiver.
    connectEngine();
    initToneCurves();
    initLuminosityMasks();
    initPaletteControls();
    createCategoryHeaders();
    setColorModeControls(true, true);
    // No film is chosen yet: the film palette shows no intensity and no
    // pressed switch. Here, once the grain palette it also sets exists.
    onFilmRenderingChanged(kCurrentValue);
    showHidePalettesDeactivationButtons();
    enableGroupBoxCollapseExpandAnimation(false);
    disableGroupBoxInternalAnimation();
    connect(&m_animationTimer, &QTimer::timeout, this, &CSettingsWidget::enableGroupBoxInternalAnimation);
}

// The child widgets still exist in this body, because QWidget's destructor deletes them
// afterwards; that is why the palettes can still be asked for their state. The undo controller is
// a shared instance, so both editors are taken out of it before they go.
CSettingsWidget::~CSettingsWidget()
{
    CUndoController::instance().removeSerializableInterface(m_toneCurves);
    CUndoController::instance().removeSerializableInterface(m_luminosity);
    QOV_ztnv7::CSettings settings(nullptr, false);
    for (GroupBox* palette : groupBoxesUnder(m_ui->tabWidget))
        settings.setValue(palette->objectName(), palette->saveState());
}

// Has to follow setupUi, since findChildren sees only controls that already exist. A control
// created later is not reached by this pass.
void CSettingsWidget::nameControlParts()
{
    // The form names the controls; their inner parts (labels, buttons) take
    // names derived from them, which the style sheets select on.
    for (COriginalSlider* slider : findChildren<COriginalSlider*>())
        slider->setObjectNames(slider->objectName());
    for (LabeledSlider* slider : findChildren<LabeledSlider*>())
        slider->setObjectNames(slider->objectName());
    for (CPressCheckButton* button : findChildren<CPressCheckButton*>())
        button->setObjectNames(button->objectName());
}

void CSettingsWidget::connectEngine()
{
    QObject* target = m_processEngine ? m_processEngine->qobject() : nullptr;
    // A missing engine is logged and not fatal: the constructor carries on, and the panel's
    // parameter signals then have no receiver here.
    if (!target) {
        LOG_E("ASSERT in " << __FILE__ << " " << __LINE__);
        return;
    }
    // Direct calls on the GUI thread; the engine hands the work to its worker.
    IProcessEngine* engine = m_processEngine;
    // The engine's QObject is the context of each connection, so Qt drops the connection when that
    // object is destroyed and the captured raw pointer is not called afterwards.
    connect(this, &CSettingsWidget::clearPEAfterImageParams, target,
            [engine](bool removeCrop) { engine->clearAfterImageParams(removeCrop); });
    connect(this, &CSettingsWidget::addPEDictionaryParameters, target,
            [engine](const Qov::Dictionary& dictionary) { engine->addCEDictionaryParameters(dictionary); });
    connect(this, &CSettingsWidget::propertyPEIntChanged, target,
            [engine](const std::string& key, int value) { engine->onCEPropertyIntChanged(key, value); });
    connect(this, &CSettingsWidget::propertyPEFloatChanged, target,
            [engine](const std::string& key, double value) { engine->onCEPropertyFloatChanged(key, value); });
    connect(this, &CSettingsWidget::propertyPEStringChanged, target,
            [engine](const std::string& key, const QString& value) { engine->onCEPropertyStringChanged(key, value); });
    connect(this, &CSettingsWidget::propertyPEBoolChanged, target,
            [engine](const std::string& key, bool value) { engine->onCEPropertyBoolChanged(key, value); });
    connect(this, &CSettingsWidget::propertyPEValueArrayChanged, target,
            [engine](const std::string& key, const Qov::ValueArray& value) {
                engine->onCEPropertyValueArrayChanged(key, value);
            });
    connect(this, &CSettingsWidget::removePEProperty, target,
            [engine](const std::string& key) { engine->onCERemoveProperty(key); });
}

void CSettingsWidget::createBackToPresetsButton()
{
    auto* button = new CVQ5ToolButton(QStringLiteral(":/icons/arrows/left-icon-default.svg"),
                                      QStringLiteral(":/icons/arrows/left-icon-hover.svg"),
                                      QStringLiteral(":/icons/arrows/left-icon-onpressed.svg"), this);
    button->setText(tr("Back to Presets"));
    // Set on the button itself, so it does not inherit a right-to-left direction from its parent.
    button->setLayoutDirection(Qt::LeftToRight);
    button->setObjectName(QStringLiteral("backToPresetsButton"));
    // The literal, not a translation: it is a key of stored state.
    button->setProperty("GUID", QString::fromLatin1(kBackToPresetsGuid));
    m_ui->horizontalLayout_6->addWidget(button);
    connect(button, &QAbstractButton::clicked, this, &CSettingsWidget::backToPresetsButtonClicked);
}

// The switch widget itself holds the answer; no separate flag has to be kept in step with it here.
bool CSettingsWidget::isColorTab() const
{
    return m_ui->colorBWwidget->isColorSide();
}

void CSettingsWidget::setAddPresetEnabled(bool enabled)
{
    m_ui->actionAdd_preset->setEnabled(enabled);
}

void CSettingsWidget::onToolButtonAddPresetClicked()
{
    emit addPreset(isColorTab());
}

void CSettingsWidget::scrollToTop()
{
    if (QScrollBar* bar = m_ui->colorEffectsScrollArea ? m_ui->colorEffectsScrollArea->verticalScrollBar() : nullptr)
        bar->setValue(0);
}

// The first group box with that name decides. An unknown name gives false, just like a box that is
// partly scrolled out, so callers cannot tell the two apart.
bool CSettingsWidget::isGroupBoxFullyVisible(QString groupName) const
{
    SettingsScrollArea* area = m_ui->colorEffectsScrollArea;
    const QList<QGroupBox*> boxes = area->findChildren<QGroupBox*>();
    for (QGroupBox* box : boxes) {
        if (box->objectName() == groupName)
            return area->isWidgetFullyVisible(box);
    }
    return false;
}

void CSettingsWidget::enableGroupBoxCollapseExpandAnimation(bool bEnable)
{
    for (GroupBox* palette : groupBoxesUnder(m_ui->tabWidget))
        palette->enableCollapseExpandAnimation(bEnable);
}

void CSettingsWidget::enableGroupBoxInternalAnimation()
{
    enableGroupBoxCollapseExpandAnimation(true);
}

void CSettingsWidget::disableGroupBoxInternalAnimation()
{
    // A timeout still pending from an earlier resize would switch the animations back on, so the
    // timer stops first.
    m_animationTimer.stop();
    enableGroupBoxCollapseExpandAnimation(false);
}

void CSettingsWidget::showEvent(QShowEvent* event)
{
    // Clearing the flag also lets resizeEvent start managing the animations. The stored states are
    // applied before the base class handles the event.
    if (m_firstShow) {
        m_firstShow = false;
        QTimer::singleShot(kDelayedGroupInitMs, this, &CSettingsWidget::delayedGroupBoxesInit);
        QOV_ztnv7::CSettings settings(nullptr, false);
        for (GroupBox* palette : groupBoxesUnder(m_ui->tabWidget)) {
            const QVariant state = settings.value(palette->objectName());
            // A palette with nothing stored under its name yields an invalid value and keeps the
            // state it has.
            if (state.isValid())
                palette->restoreState(GroupBox::RestoreFoldState, state);
        }
        QWidget::showEvent(event);
        return;
    }
    QWidget::showEvent(event);
    // On later shows the layout requests are posted, not sent, so the palettes handle them once
    // control is back in the event loop. The queue takes ownership of a posted event, hence a new
    // one for each palette.
    for (GroupBox* palette : groupBoxesUnder(this))
        QCoreApplication::postEvent(palette, new QEvent(QEvent::LayoutRequest));
}

void CSettingsWidget::resizeEvent(QResizeEvent* event)
{
    // Until the first show a resize touches neither the animations nor the timer.
    if (m_firstShow) {
        QWidget::resizeEvent(event);
        return;
    }
    // Animations stay off until the resizing has stopped for a while.
    disableGroupBoxInternalAnimation();
    QWidget::resizeEvent(event);
    // Starting a running timer begins its interval anew, so a continuous drag keeps pushing the
    // timeout back.
    m_animationTimer.start(kAnimationsBackAfterResizeMs);
}
