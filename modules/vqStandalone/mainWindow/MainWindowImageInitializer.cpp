/*
 * Sets up the settings panel and the film strip when a photo is opened or closed. The constructor
 * settles the source of the settings: a named preset, the default preset or parameters carried
 * over from elsewhere, the last marked by an empty m_presetId. The const methods then only read
 * that choice, so one object can serve both widgets. applyOnOpen and applyOnClose each fill the
 * panel first, then set its colour mode, then select in the strip. Opening also restarts the undo
 * stack, once both widgets are set.
 */
#include "MainWindowImageInitializer.h"

#include <FilmStrip/FilmWidget.h>
#include <correctionEngine/presetDictionary.h>
#include <keys/correctionEngineKeys.h>
#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <settingWidget/SettingsWidget.h>
#include <undo/CustomUndoCommands.h>
#include <undo/UndoController.h>
#include <undo/undoTargets.h>
#include <utilsDll/settings/settings.h>
#include <vqPresets/presetUtils.h>

#include <QCoreApplication>
#include <QSignalBlocker>

namespace {

// These must equal the object names in the settings panel, since findChild looks the widgets up by
// them.
constexpr char kVignettingButton[] = "vignettingSettingsPanel_2";
constexpr char kVignettingBlurButton[] = "vignettingBlurSettingsPanel_2";
constexpr char kControlsWidget[] = "controlsWidget";
constexpr char kPanelResetName[] = "imageTransitionReset";

// The undo step of carried settings resets the panel; the panel is reached
// through this child, so the step notices when the panel is gone.
class CSettingsPanelReset final : public QObject, public ISettingsReset
{
public:
    explicit CSettingsPanelReset(CSettingsWidget* panel)
        : QObject(panel)
        , m_panel(panel)
    {
        // The class declares no Q_OBJECT, so in findChild the type alone would match any QObject
        // child; this name is what picks out the right one.
        setObjectName(QString::fromLatin1(kPanelResetName));
    }
    void resetAll() override { m_panel->resetAll(); }

private:
    CSettingsWidget* m_panel;
};

// Gives one reset object per panel. It is a child of the panel and dies with it, so without the
// lookup each open that needs one would leave another behind.
ISettingsReset* panelReset(CSettingsWidget* panel)
{
    if (auto* existing = panel->findChild<CSettingsPanelReset*>(QString::fromLatin1(kPanelResetName),
                                                                Qt::FindDirectChildrenOnly))
        return existing;
    return new CSettingsPanelReset(panel);
}

// Colour or black and white of carried parameters: their own preset type,
// else the black-and-white switch among them over the "default" preset's.
bool carriedParamsAreColor(const StringsMap& preset)
{
    const QString typeKey = CorrectionEngineKeys::kPresetType.qString();
    // A type that is present decides alone: any value but the colour one, even an empty one,
    // counts as black and white.
    if (preset.contains(typeKey))
        return preset.value(typeKey) == CorrectionEngineKeys::kColorPreset.qString();
    const QString bwKey = CorrectionEngineKeys::kBlackAndWhiteActive.qString();
    QString blackAndWhite = preset.value(bwKey);
    if (!preset.contains(bwKey)) {
        StringsMap defaults;
        CPresetUtils::findPresetParams(CMainWindowImageInitializer::defaultPresetId(), defaults);
        blackAndWhite = defaults.value(bwKey);
    }
    // Only "true", in any letter case, means black and white. "True" gives false here; "false" or
    // an empty value, as when the default preset lacks the key too, gives colour.
    return blackAndWhite.compare(QLatin1String("true"), Qt::CaseInsensitive) != 0;
}

void enableVignettingButtons(CSettingsWidget* settingsWidget, bool enable)
{
    for (const char* name : {kVignettingButton, kVignettingBlurButton}) {
        // A missing button is logged and the loop goes on, so the other one is still set.
        if (QWidget* button = settingsWidget->findChild<QWidget*>(QString::fromLatin1(name)))
            button->setEnabled(enable);
        else
            LOG_W("The settings panel has no " << name);
    }
}

} // namespace

const QStringList& CMainWindowImageInitializer::whiteBalanceKeys()
{
    static const QStringList keys = {CorrectionEngineKeys::kWhiteBalanceRawPreset.qString(),
                                     CorrectionEngineKeys::kWhiteBalanceRawTemperature.qString(),
                                     CorrectionEngineKeys::kWhiteBalanceRawTint.qString(),
                                     CorrectionEngineKeys::kWhiteBalanceRGBColor.qString()};
    return keys;
}

const QString& CMainWindowImageInitializer::defaultPresetId()
{
    static const QString id = CorrectionEngineKeys::kDefault.qString();
    return id;
}

CMainWindowImageInitializer::CMainWindowImageInitializer()
    : m_presetId(defaultPresetId())
{
}

// Carried parameters win over presetId: with id "a" and an empty preset m_presetId is "a", with
// the same id and a filled preset it is empty. If both are empty it is the default id. The bits of
// mode are independent of each other, and heldBack is kept only along with carried parameters.
CMainWindowImageInitializer::CMainWindowImageInitializer(const QString& presetId, const QString& cameraRenderingId,
                                                         unsigned mode, const StringsMap& preset,
                                                         const StringsMap& heldBack)
    : m_presetId(!preset.isEmpty() ? QString() : (presetId.isEmpty() ? defaultPresetId() : presetId))
    , m_cameraRenderingId(cameraRenderingId)
    , m_keepPresetInfo((mode & KeepPresetInfo) != 0)
    , m_cameraRenderingApplied((mode & CameraRenderingApplied) != 0)
{
    if (!preset.isEmpty()) {
        m_preset = preset; // shared until the keys are removed from this copy
        m_heldBack = heldBack;
        // If the carried parameters held nothing but these keys, m_preset ends up empty;
        // m_presetId is empty as well, so apply() still takes the carried path.
        for (const QString& key : whiteBalanceKeys())
            m_preset.remove(key);
        m_isColor = carriedParamsAreColor(preset);
    } else if (m_presetId != defaultPresetId()) {
        // Called only for the colour flag it writes; the returned dictionary is not used.
        CPresetUtils::presetDictionary(m_presetId, &m_isColor);
    }
}

bool CMainWindowImageInitializer::scrollToTopInFilmStrip() const
{
    // Without this exit an empty rendering id would equal the empty m_presetId of carried settings
    // and ask for a scroll.
    if (m_cameraRenderingId.isEmpty())
        return false;
    if (m_cameraRenderingId == m_presetId)
        return true;
    return m_preset.value(CorrectionEngineKeys::kColorRenderingType.qString()) == m_cameraRenderingId;
}

void CMainWindowImageInitializer::apply(CSettingsWidget* settingsWidget, bool enable, FilmWidget* filmWidget) const
{
    if (!settingsWidget)
        return;
    if (m_presetId.isEmpty()) {
        settingsWidget->setData(m_preset, QString());
    } else {
        settingsWidget->setPreset(m_presetId);
        // Only a named preset needs the strip; the default and carried settings work with a null
        // filmWidget.
        if (m_presetId != defaultPresetId()) {
            // The strip forgets a selection its filter had hidden.
            if (filmWidget)
                filmWidget->resetHiddenSelectedId(m_presetId);
            else
                ASSERT_X(false, "The film strip is needed with a preset");
        }
    }
    enableVignettingButtons(settingsWidget, enable);
}

// Unlike apply(), this does not check for null; both callers do so first.
void CMainWindowImageInitializer::checkColorMode(CSettingsWidget* settingsWidget) const
{
    settingsWidget->switchToColorTabAndApplyControls(m_isColor);
}

void CMainWindowImageInitializer::selectInFilmStrip(FilmWidget* filmWidget) const
{
    if (!filmWidget)
        return;
    if (m_presetId == defaultPresetId()) {
        filmWidget->clearSelection();
        return;
    }
    // Selecting the preset would open the preset information panel; only
    // an open that asked for it may do so. The user's choice is kept.
    QOV_ztnv7::CSettings settings;
    const QVariant showInfo = settings.value(ApplicationSettingsKeys::kShowPresetInfo,
                                             ApplicationSettingsKeys::kShowPresetInfoDefault);
    // selectPreset() has to run between this override and the write-back below, and showInfo has
    // to be read before both, or the user's own choice would be lost.
    if (!m_keepPresetInfo)
        settings.setValue(ApplicationSettingsKeys::kShowPresetInfo, false);
    filmWidget->selectPreset(m_presetId, scrollToTopInFilmStrip());
    settings.setValue(ApplicationSettingsKeys::kShowPresetInfo, showInfo);
}

void CMainWindowImageInitializer::applyOnClose(CSettingsWidget* settingsWidget, FilmWidget* filmWidget) const
{
    if (settingsWidget) {
        // Holds back the signals of the panel object itself until the end of this block; its child
        // widgets still emit theirs.
        const QSignalBlocker blocker(settingsWidget);
        apply(settingsWidget, false, filmWidget);
        if (QWidget* controls = settingsWidget->findChild<QWidget*>(QString::fromLatin1(kControlsWidget)))
            controls->setFocus();
        // A fresh start shows the curves' master channel, whichever the last photo left open.
        if (m_presetId == defaultPresetId())
            settingsWidget->resetToneCurveCorrection(false);
        checkColorMode(settingsWidget);
    }
    if (filmWidget) {
        const QSignalBlocker blocker(filmWidget);
        filmWidget->onImageClosed();
        selectInFilmStrip(filmWidget);
    }
}

void CMainWindowImageInitializer::applyOnOpen(CSettingsWidget* settingsWidget, FilmWidget* filmWidget) const
{
    if (settingsWidget) {
        const QSignalBlocker blocker(settingsWidget);
        apply(settingsWidget, true, filmWidget);
        checkColorMode(settingsWidget);
        // The map is empty unless the settings were carried over.
        settingsWidget->holdBackPaletteValues(m_heldBack);
    }
    if (filmWidget) {
        const QSignalBlocker blocker(filmWidget);
        filmWidget->resetRotation();
        selectInFilmStrip(filmWidget);
    }
    CUndoController& undo = CUndoController::instance();
    // Comes after the widgets are filled, so a step pushed while filling them is dropped and the
    // new photo's history begins with the step below.
    undo.resetUndoStack();
    undo.createUndoCommand(QCoreApplication::translate("CMainWindowImageInitializer", "Image is opened"));
    // Carried settings pass this test too, as their empty id differs from the default one. A
    // default open, or one whose camera rendering was already applied, gets no second step.
    if (settingsWidget && m_presetId != defaultPresetId() && !m_cameraRenderingApplied)
        undo.pushUndoCommand(new CNewImageTransitionCommand(
            QCoreApplication::translate("CMainWindowImageInitializer", "Apply previous settings to image"),
            panelReset(settingsWidget)));
}
