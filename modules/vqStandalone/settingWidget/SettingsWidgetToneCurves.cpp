// The tone-curve palette: the panel's curve editor and its link to the
// panel's mode switches and presets.

#include "SettingsWidget.h"
#include "ui_SettingsWidget.h"

#include <toneCurves/ToneCurvesCorrection.h>
#include <toneCurves/ToneCurvesSettings.h>
#include <uiControls/GroupBox.h>
#include <undo/UndoController.h>

#include <QLayout>

namespace {

// What the panel asks of its own curve editor.
class CToneCurveEditorLink final : public IToneCurveEditor
{
public:
    explicit CToneCurveEditorLink(CToneCurvesCorrection* curves)
        : m_curves(curves)
    {
    }
    void sendCurvesToEngine() override { m_curves->sendDataToProcessEngine(); }

private:
    CToneCurvesCorrection* m_curves;
};

} // namespace

void CSettingsWidget::initToneCurves()
{
    m_toneCurves = new CToneCurvesCorrection(m_processEngine, this);
    CUndoController::instance().addSerializableInterface(m_toneCurves);
    CToneCurvesSettings* editor = m_toneCurves->createSettingsWidget(m_ui->toneCurve);
    m_ui->toneCurve->layout()->addWidget(editor);
    m_ui->toneCurve->layout()->setAlignment(editor, Qt::AlignHCenter);
    m_ownToneCurveEditor = std::make_unique<CToneCurveEditorLink>(m_toneCurves);
    m_toneCurveEditor = m_ownToneCurveEditor.get();
    // The palette's switch shows the curves in use, as a preset's curves
    // show it; a colour/B&W switch then keeps them on instead of sending
    // the palette's switch as off.
    auto curvesChanged = [this] {
        const bool used = !m_toneCurves->isAtDefault();
        if (m_ui->toneCurve->isEnableButtonPressed() != used)
            m_ui->toneCurve->setEnableButtonPressed(used);
        emit valueChanged();
    };
    connect(m_toneCurves, &CToneCurvesCorrection::channelDataChanged, this, curvesChanged);
    connect(m_toneCurves, &CToneCurvesCorrection::anchorsStateAreReset, this, curvesChanged);
}

void CSettingsWidget::setToneCurvesFromPreset(const StringsMap& base, const StringsMap& preset, const QString& presetId)
{
    // Without an identifier (an engine dictionary, a preset map) the curves
    // keep the preset they belong to, and their active channel.
    m_toneCurves->setFromPresetParams(base, preset, presetId.isEmpty() ? m_toneCurves->presetId() : presetId);
}
