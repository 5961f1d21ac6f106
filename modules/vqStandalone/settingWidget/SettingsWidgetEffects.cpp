// Palettes driven by one effect combo (film grain, filter, texture, edge
// defect, frame): without an effect their controls are hidden and the
// palette is off; with one they show and the palette is on. Also the grain's
// own rules and the light-leak side.

#include "SettingsWidget.h"

#include "ui_SettingsWidget.h"

#include <correctionEngine/framePack.h>
#include <dataModels/CameraMatchingProxyModel.h>
#include <dataModels/grainModels.h>
#include <keys/correctionEngineKeys.h>
#include <loggerSupport/qovLog.h>
#include <processEngine/IProcessEngine.h>
#include <undo/CustomUndoCommands.h>
#include <undo/UndoController.h>

#include <comboWrappers/treeComboBoxWrapper.h>

#include <functional>

using namespace CorrectionEngineKeys;

namespace {

// The grain type model's row of "the current film rendering".
constexpr int kCurrentRenderingGrainRow = 1;

// The text `model` shows for the film `id`, searched through its sections.
QString filmName(const QAbstractItemModel* model, const QString& id)
{
    if (!model || id.isEmpty())
        return {};
    QString name;
    const std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < model->rowCount(parent) && name.isEmpty(); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            if (index.data(CTreeComboBoxWrapper::kValueRole).toString() == id)
                name = index.data(Qt::DisplayRole).toString();
            else
                walk(index);
        }
    };
    walk(QModelIndex());
    return name;
}

bool isCustomFormat(const QString& format)
{
    return format.isEmpty() || format.compare(QLatin1String("custom"), Qt::CaseInsensitive) == 0;
}

} // namespace

const QString CSettingsWidget::kCurrentValue = QStringLiteral("defaultFunctionParam");

void CSettingsWidget::showHideIntensitySliders(const QString& key, const QString& value)
{
    if (key == kGrainType.qString())
        onFilmGrainTypeChanged(value);
    else if (key == kGrainFilmFormat.qString())
        onFilmGrainFormatChanged(value);
    else if (key == kColorModeFilter.qString())
        onFilterTypeChanged(value);
    else if (key == kTextureID.qString())
        onTextureNameChanged(value);
    else if (key == kEdgeTextureID.qString())
        onDefectNameChanged(value);
    else if (key == kFrameID.qString())
        onFrameNameChanged(value);
    else if (key == kColorRenderingType.qString())
        onFilmRenderingChanged(value);
}

void CSettingsWidget::refreshEffectPalettes()
{
    onFilmGrainTypeChanged(kCurrentValue);
    onFilmGrainFormatChanged(kCurrentValue);
    onFilterTypeChanged(kCurrentValue);
    onTextureNameChanged(kCurrentValue);
    onDefectNameChanged(kCurrentValue);
    onFrameNameChanged(kCurrentValue);
    onFilmRenderingChanged(kCurrentValue);
    onToningTypeChanged();
    onVignettingIntensityChanged();
    showBlurSliders(blurMode());
}

void CSettingsWidget::onFilmRenderingChanged(const QString& newVal)
{
    // The shown mode's film rendering palette shows whether a film renders:
    // one is chosen and the palette is not switched off. The hidden mode's
    // palette keeps the switch its mode left it with.
    auto& ui = *m_ui;
    const bool color = isColorTab();
    bool switchedOn = true;
    // In black and white the default film renders too when the engine has
    // it (a preset on the default film; the mode switch sends it).
    bool defaultFilmRenders = false;
    if (m_processEngine && m_processEngine->isPictureLoaded()) {
        const Qov::Dictionary engine = m_processEngine->getCurrentParameters();
        const Qov::Value& active = engine.GetValueForKey(kColorRenderingActive.stdString());
        switchedOn = !active.IsValid() || active.AsBool();
        defaultFilmRenders =
            !color && engine.GetValueForKey(kColorRenderingType.stdString()).AsString() == kDefaultBW.stdString();
    }
    const CUndoSuspension suspension;
    const CTreeComboBoxWrapper* shownFilm = color ? ui.colorRenderingType : ui.colorRenderingType_2;
    const QString shownValue = newVal != kCurrentValue ? newVal : shownFilm->getValue();
    const bool filmChosen = !shownValue.isEmpty() || defaultFilmRenders;
    (color ? ui.colorModesGroup : ui.colorModesGroup_2)->setEnableButtonPressed(filmChosen && switchedOn);
    // A film's intensity belongs to a film: without one the slider hides,
    // and a choice of no film takes its value out of the engine.
    CIntegerSlider* intensity = color ? ui.colorIntensitySlider : ui.colorIntensitySlider_2;
    intensity->setVisible(filmChosen);
    if (newVal != kCurrentValue) {
        if (filmChosen)
            emitNumber(intensity->getCEParameter(), numberShownBy(intensity));
        else
            emit removePEProperty(intensity->getCEParameter().stdString());
    }
    // "The current film rendering" grain exists only for films with a grain,
    // and it is the grain of the film shown now.
    const QString film = newVal != kCurrentValue ? newVal : currentFilmRendering();
    const bool grainFilm = CTintoraModels::isGrainFilm(film);
    ui.filmGrainType->setEntryEnabled(kCurrentRenderingGrainRow, grainFilm);
    if (grainFilm && newVal != kCurrentValue && ui.filmGrainType->getValue() == kCurrentColorRendering.qString())
        emit propertyPEStringChanged(kGrainType.stdString(), film);
}

void CSettingsWidget::setCameraMatchingFilm(const QString& filmId)
{
    // The panel names its films with their trademarks, the strip without:
    // each combo's label goes by its own name of the film.
    for (CameraMatchingProxyModel* proxy : std::as_const(m_cameraMatchingProxies))
        proxy->setCameraMatchingPreset(filmName(proxy->sourceModel(), filmId));
}

void CSettingsWidget::onEffectNameChangedHelper(CComboBoxBaseWrapper* combo, const SliderList& sliders,
                                                CGroupBox& palette, const WidgetList& extras, const QString& newVal)
{
    const QString effect = newVal == kCurrentValue ? combo->getValue() : newVal;
    const CUndoSuspension suspension;
    const bool shown = !effect.isEmpty();
    for (CSlider* slider : sliders)
        slider->setVisible(shown);
    for (QWidget* extra : extras)
        extra->setVisible(shown);
    // A chosen effect whose palette the engine holds switched off (a
    // restored state, settings carried from another photo) stays off; a
    // choice of the user's switches the palette on through its combo.
    palette.setEnableButtonPressed(shown && (newVal != kCurrentValue || !isSwitchedOffInEngine(palette)));
    // The effect's intensity goes to the engine again with the effect.
    if (shown && !sliders.isEmpty() && newVal != kCurrentValue)
        sliders.constFirst()->actualizeValue();
}

bool CSettingsWidget::isSwitchedOffInEngine(const CGroupBox& palette) const
{
    const CCEDualStringsList& keys = palette.ceParameters();
    if (keys.size() != 1 || !m_processEngine || !m_processEngine->isPictureLoaded())
        return false;
    const Qov::Value& held = m_processEngine->getCurrentParameters().GetValueForKey(keys.first().stdString());
    return held.IsValid() && !held.AsBool();
}

QString CSettingsWidget::currentFilmRendering() const
{
    return (isColorTab() ? m_ui->colorRenderingType : m_ui->colorRenderingType_2)->getValue();
}

void CSettingsWidget::onFilmGrainTypeChanged(const QString& newVal)
{
    auto& ui = *m_ui;
    onEffectNameChangedHelper(ui.filmGrainType, {ui.filmGrainIntensitySlider}, *ui.filmGrainGroup, {ui.filmGrainFormat},
                              newVal);
    const QString grain = newVal == kCurrentValue ? ui.filmGrainType->getValue() : newVal;
    if (newVal != kCurrentValue) {
        // "The current film rendering" is the rendering's own grain.
        const bool followsRendering = grain == kCurrentColorRendering.qString();
        emit propertyPEStringChanged(kGrainType.stdString(), followsRendering ? currentFilmRendering() : grain);
    }
    const CUndoSuspension suspension;
    ui.filmGrainSizeSlider->setVisible(!grain.isEmpty() && isCustomFormat(ui.filmGrainFormat->getValue()));
    hideGrainWithoutRendering(grain);
}

void CSettingsWidget::onFilmGrainFormatChanged(const QString& newVal)
{
    auto& ui = *m_ui;
    const QString format = newVal == kCurrentValue ? ui.filmGrainFormat->getValue() : newVal;
    const bool custom = !ui.filmGrainType->getValue().isEmpty() && isCustomFormat(format);
    ui.filmGrainSizeSlider->setVisible(custom);
    if (custom && newVal != kCurrentValue)
        ui.filmGrainSizeSlider->actualizeValue();
    hideGrainWithoutRendering(ui.filmGrainType->getValue());
}

void CSettingsWidget::hideGrainWithoutRendering(const QString& grain)
{
    auto& ui = *m_ui;
    if (grain != kCurrentColorRendering.qString() || !currentFilmRendering().isEmpty())
        return;
    ui.filmGrainGroup->setEnableButtonPressed(false);
    for (QWidget* control : WidgetList{ui.filmGrainIntensitySlider, ui.filmGrainFormat, ui.filmGrainSizeSlider})
        control->setVisible(false);
}

void CSettingsWidget::onFilterTypeChanged(const QString& newVal)
{
    auto& ui = *m_ui;
    onEffectNameChangedHelper(ui.filterType, {ui.filterIntensity}, *ui.filterGroup, {}, newVal);
}

void CSettingsWidget::onTextureNameChanged(const QString& newVal)
{
    auto& ui = *m_ui;
    if (newVal != kCurrentValue)
        reportFeatureUsedOnce(m_textureReported, QStringLiteral("Texture was used"));
    onEffectNameChangedHelper(ui.textureName, {ui.textureInsitySlider}, *ui.texturesGroup, {ui.textureRandomize},
                              newVal);
}

void CSettingsWidget::onDefectNameChanged(const QString& newVal)
{
    auto& ui = *m_ui;
    if (newVal != kCurrentValue)
        reportFeatureUsedOnce(m_lightLeakReported, QStringLiteral("LightLeak was used"));
    onEffectNameChangedHelper(ui.defectName, {ui.defectInsitySlider}, *ui.texturesDefectGroup,
                              {ui.defectRandomize, ui.lightleakSide}, newVal);
}

void CSettingsWidget::onFrameNameChanged(const QString& newVal)
{
    auto& ui = *m_ui;
    // The photo host's picture has no room outside it for a frame.
    WidgetList extras = {ui.frameRandomize, ui.frameSize};
    if (!isPhotoshopLaunch())
        extras.append(ui.frameOutsideImage);
    onEffectNameChangedHelper(ui.frameName, {}, *ui.frameGroup, extras, newVal);
    if (newVal != kCurrentValue)
        reportFeatureUsedOnce(m_frameReported, QStringLiteral("Frame was used"));
    const QString frame = newVal == kCurrentValue ? ui.frameName->getValue() : newVal;
    if (frame.isEmpty())
        return;
    // A frame the pack does not know (or a pack that did not load) cannot
    // lie outside the picture.
    const bool canBeOutside = frameCanBeOutside(frame);
    if (!canBeOutside && ui.frameOutsideImage->getValue() != QLatin1String("false"))
        ui.frameOutsideImage->setValue(QStringLiteral("false"), true);
    ui.frameOutsideImage->setEnabled(canBeOutside);
}

void CSettingsWidget::onLightleakValueChanged(const QString& side)
{
    emit propertyPEStringChanged(kEdgeTexturingPosition.stdString(), side);
    CUndoController::instance().pushUndoCommand(new CCECustomUndoCommand(
        tr("Lightleak side activated"), kEdgeTexturingPosition, Qov::Value(side.toStdString())));
}
