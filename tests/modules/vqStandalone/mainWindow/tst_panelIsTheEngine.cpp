// What the settings panel shows is what the engine renders, in the real
// window on the real engine and photos. After each sequence of a table
// (presets of the catalogue, the strip and the user, effects chosen by
// hand, palettes switched off, hidden toning halves, curves, masks, reset,
// undo and redo) the engine renders the mode the panel shows, every control
// of that mode says what the engine's key holds, and a switch to the other
// mode and back renders the same pixels as before it. A raw opens with its
// camera's white balance.

#include "panelLooks.h"
#include "panelVersusEngine.h"

#include <programWindow.h>

#include <settingWidget/SettingsWidget.h>
#include <ui_SettingsWidget.h>

#include <dataModels/grainModels.h>
#include <keys/correctionEngineKeys.h>
#include <luminosityMask/LuminosityModel.h>
#include <luminosityMask/LuminosityWidget.h>
#include <settingWidget/TrapezoidWidget.h>
#include <toneCurves/ToneCurvesCorrection.h>
#include <uiControls/GroupBox.h>
#include <treeCombo/treeComboBox.h>
#include <uiControls/RangeMapper.h>
#include <vqPresets/filmItem.h>

#include <QovParameterTable/parameterTable.h>

#include <Qov/Color.h>
#include <Qov/ColorSpace.h>

#include <QToolButton>

#include <functional>
#include <optional>

using namespace QovTest;
using namespace CorrectionEngineKeys;

namespace {

using Sequence = std::function<void(CSettingsWidget&)>;

// A colour film of the catalogue with (or without) a grain of its own,
// other than `other`.
QString filmWithGrain(const CSettingsWidget& panel, bool withGrain, const QString& other = QString())
{
    // The films are read from the combo's own model, so the result is one the user could pick. It
    // is empty when no film fits, which callers have to check.
    QAbstractItemModel* films = panel.ui()->colorRenderingType->treeComboBox()->model();
    QString found;
    // A std::function, because the lambda has to call itself by name. The walk is depth first,
    // children before their parent, and the loop condition ends it on every level once a film is
    // found.
    const std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < films->rowCount(parent) && found.isEmpty(); ++row) {
            const QModelIndex index = films->index(row, 0, parent);
            walk(index);
            const QString id = index.data(CTreeComboBoxWrapper::kValueRole).toString();
            // `found` is tested again because the walk into the children may just have set it.
            // Entries without an id are passed over, as is the film the caller excludes.
            if (found.isEmpty() && !id.isEmpty() && id != other && CTintoraModels::isGrainFilm(id) == withGrain)
                found = id;
        }
    };
    walk(QModelIndex());
    return found;
}

// The user toggles the mask's switch in the mask list.
void toggleMask(CSettingsWidget& panel, int row)
{
    // Writes the opposite of the mask's present state into the model, so two calls in a row
    // restore it. The model's setData() takes the row number here, not an index.
    LuminosityModel& model = *panel.luminosityWidget()->model();
    model.setData(row, !model.index(row, 0).data(LuminosityModel::MaskActiveRole).toBool(),
                  LuminosityModel::MaskActiveRole);
}

} // namespace

// Lets a sequence travel through QVariant, which addColumn() and QFETCH need for a table whose
// cells are functions.
Q_DECLARE_METATYPE(Sequence)

class TestPanelIsTheEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void controlsAreTheEngineAndModesRoundTrip_data();
    void controlsAreTheEngineAndModesRoundTrip();
    void maskSelectionIdFollowsEveryMaskChange_data();
    void maskSelectionIdFollowsEveryMaskChange();
    void selectedMaskShowsItsValuesTruncated();
    void rawOpensWithItsCameraWhiteBalance();
    void pickOnRawMakesManualTemp();
    void blackAndWhiteShowsNoColourProtection();
    void noFilmTakesItsIntensityAway();

private:
    // Looked up through the session at each call instead of being kept, so the tests hold no
    // pointer to the panel between them.
    CSettingsWidget& panel() { return *m_session.window->settingsWidget(); }
    Ui_SettingsWidget& ui() { return *panel().ui(); }
    void backToDefault();
    void verifyPanelIsEngine(const char* when);
    // Switches to the other mode and back; the pictures before and after.
    void verifyRoundTripKeepsThePicture();

    // One session serves all tests of the class. The photo a test opens stays open for the next
    // ones, and backToDefault() resets the controls but does not open another photo.
    CProgramSession m_session;
};

void TestPanelIsTheEngine::initTestCase()
{
    m_session.start();
    QVERIFY(m_session.open(CProgramSession::photoPath("canon_eos_6d_adobergb_small.jpg")));
    unfoldPalettes(panel());
}

void TestPanelIsTheEngine::cleanupTestCase()
{
    m_session.stop();
}

void TestPanelIsTheEngine::backToDefault()
{
    // Brings the panel to the starting point that the sequences assume: colour mode, both toning
    // halves shown, default values.
    if (!panel().isColorTab())
        panel().switchToColorTabAndApplyControls(true);
    // Cleared by hand so that a row which hides a toning half does not hide it for the rows after
    // it.
    ui().disableHiToning->setChecked(false);
    ui().disableLowToning->setChecked(false);
    panel().resetAll();
    m_session.settle();
}

void TestPanelIsTheEngine::verifyPanelIsEngine(const char* when)
{
    // An empty list means agreement; otherwise all mismatches go into one message, headed by
    // `when`. A failure here returns only from this method, so callers that go on must ask
    // QTest::currentTestFailed().
    const QStringList mismatches = panelVersusEngine(panel(), m_session.engine->getCurrentParameters());
    QVERIFY2(mismatches.isEmpty(),
             qPrintable(QLatin1String(when) + QStringLiteral(":\n  ") + mismatches.join(QStringLiteral("\n  "))));
}

void TestPanelIsTheEngine::verifyRoundTripKeepsThePicture()
{
    // The earlier edits have to be rendered before the reference picture is taken, or the
    // comparison would measure them instead of the mode switch.
    m_session.settle();
    const QImage before = m_session.window->afterPixmap().toImage();
    QVERIFY(!before.isNull());
    // The starting mode is remembered, so the same trip serves sequences that end in colour and
    // those that end in black and white.
    const bool color = panel().isColorTab();
    // Compared separately because a palette with neutral values can be switched on or off without
    // changing a pixel.
    const QStringList switchesBefore = paletteSwitches(panel());
    // A null image stands for no new picture, which fails the test here instead of comparing an
    // old one.
    const QImage other = m_session.afterOf([&] { panel().switchToColorTabAndApplyControls(!color); });
    QVERIFY2(!other.isNull(), "no picture in the other mode");
    verifyPanelIsEngine("in the other mode");
    if (QTest::currentTestFailed())
        return;
    const QImage back = m_session.afterOf([&] { panel().switchToColorTabAndApplyControls(color); });
    QVERIFY2(!back.isNull(), "no picture back in the first mode");
    verifyPanelIsEngine("back in the first mode");
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(paletteSwitches(panel()), switchesBefore);
    // No tolerance: a single level of difference in the picture fails, since the same parameters
    // have to give the same pixels.
    const int difference = largestDifference(before, back);
    QVERIFY2(difference == 0,
             qPrintable(QStringLiteral("the round trip changed the picture by up to %1 levels").arg(difference)));
}

// The rows only store their sequences. Each one runs later, in the test function, after
// backToDefault(), so no row may count on what another left behind.
void TestPanelIsTheEngine::controlsAreTheEngineAndModesRoundTrip_data()
{
    QTest::addColumn<Sequence>("sequence");
    // The lambda runs long after this function has returned. It keeps just the pointer, which is
    // enough because the ids passed in are string literals.
    const auto preset = [](const char* id) {
        return Sequence([id](CSettingsWidget& panel) { QVERIFY(panel.setPreset(QLatin1String(id))); });
    };
    // A tone curve, split toning, a grain film, a frame outside the picture.
    QTest::newRow("film preset") << preset("Photo70s");
    QTest::newRow("soft-focus blur and a light leak") << preset("Dreamy");
    QTest::newRow("toning applied to the texture") << preset("FoundInAttic");
    QTest::newRow("black-and-white preset") << preset("SilentMovie");
    // Toned black and white on the default film, switched on.
    for (const char* id : {"Sepia", "Cyanotype", "RedTone", "Photo1900"})
        QTest::newRow(
            qPrintable(QStringLiteral("black-and-white preset on the default film: %1").arg(QLatin1String(id))))
            << preset(id);
    QTest::newRow("frame, texture and light leak by hand") << Sequence([](CSettingsWidget& panel) {
        Ui_SettingsWidget& ui = *panel.ui();
        ui.frameName->setValue(QStringLiteral("17"), true);
        ui.frameOutsideImage->clickSecondButton();
        ui.frameRandomize->clickButton();
        ui.textureName->setValue(QStringLiteral("texture11"), true);
        ui.textureRandomize->clickButton();
        ui.toningTexture->button()->click();
        ui.toningHiType->setValue(QStringLiteral("Sepia"), true);
        ui.defectName->setValue(QStringLiteral("lightleak10"), true);
        ui.defectRandomize->clickButton();
        ui.softFocus->clickSecondButton();
        moveSlider(ui.blurVignettingIntensity, 60);
    });
    QTest::newRow("light and colour palettes switched off") << Sequence([](CSettingsWidget& panel) {
        Ui_SettingsWidget& ui = *panel.ui();
        // The sliders are moved first, so the palettes hold values other than the defaults when
        // they are switched off. With neutral values, a switch that did nothing would go
        // unnoticed.
        moveSlider(ui.brightnessSlider, 8);
        moveSlider(ui.saturationSlider, -40);
        moveSlider(ui.contrastSlider, 30);
        ui.lightGroup->pressEnableButton(false);
        ui.colorGroup->pressEnableButton(false);
    });
    QTest::newRow("hidden toning half") << Sequence([](CSettingsWidget& panel) {
        Ui_SettingsWidget& ui = *panel.ui();
        // Both halves get a toning before one is hidden, so the panel still holds a choice for the
        // half that is not to show.
        ui.toningHiType->setValue(QStringLiteral("Sepia"), true);
        ui.toningLowType->setValue(QStringLiteral("SepiaGold"), true);
        ui.disableHiToning->setChecked(true);
    });
    QTest::newRow("curve edited while its palette is off") << Sequence([](CSettingsWidget& panel) {
        // A curve, its palette switched off, then another edit of the curve.
        QVERIFY(panel.toneCurves()->addNewAnchor(ToneCurvesChannel::RGB, QPointF(100, 160)) >= 0);
        // The edit alone is expected to switch the palette on; nothing here presses the switch.
        QVERIFY(panel.ui()->toneCurve->isEnableButtonPressed());
        panel.ui()->toneCurve->pressEnableButton(false);
        QVERIFY(panel.toneCurves()->addNewAnchor(ToneCurvesChannel::RGB, QPointF(180, 200)) >= 0);
        // The second edit has to bring the palette back on, or the user would be changing a curve
        // that does not render.
        QVERIFY(panel.ui()->toneCurve->isEnableButtonPressed());
    });
    QTest::newRow("current-rendering grain follows a new film") << Sequence([](CSettingsWidget& panel) {
        Ui_SettingsWidget& ui = *panel.ui();
        const QString first = filmWithGrain(panel, true);
        // The first film is excluded from the search, so choosing the second is a real change. The
        // grain control is not touched after that: its grain has to follow by itself.
        const QString second = filmWithGrain(panel, true, first);
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        ui.colorRenderingType->setValue(first, true);
        ui.filmGrainType->setValue(kCurrentColorRendering.qString(), true);
        ui.colorRenderingType->setValue(second, true);
    });
    QTest::newRow("current-rendering grain, then a film without grain") << Sequence([](CSettingsWidget& panel) {
        Ui_SettingsWidget& ui = *panel.ui();
        const QString grainy = filmWithGrain(panel, true);
        const QString plain = filmWithGrain(panel, false);
        // Guards the row: without a film of each kind the steps below would test nothing.
        QVERIFY(!grainy.isEmpty() && !plain.isEmpty());
        ui.colorRenderingType->setValue(grainy, true);
        ui.filmGrainType->setValue(kCurrentColorRendering.qString(), true);
        ui.colorRenderingType->setValue(plain, true);
        // Such a film has no grain to follow: "No grain".
        QCOMPARE(ui.filmGrainType->getValue(), QString());
    });
    // The format and size of a grain stay in the engine while no grain is
    // chosen, through mode switches and the palette's switch.
    QTest::newRow("a grain chosen again after no grain") << Sequence([](CSettingsWidget& panel) {
        Ui_SettingsWidget& ui = *panel.ui();
        ui.filmGrainType->setValue(QStringLiteral("KodakKodachrome64"), true);
        ui.filmGrainFormat->setValue(QStringLiteral("Custom"), true);
        moveSlider(ui.filmGrainSizeSlider, 45);
        // An empty value is "no grain". Format and size are not set again after this point, so
        // whatever the last grain shows of them has been kept.
        ui.filmGrainType->setValue(QString(), true);
        panel.switchToColorTabAndApplyControls(false);
        panel.switchToColorTabAndApplyControls(true);
        ui.filmGrainGroup->pressEnableButton(false);
        ui.filmGrainType->setValue(QStringLiteral("IlfordDelta3200"), true);
        // Visibility is asked relative to the group, so only what is hidden below it counts: the
        // size slider itself must be offered again for the new grain.
        QVERIFY(ui.filmGrainSizeSlider->isVisibleTo(ui.filmGrainGroup));
    });
    QTest::newRow("a grain chosen again after a look with a custom format") << Sequence([](CSettingsWidget& panel) {
        Ui_SettingsWidget& ui = *panel.ui();
        QVERIFY(panel.setPreset(QStringLiteral("Granular")));
        // The row depends on this look bringing a custom format; the check makes it fail openly if
        // the look ever stops doing so.
        QCOMPARE(ui.filmGrainFormat->getValue(), QStringLiteral("Custom"));
        ui.filmGrainType->setValue(QString(), true);
        ui.filmGrainType->setValue(QStringLiteral("KodakKodachrome64"), true);
    });
    QTest::newRow("a mask switched while its palette is off") << Sequence([](CSettingsWidget& panel) {
        panel.luminosityWidget()->addButton()->click();
        panel.ui()->luminosityMasksGroup->pressEnableButton(false);
        // Off and on again: the mask ends as it began, active, so what is left to see is that
        // touching a mask switches its palette back on.
        toggleMask(panel, 0);
        toggleMask(panel, 0);
        QVERIFY(panel.luminosityWidget()->isMaskActive(0));
        QVERIFY(panel.ui()->luminosityMasksGroup->isEnableButtonPressed());
    });
    QTest::newRow("reset to default drops the masks") << Sequence([](CSettingsWidget& panel) {
        panel.luminosityWidget()->addButton()->click();
        // Shows that there was a mask to drop, so the zero after the reset means something.
        // Applying a preset, by contrast, keeps the masks.
        QCOMPARE(panel.luminosityWidget()->getMasksCount(), 1);
        moveSlider(panel.ui()->brightnessSlider, 5);
        panel.resetAll();
        QCOMPARE(panel.luminosityWidget()->getMasksCount(), 0);
    });
    QTest::newRow("reset to default from black and white") << Sequence([](CSettingsWidget& panel) {
        QVERIFY(panel.setPreset(QStringLiteral("SilentMovie")));
        // A control of the black-and-white mode is changed as well, so the reset has to undo both
        // the mode and a value in it.
        moveSlider(panel.ui()->redChannelSlider, 40);
        panel.resetAll();
        QVERIFY(panel.isColorTab());
    });
    QTest::newRow("mask palette reset") << Sequence([](CSettingsWidget& panel) {
        panel.luminosityWidget()->addButton()->click();
        QVERIFY(panel.ui()->luminosityMasksGroup->isEnableButtonPressed());
        // Resets this palette alone rather than the whole panel. Its switch is expected to go off
        // together with the masks.
        panel.ui()->luminosityMasksGroup->resetSubControls();
        QCOMPARE(panel.luminosityWidget()->getMasksCount(), 0);
        QVERIFY(!panel.ui()->luminosityMasksGroup->isEnableButtonPressed());
    });
    QTest::newRow("a preset of every kind of control") << Sequence([](CSettingsWidget& panel) {
        everyPanelLook(panel);
        // A failed check inside the helper returns from the helper only; without this test a
        // half-built look would be saved as the preset.
        if (QTest::currentTestFailed())
            return;
        QString id;
        QCOMPARE(CPresetController::instance().doAddPreset(QStringLiteral("Every control"), PresetIdCard(), &id), 1);
        // The controls have to leave the saved look first; otherwise applying the preset would
        // change nothing and any value it lost would stay hidden.
        panel.resetAll();
        QVERIFY(panel.setPreset(id));
    });
    QTest::newRow("a black-and-white film of the strip clicked in colour") << Sequence([this](CSettingsWidget& panel) {
        m_session.window->openPresets(true);
        const QModelIndex tile = m_session.firstBlackAndWhiteTile();
        QVERIFY(tile.isValid());
        // The strip can hold presets of the user as well; this row is about a built-in one.
        QCOMPARE(tile.data(FilmRoles::kKind).toInt(), int(FilmItem::BuiltIn));
        const QImage applied = m_session.afterOf([&] { m_session.clickTile(tile); });
        QVERIFY2(!applied.isNull(), "no picture after the click");
        QVERIFY(!panel.isColorTab());
    });
    QTest::newRow("a black-and-white user preset applied in colour") << Sequence([this](CSettingsWidget& panel) {
        // Saved in black and white without toning: it renders grey.
        panel.switchToColorTabAndApplyControls(false);
        moveSlider(panel.ui()->redChannelSlider, 40);
        QString id;
        QCOMPARE(CPresetController::instance().doAddPreset(QStringLiteral("Grey"), PresetIdCard(), &id), 1);
        panel.resetAll();
        QVERIFY(panel.isColorTab());
        m_session.settle();
        // Proves the starting picture has colour, with channels more than 20 levels apart. With a
        // grey photo the check for a grey result would pass whatever the preset did.
        QVERIFY2(pictureFigures(m_session.window->afterPixmap().toImage()).largestChannelSpread > 20,
                 "the photo is not colourful");
        const QImage applied = m_session.afterOf([&] { QVERIFY(panel.setPreset(id)); });
        QVERIFY(!panel.isColorTab());
        QVERIFY2(!applied.isNull(), "no picture after the preset");
        const int colour = pictureFigures(applied).largestChannelSpread;
        // Two levels are allowed for: a spread of 2 passes, a spread of 3 fails.
        QVERIFY2(colour <= 2, qPrintable(QStringLiteral("the preset renders colours %1 levels apart").arg(colour)));
    });
    QTest::newRow("a preset over masks") << Sequence([](CSettingsWidget& panel) {
        // A luminosity mask with a local value, and a brush mask: they are
        // the photo's, not the look's, and stay as they are.
        LuminosityWidget& masks = *panel.luminosityWidget();
        masks.addButton()->click();
        masks.selectMask(0);
        // Each value is set after selecting its mask: the exposure belongs to the first mask, the
        // stroke to the second.
        panel.ui()->localExposure->slider()->setValue(30);
        masks.addButton()->click();
        masks.selectMask(1);
        BrushStroke stroke;
        stroke.points = {QPointF(0.2, 0.2), QPointF(0.4, 0.3)};
        stroke.size = 20;
        panel.addMaskStroke(stroke);
        // A copy of the whole list, taken before the preset, so that any change to a mask shows,
        // not just a change in their number.
        const QList<LuminosityMaskItem> before = masks.items();
        QVERIFY(panel.setPreset(QStringLiteral("Photo70s")));
        QVERIFY(masks.items() == before);
        QVERIFY(panel.ui()->luminosityMasksGroup->isEnableButtonPressed());
    });
    QTest::newRow("undo and redo over a mode switch") << Sequence([](CSettingsWidget& panel) {
        QVERIFY(panel.setPreset(QStringLiteral("Dreamy")));
        panel.ui()->lightGroup->pressEnableButton(false);
        panel.switchToColorTabAndApplyControls(false);
        CUndoController& undo = CUndoController::instance();
        // Three steps are on the history: preset, light palette off, black and white. The first
        // undo returns to colour, the second switches the light palette on again, and the redo
        // switches it off, which is the state checked at the end.
        undo.undo();
        QVERIFY(panel.isColorTab());
        undo.undo();
        undo.redo();
        QVERIFY(!panel.ui()->lightGroup->isEnableButtonPressed());
    });
}

void TestPanelIsTheEngine::controlsAreTheEngineAndModesRoundTrip()
{
    QFETCH(Sequence, sequence);
    backToDefault();
    sequence(panel());
    // QVERIFY inside a sequence returns only from its lambda, so the failure has to be asked for
    // here before the test goes on.
    if (QTest::currentTestFailed())
        return;
    m_session.settle();
    verifyPanelIsEngine("after the sequence");
    if (!QTest::currentTestFailed())
        verifyRoundTripKeepsThePicture();
}

void TestPanelIsTheEngine::maskSelectionIdFollowsEveryMaskChange_data()
{
    // Each sequence starts with two masks, the first one switched off and
    // selected. `renders`: the window then hears the first mask's engine id;
    // otherwise it hears that no mask renders.
    QTest::addColumn<Sequence>("sequence");
    QTest::addColumn<bool>("renders");
    // Does nothing, so what is heard comes from the selection alone: the mask is off, hence no id.
    QTest::newRow("selected while off") << Sequence([](CSettingsWidget&) {}) << false;
    // Only a value is changed, yet the row expects an id: an edit of a mask that is off switches
    // it on. The opacity, range and brush rows expect the same.
    QTest::newRow("a local slider moved")
        << Sequence([](CSettingsWidget& panel) { panel.ui()->localExposure->slider()->setValue(30); }) << true;
    QTest::newRow("opacity moved") << Sequence([](CSettingsWidget& panel) {
        panel.ui()->opacitySlider->slider()->setValue(60);
    }) << true;
    QTest::newRow("range edited") << Sequence([](CSettingsWidget& panel) {
        panel.trapezoidWidget()->setStateAndEmit(TrapezoidPoints(0.1, 0.2, 0.6, 0.7));
    }) << true;
    QTest::newRow("brush stroke") << Sequence([](CSettingsWidget& panel) {
        BrushStroke stroke;
        stroke.points = {QPointF(0.2, 0.2), QPointF(0.4, 0.3)};
        stroke.size = 20;
        panel.addMaskStroke(stroke);
    }) << true;
    QTest::newRow("masks switched off") << Sequence([](CSettingsWidget& panel) {
        // Switches the first mask on, so the missing id is due to the palette's switch and not to
        // the mask's own.
        toggleMask(panel, 0);
        panel.ui()->luminosityMasksGroup->pressEnableButton(false);
    }) << false;
    QTest::newRow("masks switched on again") << Sequence([](CSettingsWidget& panel) {
        // Moving the slider makes the mask active, so switching the palette off and on again has
        // an id to bring back.
        panel.ui()->localExposure->slider()->setValue(30);
        panel.ui()->luminosityMasksGroup->pressEnableButton(false);
        panel.ui()->luminosityMasksGroup->pressEnableButton(true);
    }) << true;
}

void TestPanelIsTheEngine::maskSelectionIdFollowsEveryMaskChange()
{
    QFETCH(Sequence, sequence);
    QFETCH(bool, renders);
    backToDefault();
    LuminosityWidget& masks = *panel().luminosityWidget();
    masks.addButton()->click();
    // A second mask, left on, makes sure the id heard is that of the selected mask and not simply
    // of one that renders.
    masks.addButton()->click();
    QCOMPARE(masks.getMasksCount(), 2);
    toggleMask(panel(), 0);
    QVERIFY(!masks.isMaskActive(0));
    const int firstId = masks.model()->index(0, 0).data(LuminosityModel::MaskIdRole).toInt();
    // The spy listens before the mask is selected, because in the row with the empty sequence the
    // selection is the only step that can send the signal.
    QSignalSpy heard(&panel(), &CSettingsWidget::maskSelectionChangedId);
    masks.selectMask(0);
    sequence(panel());
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!heard.isEmpty());
    // Only the last signal counts; a sequence may send others on the way. The check above keeps
    // constLast() from running on an empty list.
    const auto last = heard.constLast().constFirst().value<std::optional<int>>();
    QCOMPARE(last, renders ? std::optional<int>(firstId) : std::nullopt);
    m_session.settle();
    verifyPanelIsEngine("after the mask change");
}

void TestPanelIsTheEngine::selectedMaskShowsItsValuesTruncated()
{
    backToDefault();
    LuminosityWidget& masks = *panel().luminosityWidget();
    masks.addButton()->click();
    masks.addButton()->click();
    // The values go into the model before the mask is selected, so the sliders get them from the
    // selection. Opacity is a fraction here and a percentage on the slider: 0.758 shows as 75,
    // where rounding would give 76.
    masks.model()->setData(0, 0.758f, LuminosityModel::MaskOpacityRole);
    masks.model()->setData(0, 12.9, LuminosityModel::MaskExposureRole);
    masks.model()->setData(0, -7.6, LuminosityModel::MaskShadowsRole);
    masks.selectMask(0);
    QCOMPARE(ui().opacitySlider->slider()->value(), 75);
    QCOMPARE(ui().localExposure->slider()->value(), 12);
    // Truncation goes towards zero: -7.6 shows as -7, where rounding down or to the nearest would
    // give -8.
    QCOMPARE(ui().localShadows->slider()->value(), -7);
}

void TestPanelIsTheEngine::rawOpensWithItsCameraWhiteBalance()
{
    // The masks of the photo before belong to it: the raw opens without.
    panel().luminosityWidget()->addButton()->click();
    QVERIFY(m_session.open(CProgramSession::photoPath("canon_eos_6d_linear.dng")));
    QCOMPARE(panel().luminosityWidget()->getMasksCount(), 0);
    const std::vector<Qov::Metadata::WhiteBalanceEntry> presets = m_session.engine->getWhiteBalancePresets();
    QVERIFY(!presets.empty());
    // The camera's own setting has to be the engine's first entry; the temperature and tint
    // expected below are read from it.
    QCOMPARE(presets.front().name, kAsShot.stdString());
    QVERIFY(ui().whiteBalanceRawGroup->isVisibleTo(&panel()));
    QCOMPARE(ui().whiteBalancePresetRaw->treeComboBox()->model()->rowCount(), int(presets.size()));
    QCOMPARE(ui().whiteBalancePresetRaw->getValue(), kAsShot.qString());
    // The engine's names are ids; the combo shows readable texts.
    const QAbstractItemModel* shown = ui().whiteBalancePresetRaw->treeComboBox()->model();
    QCOMPARE(shown->index(0, 0).data().toString(), QStringLiteral("As Shot"));
    // The last row is found by count, as the number of presets depends on the photo.
    QCOMPARE(shown->index(shown->rowCount() - 1, 0).data().toString(), QStringLiteral("Custom"));
    // These values are rounded to the nearest whole number, unlike those of a mask, which are
    // truncated.
    QCOMPARE(ui().whiteBalanceTemperatureRaw->getValue().toInt(), qRound(presets.front().temperature));
    QCOMPARE(ui().whiteBalanceTintRaw->getValue().toInt(), qRound(presets.front().tint));
    verifyPanelIsEngine("a raw opened");
    // An edit elsewhere, then the mode switch and back: the camera's white
    // balance and the palettes' switches stay as they were.
    moveSlider(ui().brightnessSlider, 6);
    verifyRoundTripKeepsThePicture();
    // A camera preset of its own, then back through the mode switch.
    ui().whiteBalancePresetRaw->setValue(QString::fromStdString(presets.at(1).name), true);
    m_session.settle();
    verifyPanelIsEngine("a camera preset chosen");
    verifyRoundTripKeepsThePicture();
}

void TestPanelIsTheEngine::pickOnRawMakesManualTemp()
{
    QVERIFY(m_session.open(CProgramSession::photoPath("canon_eos_6d_linear.dng")));
    const QSize size = m_session.engine->getOriginalImageSize();
    // The point is in pixels of the original picture, not a fraction of it: on a picture of 1000
    // by 500 it would be (300, 200).
    const QPointF point(size.width() * 0.3, size.height() * 0.4);
    const Qov::ValueArray picked = m_session.engine->getColorAtPoint(point);
    // Checked before the components are read by position below.
    QCOMPARE(int(picked.Count()), int(Qov::Color::kComponentCount));
    auto* space = new Qov::ColorSpace();
    const Qov::Color color(space, float(picked[0].AsDouble()), float(picked[1].AsDouble()),
                           float(picked[2].AsDouble()));
    // The colour space is reference counted. This gives up the reference that came with `new`,
    // while the colour made from it is still used afterwards.
    space->Release();
    // The expected balance is worked out from the engine directly, before the panel is told of the
    // pick, so the panel is held against a result it had no part in.
    const auto balance = m_session.engine->getWhiteBalanceFromColor(color);
    QVERIFY(balance);
    panel().onWhiteBalanceColorPicked(point);
    QCOMPARE(ui().whiteBalancePresetRaw->getValue(), kManualTemp.qString());
    QCOMPARE(ui().whiteBalanceTemperatureRaw->getValue().toInt(), qRound(balance->temperature));
    QCOMPARE(ui().whiteBalanceTintRaw->getValue().toInt(), qRound(balance->tint));
    m_session.settle();
    // Reads the engine's key as well as the combo above: the preset must have changed on both
    // sides.
    QCOMPARE(
        QString::fromStdString(
            m_session.engine->getCurrentParameters().GetValueForKey(kWhiteBalanceRawPreset.stdString()).AsString()),
        kManualTemp.qString());
    verifyPanelIsEngine("after the pick");
    verifyRoundTripKeepsThePicture();
}

void TestPanelIsTheEngine::blackAndWhiteShowsNoColourProtection()
{
    // "Color protection" is a colour control; in black and white the
    // automatic corrections' palette shows only while another button does.
    backToDefault();
    QWidget& shown = panel();
    // Both are shown in colour first, so that their absence after the switch is a change and not
    // how the panel began.
    QVERIFY(ui().preserveSaturatedColorsButton->isVisibleTo(&shown));
    QVERIFY(ui().autoSettingsGroup->isVisibleTo(&shown));
    panel().switchToColorTabAndApplyControls(false);
    QVERIFY(!ui().preserveSaturatedColorsButton->isVisibleTo(&shown));
    // Whether the other two buttons show can depend on the open photo, and that is whichever an
    // earlier test left. The expectation is therefore worked out from the buttons themselves.
    const bool othersShown =
        ui().chxNoiseRemoval->isVisibleTo(&shown) || ui().chxAutoOpticalCorrections->isVisibleTo(&shown);
    QCOMPARE(ui().autoSettingsGroup->isVisibleTo(&shown), othersShown);
    m_session.settle();
    verifyPanelIsEngine("in black and white");
    panel().switchToColorTabAndApplyControls(true);
    // The way back is checked too: hiding the control in black and white must not outlast that
    // mode.
    QVERIFY(ui().preserveSaturatedColorsButton->isVisibleTo(&shown));
    QVERIFY(ui().autoSettingsGroup->isVisibleTo(&shown));
}

void TestPanelIsTheEngine::noFilmTakesItsIntensityAway()
{
    // A film's intensity shows with a film; "no film" hides it and takes its
    // value out of the engine; the film again renders the intensity shown.
    backToDefault();
    CSlider* intensity = ui().colorIntensitySlider;
    ui().colorRenderingType->setValue(QStringLiteral("FujiVelvia50"), true);
    // A value set on purpose, so that its return at the end cannot be mistaken for a default.
    moveSlider(intensity, 150);
    QVERIFY(intensity->isVisibleTo(&panel()));
    QCOMPARE(m_session.engineValue(kColorRenderingIntensity.stdString().c_str()).AsInt(), 150);
    ui().colorRenderingType->setValue(QString(), true);
    QVERIFY(!intensity->isVisibleTo(&panel()));
    // The key must be gone from the engine, not merely be zero.
    QVERIFY(!m_session.engineValue(kColorRenderingIntensity.stdString().c_str()).IsValid());
    m_session.settle();
    verifyPanelIsEngine("without a film");
    ui().colorRenderingType->setValue(QStringLiteral("FujiVelvia50"), true);
    QVERIFY(intensity->isVisibleTo(&panel()));
    // Nobody moved the slider again, so the 150 can only come from what was kept while it was
    // hidden.
    QCOMPARE(m_session.engineValue(kColorRenderingIntensity.stdString().c_str()).AsInt(), 150);
    m_session.settle();
    verifyPanelIsEngine("with the film again");
}

QOV_TEST_MAIN(TestPanelIsTheEngine)
#include "tst_panelIsTheEngine.moc"
