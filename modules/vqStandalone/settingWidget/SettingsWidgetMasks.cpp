// The luminosity-mask palette: the mask panel, the zone buttons, the range
// editor and the local sliders. The sliders are bound to no engine key: each edits one field
// of the selected mask, and every change sends the whole mask list to the
// engine as one value, with its undo step.

#include "MaskRangeWidget.h"
#include "SettingsWidget.h"
#include "TrapezoidWidget.h"
#include "colorPickerHost.h"
#include "ui_SettingsWidget.h"

#include <loggerSupport/qovLog.h>
#include <luminosityMask/LuminosityModel.h>
#include <luminosityMask/LuminosityView.h>
#include <luminosityMask/LuminosityWidget.h>
#include <processEngine/IProcessEngine.h>
#include <uiControls/GroupBox.h>
#include <uiControls/Slider.h>
#include <undo/UndoController.h>

#include <QItemSelectionModel>
#include <QLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace {

// What the rest of the program asks of the panel's mask list.
class CMaskListLink final : public IMaskList
{
public:
    CMaskListLink(LuminosityWidget* masks, std::function<void()> send)
        : m_masks(masks)
        , m_send(std::move(send))
    {
    }
    void stopRangePicking(bool notify) override
    {
        if (notify) {
            m_masks->uncheckRangePicker();
            return;
        }
        const QSignalBlocker blocker(m_masks);
        m_masks->uncheckRangePicker();
    }
    void sendMasksToEngine() override { m_send(); }

private:
    LuminosityWidget* m_masks;
    std::function<void()> m_send;
};

// A placeholder of the form becomes the holder of `content`.
void fillPlaceholder(QWidget* placeholder, QWidget* content)
{
    auto* layout = new QVBoxLayout(placeholder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

void setupLocalSlider(LabeledSlider* slider, const QString& label, int from, int to, int reset)
{
    slider->label()->setText(label);
    slider->slider()->setRange(from, to);
    slider->slider()->setDefaultValue(reset);
    slider->slider()->setValue(reset);
    // Their values live in the masks, which keep their own undo state.
    slider->setProperty("Serializable", false);
}

// The opacity shown truncated, as a percentage: 0.755 shows 75. The tiny
// allowance keeps a value set from the slider (0.29f is 28.999...) at its
// own percentage.
int opacityPercent(float opacity)
{
    return static_cast<int>(std::floor(double(opacity) * 100.0 + 1e-3));
}

} // namespace

void CSettingsWidget::initLuminosityMasks()
{
    Ui_SettingsWidget& ui = *m_ui;
    m_luminosity = new LuminosityWidget();
    fillPlaceholder(ui.luminosityMasksWidget, m_luminosity);
    m_maskRange = new MaskRangeWidget();
    fillPlaceholder(ui.maskRangeWidget, m_maskRange);
    m_trapezoid = new TrapezoidWidget();
    m_trapezoid->setObjectName(QStringLiteral("trapezoidEditor"));
    fillPlaceholder(ui.trapezoidWidget, m_trapezoid);
    m_ownMaskList = std::make_unique<CMaskListLink>(m_luminosity, [this] { sendMasks(); });
    m_maskList = m_ownMaskList.get();

    // The sub-groups have no switch of their own: the palette's is theirs.
    for (GroupBox* group : {ui.localLightGroup, ui.localContrastGroup, ui.localWhitebalanceGroup}) {
        if (group->isEnableButtonVisible())
            group->hideEnableButton();
    }
    applyLocalWhiteBalanceRules();
    // The sub-groups sit inside the palette's own line.
    for (GroupBox* group : {ui.localWhitebalanceGroup, ui.localContrastGroup, ui.localLightGroup}) {
        if (group->isHoverMarkerShown()) {
            group->hideGuideLine();
            group->update();
        }
    }
    connect(ui.luminosityMasksGroup, &GroupBox::enableButtonToggled, this, [this](bool on) {
        if (!m_luminosity->enableLuminosity(on))
            return;
        pushMasks(LocalParametersBuilder::LocalMasksEnabled);
        emit maskSelectionChanged(m_luminosity->getSelectedMaskIfEnabled());
    });

    setupLocalSlider(ui.localExposure, tr("Brightness"), -100, 100, 0);
    setupLocalSlider(ui.localHighlights, tr("Highlights"), -100, 100, 0);
    setupLocalSlider(ui.localMidtones, tr("Midtones"), -100, 100, 0);
    setupLocalSlider(ui.localShadows, tr("Shadows"), -100, 100, 0);
    setupLocalSlider(ui.localBlacks, tr("Blacks"), -100, 100, 0);
    setupLocalSlider(ui.luminosityContrast, tr("Contrast"), -100, 100, 0);
    setupLocalSlider(ui.luminosityMicroContrast, tr("Micro-contrast"), -100, 100, 0);
    setupLocalSlider(ui.maskTemperature, tr("Temperature"), 2000, 50000, 5400);
    setupLocalSlider(ui.maskTint, tr("Tint"), -200, 200, 0);
    setupLocalSlider(ui.opacitySlider, tr("Opacity"), 0, 100, 100);
    // The colours the picture's own Temperature and Tint run over.
    ui.maskTemperature->slider()->setGrooveFill(Slider::ThreeColours);
    ui.maskTemperature->slider()->setGrooveColors(QColor(30, 51, 253), QColor(141, 149, 133), QColor(251, 247, 12));
    ui.maskTint->slider()->setGrooveFill(Slider::ThreeColours);
    ui.maskTint->slider()->setGrooveColors(QColor(76, 244, 8), QColor(161, 154, 129), QColor(246, 64, 250));
    ui.luminositySeparator->setContentsMargins(0, 0, 0, 0);
    ui.opacitySlider->layout()->setContentsMargins(0, 0, 0, 4);

    CUndoController::instance().addSerializableInterface(m_luminosity);
    updateMaskControls();

    using Kind = LocalParametersBuilder::UndoType;
    const struct
    {
        LabeledSlider* slider;
        int role;
        Kind kind;
    } rows[] = {
        {ui.localExposure, LuminosityModel::MaskExposureRole, LocalParametersBuilder::MaskExposure},
        {ui.localHighlights, LuminosityModel::MaskHighlightsRole, LocalParametersBuilder::MaskHighlights},
        {ui.localMidtones, LuminosityModel::MaskMidtonesRole, LocalParametersBuilder::MaskMidtones},
        {ui.localShadows, LuminosityModel::MaskShadowsRole, LocalParametersBuilder::MaskShadows},
        {ui.localBlacks, LuminosityModel::MaskBlacksRole, LocalParametersBuilder::MaskBlacks},
        {ui.maskTemperature, LuminosityModel::MaskTemperatureRole, LocalParametersBuilder::MaskTemperature},
        {ui.maskTint, LuminosityModel::MaskTintRole, LocalParametersBuilder::MaskTint},
        {ui.luminosityContrast, LuminosityModel::MaskContrastRole, LocalParametersBuilder::MaskContrast},
        {ui.luminosityMicroContrast, LuminosityModel::MaskMicroContrastRole, LocalParametersBuilder::MaskMicroContrast},
    };
    for (const auto& row : rows) {
        const int role = row.role;
        const Kind kind = row.kind;
        connect(row.slider->slider(), &Slider::valueChanged, this,
                [this, role, kind](int value) { setSelectedMaskValue(value, role, kind); });
    }
    connect(ui.opacitySlider->slider(), &Slider::valueChanged, this, [this](int value) {
        setSelectedMaskValue(value / 100.f, LuminosityModel::MaskOpacityRole, LocalParametersBuilder::MaskOpacity);
    });

    // Changes made in the list itself (its buttons, its rows).
    connect(m_luminosity, &LuminosityWidget::maskCountChangedManually, this, [this] {
        // The palette is on exactly while it holds masks; the switch is
        // part of this one step.
        constexpr int kSwitchOn = 0;
        constexpr int kSwitchOff = 1;
        GroupBox::applyChildCheckState(m_luminosity, m_luminosity->getMasksCount() > 0 ? kSwitchOn : kSwitchOff);
        pushMasks(LocalParametersBuilder::MaskCount);
        updateMaskControls();
    });
    connect(m_luminosity, &LuminosityWidget::maskManualyInverted, this, [this](int row) {
        m_trapezoid->setInverted(m_luminosity->isMaskInverted(row));
        pushMasks(LocalParametersBuilder::MaskInverted);
    });
    connect(m_luminosity, &LuminosityWidget::maskManualyReset, this, [this] {
        pushMasks(LocalParametersBuilder::MaskReset);
        updateMaskControls();
    });
    connect(m_luminosity, &LuminosityWidget::maskActivated, this, [this](int row, bool active) {
        // A mask switched on renders only while the palette is on.
        switchPaletteOnQuietly(m_luminosity);
        LocalParametersBuilder builder = m_luminosity->localParametersBuilder();
        builder.buildIntoEgine(m_processEngine);
        emit maskSelectionChanged(active ? std::optional<int>(row) : std::nullopt);
        builder.makeUndoCommand(LocalParametersBuilder::MaskEnabled);
        emit valueChanged();
    });
    // "Reset" of the palette removes every mask, within the reset's own step.
    connect(ui.luminosityMasksGroup, &GroupBox::resetActivated0, this, [this] {
        const CUndoSuspension suspension;
        m_luminosity->clear();
    });
    // Outside the panel a mask is known by its engine id, and only while it
    // renders.
    connect(this, &CSettingsWidget::maskSelectionChanged, this, [this](std::optional<int> row) {
        const bool renders = row && m_luminosity->isMaskActive(*row);
        emit maskSelectionChangedId(renders ? std::optional<int>(maskEngineId(*row)) : std::nullopt);
    });
    connect(m_luminosity, &LuminosityWidget::opacityChanged, this,
            [this] { pushMasks(LocalParametersBuilder::MaskOpacity); });
    connect(m_luminosity, &LuminosityWidget::contrastChanged, this,
            [this] { pushMasks(LocalParametersBuilder::MaskContrast); });
    connect(m_luminosity, &LuminosityWidget::microContrastChanged, this,
            [this] { pushMasks(LocalParametersBuilder::MaskMicroContrast); });
    connect(m_luminosity, &LuminosityWidget::brushStrokeAdded, this, [this] {
        pushMasks(LocalParametersBuilder::MaskStroke);
        emit maskSelectionChanged(m_luminosity->getSelectedMask());
    });
    // A selection that moves while masks are added or removed is followed
    // by the count change, which brings the controls in line.
    connect(m_luminosity, &LuminosityWidget::selectionChanged, this,
            [this](std::optional<int> /*row*/, bool insideRowCountChange) {
                if (!insideRowCountChange)
                    updateMaskControls();
            });
    connect(m_luminosity, &LuminosityWidget::modelAndViewReset, this, &CSettingsWidget::updateMaskControls);
    // A zone (or a picked grey) is shown by the range editor, which passes
    // it on as its own edit.
    connect(m_maskRange, &MaskRangeWidget::selected, this, [this](double l1, double l2, double r1, double r2) {
        if (!m_luminosity->getSelectedMask())
            return;
        // The range shown already, not inverted, is no change; an inverted
        // editor comes back upright with it.
        const TrapezoidPoints shown = m_trapezoid->trapezoidState();
        if (shown.l1 == l1 && shown.l2 == l2 && shown.r1 == r1 && shown.r2 == r2 && !m_trapezoid->isInverted())
            return;
        m_trapezoid->setInverted(false);
        m_trapezoid->setStateAndEmit(TrapezoidPoints(l1, l2, r1, r2));
    });
    connect(m_trapezoid, &TrapezoidWidget::stateChanged, this, &CSettingsWidget::setSelectedMaskRange);
    // The palette's pick button: the window's pointer picks a grey of the picture.
    connect(m_luminosity, &LuminosityWidget::luminosityPickerToggled, this, [this](bool checked) {
        if (m_colorPickerHost)
            m_colorPickerHost->setLuminosityPicking(checked);
        emit luminosityPickerToggled(checked);
    });
    connect(m_trapezoid, &TrapezoidWidget::dragFinished, this, [this] {
        // The preview followed the drag; the whole drag is one step.
        LocalParametersBuilder builder = m_luminosity->localParametersBuilder();
        builder.build();
        builder.makeSeparateUndoCommand(LocalParametersBuilder::MaskRange);
        emit valueChanged();
    });
}

void CSettingsWidget::switchGroupsOnWithTheirSliders()
{
    // A mask's slider moved switches on the group it sits in, whose own
    // switch is hidden, and the palette around it (a reset of the palette
    // switched them all off). The mask's own handler, connected first, has
    // already taken the value.
    constexpr int kSwitchOnAsReset = 2;
    for (LabeledSlider* slider : findChildren<LabeledSlider*>()) {
        connect(slider->slider(), &Slider::valueChanged, this,
                [slider] { GroupBox::applyChildCheckState(slider, kSwitchOnAsReset); });
    }
}

void CSettingsWidget::onHorizonChanged()
{
    // A new horizon moves the picture under the masks' strokes: the masks go
    // to the engine again (a picture without masks gains no mask keys).
    sendMasks();
}

void CSettingsWidget::resetLuminosityMasks()
{
    m_luminosity->clear();
}

void CSettingsWidget::applyLocalWhiteBalanceRules()
{
    // Local white balance is offered in stand-alone use only, and not on a
    // RAW picture.
    m_ui->localWhitebalanceGroup->setEnabled(!isRawPicture());
    m_ui->localWhitebalanceGroup->setVisible(isStandaloneLaunch());
}

void CSettingsWidget::onLuminosityPicked(QPointF pos)
{
    ASSERT_X_RETURN(m_processEngine, "BUG!");
    if (!m_luminosity->getSelectedMask())
        return;
    const std::optional<float> grey = m_processEngine->getGrayLevelAtPoint(pos);
    if (!grey)
        return;
    // Passed on as the range editor's own edit, like a zone button.
    m_maskRange->setStateFromGrayLevel(*grey);
}

void CSettingsWidget::setSelectedMaskRange(double l1, double l2, double r1, double r2)
{
    const std::optional<int> row = m_luminosity->getSelectedMask();
    if (!row)
        return;
    activateMask(*row);
    {
        const QSignalBlocker blocker(m_luminosity);
        m_luminosity->setMaskPoints(*row, TrapezoidPoints(l1, l2, r1, r2));
    }
    if (m_trapezoid->isDragging())
        m_luminosity->localParametersBuilder().buildIntoEgine(m_processEngine);
    else
        pushMasks(LocalParametersBuilder::MaskRange);
    emit maskSelectionChanged(row);
}

void CSettingsWidget::activateMask(int row)
{
    // The mask and the palette come on without the list announcing it: the
    // change that follows is the one undo step.
    const QSignalBlocker blocker(m_luminosity);
    m_luminosity->setMaskActive(row, true);
}

void CSettingsWidget::addMaskStroke(const BrushStroke& stroke)
{
    const std::optional<int> row = m_luminosity->getSelectedMask();
    if (!row)
        return;
    activateMask(*row);
    m_luminosity->addBrushStroke(stroke);
}

void CSettingsWidget::setSelectedMaskValue(const QVariant& value, int role, int kind)
{
    const std::optional<int> row = m_luminosity->getSelectedMask();
    if (!row)
        return;
    activateMask(*row);
    {
        const QSignalBlocker blocker(m_luminosity);
        m_luminosity->model()->setData(*row, value, role);
    }
    pushMasks(kind);
    // The mask edited is the current one now, and it renders.
    emit maskSelectionChanged(row);
}

void CSettingsWidget::pushMasks(int kind)
{
    LocalParametersBuilder builder = m_luminosity->localParametersBuilder();
    builder.buildIntoEgine(m_processEngine).makeUndoCommand(LocalParametersBuilder::UndoType(kind));
    emit valueChanged();
}

void CSettingsWidget::sendMasks()
{
    if (m_luminosity->getMasksCount() > 0)
        m_luminosity->localParametersBuilder().buildIntoEgine(m_processEngine);
}

QList<LabeledSlider*> CSettingsWidget::localMaskControls() const
{
    const Ui_SettingsWidget& ui = *m_ui;
    return {ui.opacitySlider, ui.luminosityContrast, ui.luminosityMicroContrast,
            ui.localExposure, ui.localHighlights,    ui.localMidtones,
            ui.localShadows,  ui.localBlacks,        ui.maskTemperature,
            ui.maskTint};
}

int CSettingsWidget::maskEngineId(int row) const
{
    return m_luminosity->model()->index(row, 0).data(LuminosityModel::MaskIdRole).toInt();
}

void CSettingsWidget::updateMaskControls()
{
    // Not quiet: switching the palette follows its usual path.
    m_ui->luminosityMasksGroup->pressEnableButton(m_luminosity->isLuminosityEnabled());
    emit maskSelectionChanged(m_luminosity->getSelectedMaskIfEnabled());
    const std::optional<int> row = m_luminosity->getSelectedMask();
    const std::optional<LuminosityMaskItem> mask = row ? m_luminosity->itemAt(*row) : std::nullopt;
    m_maskRange->setEnabled(mask.has_value());
    m_trapezoid->setTrapezoidVisible(mask.has_value());
    if (mask) {
        m_trapezoid->setStateNoEmit(mask->range);
        m_trapezoid->setInverted(mask->inverted);
    }
    const LuminosityMaskItem shown = mask.value_or(LuminosityMaskItem());
    const std::pair<LabeledSlider*, int> values[] = {
        {m_ui->opacitySlider, opacityPercent(shown.opacity)},
        {m_ui->luminosityContrast, shown.contrast},
        {m_ui->luminosityMicroContrast, shown.microContrast},
        {m_ui->localExposure, int(shown.exposure)},
        {m_ui->localHighlights, int(shown.highlights)},
        {m_ui->localMidtones, int(shown.midtones)},
        {m_ui->localShadows, int(shown.shadows)},
        {m_ui->localBlacks, int(shown.blacks)},
        {m_ui->maskTemperature, int(shown.temperature)},
        {m_ui->maskTint, int(shown.tint)},
    };
    for (const auto& [control, value] : values) {
        control->setEnabled(mask.has_value());
        const QSignalBlocker blocker(control->slider());
        control->slider()->setValue(value);
    }
}
