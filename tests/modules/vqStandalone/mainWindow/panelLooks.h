#pragma once

// Looks made by hand on the settings panel, one for each kind of control
// (film and grain combos with a slider, a two-state button, a press-check
// button, the blur mode, a tone curve, a randomize button), and all of them
// at once; each names the engine key it must change.

#include <keys/correctionEngineKeys.h>
#include <settingWidget/SettingsWidget.h>
#include <toneCurves/ToneCurvesCorrection.h>
#include <ui_SettingsWidget.h>

#include <QList>
#include <QTest>

#include <functional>

namespace QovTest {

using PanelLook = std::function<void(CSettingsWidget&)>;

// The user moves a slider to `position`: the value goes out and the edit is
// a manual one (its palette switches on, one undo step).
inline void moveSlider(CSlider* slider, int position)
{
    slider->setVisualValue(position, true);
    emit slider->valueChangedManually(slider->getCEParameter(), QString());
}

struct SPanelLook
{
    const char* name;
    QString key; // the engine key the look changes
    PanelLook look;
};

inline const QList<SPanelLook>& panelLooks()
{
    using namespace CorrectionEngineKeys;
    static const QList<SPanelLook> looks = {
        {"film", kColorRenderingType.qString(),
         [](CSettingsWidget& panel) {
             panel.ui()->colorRenderingType->setValue(QStringLiteral("FujiVelvia50"), true);
         }},
        {"grain", kGrainType.qString(),
         [](CSettingsWidget& panel) {
             panel.ui()->filmGrainType->setValue(QStringLiteral("KodakKodachrome64"), true);
             moveSlider(panel.ui()->filmGrainIntensitySlider, 160);
         }},
        {"toning applied to the texture", kTexturingApplyToning.qString(),
         [](CSettingsWidget& panel) {
             Ui_SettingsWidget& ui = *panel.ui();
             ui.textureName->setValue(QStringLiteral("texture11"), true);
             ui.toningHiType->setValue(QStringLiteral("Sepia"), true);
             ui.toningTexture->button()->click();
         }},
        {"frame outside the picture", kFramingOutside.qString(),
         [](CSettingsWidget& panel) {
             panel.ui()->frameName->setValue(QStringLiteral("17"), true);
             panel.ui()->frameOutsideImage->clickSecondButton();
         }},
        {"soft-focus blur", kVignettedBlurMode.qString(),
         [](CSettingsWidget& panel) {
             panel.ui()->softFocus->clickSecondButton();
             moveSlider(panel.ui()->blurVignettingIntensity, 60);
         }},
        {"tone curve", kToneCurveMasterPoints.qString(),
         [](CSettingsWidget& panel) {
             QVERIFY(panel.toneCurves()->addNewAnchor(ToneCurvesChannel::RGB, QPointF(100, 160)) >= 0);
         }},
        {"randomized light leak", kEdgeTexturingSeed.qString(),
         [](CSettingsWidget& panel) {
             panel.ui()->defectName->setValue(QStringLiteral("lightleak10"), true);
             panel.ui()->defectRandomize->clickButton();
         }},
    };
    return looks;
}

// Every look of panelLooks(), one after the other.
inline void everyPanelLook(CSettingsWidget& panel)
{
    for (const SPanelLook& part : panelLooks()) {
        part.look(panel);
        if (QTest::currentTestFailed())
            return;
    }
}

} // namespace QovTest
