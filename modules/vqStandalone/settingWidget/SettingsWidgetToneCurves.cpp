// The tone-curve palette: the panel's curve editor and its link to the
// panel's mode switches and presets.

#include "SettingsWidget.h"
#include "ui_SettingsWidget.h"

#include <toneCurves/ToneCurvesCorrection.h>
#include <toneCurves/ToneCurvesSettings.h>
#include <uiControls/GroupBox.h>
#include <undo/UndoController.h>

#include <QLayout>
#include <QPointer>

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
    // An edit while the palette is off switches it on, through its switch,
    // so that the engine renders the curves; the switches then show what
    // the engine uses.
    const QPointer<QWidget> editorWidget(editor);
    auto curvesChanged = [this, editorWidget] {
        if (editorWidget)
            switchPaletteOnQuietly(editorWidget);
        emit valueChanged();
        showHidePalettesDeactivationButtons();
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

void CSettingsWidget::resetToneCurveCorrection(bool channelSelectionOnly)
{
    if (!m_toneCurves)
        return;
    const CUndoSuspension noStep;
    m_toneCurves->activateChannel(RGB);
    if (!channelSelectionOnly)
        m_toneCurves->resetAnchors(false);
}
