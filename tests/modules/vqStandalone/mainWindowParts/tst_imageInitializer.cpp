/*
 * Checks which settings a newly opened picture starts with, as chosen by
 * CMainWindowImageInitializer, and how they reach the settings panel and the film strip. Some
 * tests only construct an initializer and read its choice; others call applyOnClose(),
 * applyOnOpen() or both in that order, then look at the colour tab, undo history, tone curve or
 * buttons. One program session with one panel serves the whole class, and the undo controller is a
 * single shared instance, so tests that use the panel call resetPanel() first. The film strip
 * tests need no panel and pass null for it.
 */
#include <programWindow.h>

#include <mainWindow/MainWindowImageInitializer.h>

#include <FilmStrip/FilmView.h>
#include <FilmStrip/FilmWidget.h>
#include <keys/correctionEngineKeys.h>
#include <keys/settingsKeys.h>
#include <settingWidget/SettingsWidget.h>
#include <toneCurves/ToneCurvesCorrection.h>
#include <undo/UndoController.h>
#include <utilsDll/settings/settings.h>

#include <QtTest>

namespace {

using CI = CMainWindowImageInitializer;

constexpr char kColorPreset[] = "Expresso";      // a colour preset of the catalogue
constexpr char kBlackAndWhite[] = "SilentMovie"; // a black-and-white one

StringsMap carriedColorParams()
{
    return {{QStringLiteral("PresetType"), QStringLiteral("ColorPreset")},
            {QStringLiteral("ExposureBias"), QStringLiteral("0.5")}};
}

// Says black and white twice, by type and by switch. The case with the switch alone has its own
// row in colourOfTheStart_data().
StringsMap carriedBlackAndWhiteParams()
{
    return {{QStringLiteral("PresetType"), QStringLiteral("BWPreset")},
            {QStringLiteral("BlackAndWhiteActive"), QStringLiteral("true")}};
}

// Carried parameters with every white balance key, the temperature far
// from what any picture starts with.
StringsMap carriedWithWhiteBalance()
{
    // The keys added here have to cover CI::whiteBalanceKeys(): the test looks up each of those in
    // this map, so a key added to that list must be added here too.
    StringsMap params = carriedColorParams();
    params.insert(QStringLiteral("WhiteBalanceRawPreset"), QStringLiteral("Custom"));
    params.insert(QStringLiteral("WhiteBalanceRawTemperature"), QStringLiteral("2100"));
    params.insert(QStringLiteral("WhiteBalanceRawTint"), QStringLiteral("40"));
    params.insert(QStringLiteral("WhiteBalanceRGBColor"), QStringLiteral("{0.2, 0.3, 0.9}"));
    return params;
}

// A button that cannot be found makes this false, so a renamed widget fails the test instead of
// passing unnoticed.
bool vignettingButtonsEnabled(CSettingsWidget& panel)
{
    const auto* plain = panel.findChild<QWidget*>(QStringLiteral("vignettingSettingsPanel_2"));
    const auto* blur = panel.findChild<QWidget*>(QStringLiteral("vignettingBlurSettingsPanel_2"));
    return plain && blur && plain->isEnabled() && blur->isEnabled();
}

// Not the negation of the function above: both return false when a button is missing or when only
// one of the two is enabled.
bool vignettingButtonsDisabled(CSettingsWidget& panel)
{
    const auto* plain = panel.findChild<QWidget*>(QStringLiteral("vignettingSettingsPanel_2"));
    const auto* blur = panel.findChild<QWidget*>(QStringLiteral("vignettingBlurSettingsPanel_2"));
    return plain && blur && !plain->isEnabled() && !blur->isEnabled();
}

} // namespace

class CImageInitializerTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void startChoice_data();
    void startChoice();
    void carriedWhiteBalanceKeysAreDropped();
    void colourOfTheStart_data();
    void colourOfTheStart();
    void panelSwitchesToTheStartsColourMode_data();
    void panelSwitchesToTheStartsColourMode();
    void undoHistoryStartsFromTheBaseline_data();
    void undoHistoryStartsFromTheBaseline();
    void undoingCarriedSettingsResetsThePanel();
    void vignettingButtonsWaitForTheNewImage();
    void defaultStartShowsTheMasterCurve();
    void filmStripSelectsTheStartKeepingTheInfoSetting_data();
    void filmStripSelectsTheStartKeepingTheInfoSetting();
    void filmStripScrollsToTheCamerasFilm_data();
    void filmStripScrollsToTheCamerasFilm();

private:
    // Valid only between startPanel() and stop(); outside that span there may be no panel to refer
    // to.
    CSettingsWidget& panel() { return *m_session.panel; }

    QovTest::CProgramSession m_session;
};

void CImageInitializerTest::initTestCase()
{
    m_session.startPanel("canon_eos_6d_adobergb_small.jpg");
}

void CImageInitializerTest::cleanupTestCase()
{
    m_session.stop();
}

// The mode is a set of bits. Bit 1 keeps the preset information and bit 2 marks the camera
// rendering as applied, so 3 sets both, while 4 sets neither and changes nothing.
void CImageInitializerTest::startChoice_data()
{
    QTest::addColumn<QString>("presetId");
    QTest::addColumn<StringsMap>("params");
    QTest::addColumn<unsigned>("mode");
    QTest::addColumn<QString>("chosenId");
    QTest::addColumn<bool>("keepPresetInfo");
    QTest::addColumn<bool>("cameraApplied");
    QTest::newRow("nothing: default") << "" << StringsMap() << 0u << "default" << false << false;
    QTest::newRow("a preset") << kColorPreset << StringsMap() << 1u << kColorPreset << true << false;
    // An id and parameters are given together: the parameters are used and the id is dropped, so
    // the chosen id is empty.
    QTest::newRow("parameters win over the id") << kColorPreset << carriedColorParams() << 2u << "" << false << true;
    QTest::newRow("both flags") << "" << carriedColorParams() << 3u << "" << true << true;
    QTest::newRow("other bits ignored") << kColorPreset << StringsMap() << 4u << kColorPreset << false << false;
}

void CImageInitializerTest::startChoice()
{
    QFETCH(QString, presetId);
    QFETCH(StringsMap, params);
    QFETCH(unsigned, mode);
    QFETCH(QString, chosenId);
    QFETCH(bool, keepPresetInfo);
    QFETCH(bool, cameraApplied);
    const CI initializer(presetId, QString(), mode, params);
    QCOMPARE(initializer.presetId(), chosenId);
    // A start is either an id or a set of parameters, never both or neither. Even the empty input
    // ends up with an id, "default".
    QCOMPARE(initializer.presetParams().isEmpty(), !chosenId.isEmpty());
    QCOMPARE(initializer.keepPresetInfo(), keepPresetInfo);
    QCOMPARE(initializer.cameraRenderingApplied(), cameraApplied);
}

void CImageInitializerTest::carriedWhiteBalanceKeysAreDropped()
{
    const StringsMap caller = carriedWithWhiteBalance();
    const CI initializer(QString(), QString(), 0, caller);
    for (const QString& key : CI::whiteBalanceKeys()) {
        QVERIFY2(!initializer.presetParams().contains(key), qPrintable(key));
        // The keys are removed from the initializer's own parameters, and the map passed in must
        // stay as it was.
        QVERIFY2(caller.contains(key), qPrintable(key)); // the engine's start needs them
    }
    // Guards the loop above, which would pass without checking anything if the list were empty.
    QCOMPARE(CI::whiteBalanceKeys().size(), 4);
    QCOMPARE(initializer.presetParams().value(QStringLiteral("ExposureBias")), QStringLiteral("0.5"));
}

void CImageInitializerTest::colourOfTheStart_data()
{
    QTest::addColumn<QString>("presetId");
    QTest::addColumn<StringsMap>("params");
    QTest::addColumn<bool>("color");
    QTest::newRow("default") << "" << StringsMap() << true;
    QTest::newRow("colour preset") << kColorPreset << StringsMap() << true;
    QTest::newRow("black-and-white preset") << kBlackAndWhite << StringsMap() << false;
    QTest::newRow("colour parameters") << "" << carriedColorParams() << true;
    QTest::newRow("black-and-white parameters") << "" << carriedBlackAndWhiteParams() << false;
    // There is no preset type to go by, so the switch decides alone, and its value has to be
    // recognised in upper case too.
    QTest::newRow("switch without a preset type")
        << "" << StringsMap{{QStringLiteral("BlackAndWhiteActive"), QStringLiteral("TRUE")}} << false;
}

void CImageInitializerTest::colourOfTheStart()
{
    QFETCH(QString, presetId);
    QFETCH(StringsMap, params);
    QFETCH(bool, color);
    QCOMPARE(CI(presetId, QString(), 0, params).isColor(), color);
}

// Each row puts the panel in the mode opposite to the one its start needs. That is why the test
// can expect the reverse of panelColor throughout.
void CImageInitializerTest::panelSwitchesToTheStartsColourMode_data()
{
    QTest::addColumn<bool>("panelColor");
    QTest::addColumn<QString>("presetId");
    QTest::addColumn<StringsMap>("params");
    QTest::addColumn<bool>("onOpen");
    QTest::newRow("colour panel, black-and-white parameters, closing")
        << true << "" << carriedBlackAndWhiteParams() << false;
    QTest::newRow("colour panel, black-and-white parameters, opening")
        << true << "" << carriedBlackAndWhiteParams() << true;
    QTest::newRow("colour panel, black-and-white preset") << true << kBlackAndWhite << StringsMap() << true;
    QTest::newRow("black-and-white panel, default") << false << "" << StringsMap() << false;
    QTest::newRow("black-and-white panel, colour preset") << false << kColorPreset << StringsMap() << true;
}

void CImageInitializerTest::panelSwitchesToTheStartsColourMode()
{
    QFETCH(bool, panelColor);
    QFETCH(QString, presetId);
    QFETCH(StringsMap, params);
    QFETCH(bool, onOpen);
    m_session.resetPanel();
    panel().switchToColorTabAndApplyControls(panelColor);
    // Makes sure that the panel really begins in the wrong mode; otherwise the final check could
    // pass without any switch.
    QCOMPARE(panel().isColorTab(), panelColor);
    const CI initializer(presetId, QString(), 0, params);
    // Created after the switch above, so only signals caused by the initializer are counted.
    QSignalSpy changed(&panel(), &CSettingsWidget::valueChanged);
    if (onOpen)
        initializer.applyOnOpen(&panel(), nullptr);
    else
        initializer.applyOnClose(&panel(), nullptr);
    QCOMPARE(panel().isColorTab(), !panelColor);
    QCOMPARE(changed.count(), 0); // the panel's signals were held back
}

void CImageInitializerTest::undoHistoryStartsFromTheBaseline_data()
{
    QTest::addColumn<QString>("presetId");
    QTest::addColumn<StringsMap>("params");
    QTest::addColumn<unsigned>("mode");
    QTest::addColumn<bool>("undoable");
    QTest::newRow("default: baseline only") << "" << StringsMap() << 0u << false;
    QTest::newRow("previous preset") << kColorPreset << StringsMap() << 0u << true;
    QTest::newRow("carried parameters") << "" << carriedColorParams() << 0u << true;
    // The same preset as in the second row, but marked as the camera's own rendering. It then
    // belongs to the baseline, and there is nothing to undo.
    QTest::newRow("camera's film") << kColorPreset << StringsMap() << unsigned(CI::CameraRenderingApplied) << false;
}

void CImageInitializerTest::undoHistoryStartsFromTheBaseline()
{
    QFETCH(QString, presetId);
    QFETCH(StringsMap, params);
    QFETCH(unsigned, mode);
    QFETCH(bool, undoable);
    m_session.resetPanel();
    CUndoController& undo = CUndoController::instance();
    QovTest::dragSlider(panel().ui()->brightnessSlider->innerSlider(), 60); // an old image's step to forget
    QVERIFY(undo.canUndo());

    const CI initializer(presetId, QString(), mode, params);
    // Both halves run, in the order of a real change of picture, since the history checked below
    // is the result of the pair.
    initializer.applyOnClose(&panel(), nullptr);
    initializer.applyOnOpen(&panel(), nullptr);
    QCOMPARE(undo.canUndo(), undoable);
    QVERIFY(!undo.canRedo());
    // The text also tells the new step from the old slider step: a leftover brightness change
    // would carry another name.
    QCOMPARE(undo.lastActionText(), undoable ? QStringLiteral("Apply previous settings to image") : QString());
}

void CImageInitializerTest::undoingCarriedSettingsResetsThePanel()
{
    m_session.resetPanel();
    const CI initializer(QString(), QString(), 0, carriedBlackAndWhiteParams());
    initializer.applyOnClose(&panel(), nullptr);
    initializer.applyOnOpen(&panel(), nullptr);
    QVERIFY(!panel().isColorTab());
    // The carried settings are one step on top of the baseline. Undoing it brings back the colour
    // tab, and the check below shows that no further step lies underneath.
    CUndoController::instance().undo();
    QVERIFY(panel().isColorTab());
    QVERIFY(!CUndoController::instance().canUndo());
}

void CImageInitializerTest::vignettingButtonsWaitForTheNewImage()
{
    m_session.resetPanel();
    // Checked first, so that the disabled state seen later is known to come from applyOnClose().
    QVERIFY(vignettingButtonsEnabled(panel()));
    const CI initializer(QString::fromLatin1(kColorPreset), QString(), 0, StringsMap());
    initializer.applyOnClose(&panel(), nullptr);
    // The time between the two calls is when no new image is there yet; the buttons come back only
    // with applyOnOpen().
    QVERIFY(vignettingButtonsDisabled(panel()));
    initializer.applyOnOpen(&panel(), nullptr);
    QVERIFY(vignettingButtonsEnabled(panel()));
}

void CImageInitializerTest::defaultStartShowsTheMasterCurve()
{
    // The last photo left the red curve open: a default start shows the
    // master curve, and the switch back is no undo step.
    m_session.resetPanel();
    CToneCurvesCorrection* curves = panel().toneCurves();
    QVERIFY(curves);
    curves->activateChannel(Red);
    QCOMPARE(curves->activeChannel(), int(Red));
    // Taken after the channel was changed, so a step made by that change is already included. The
    // index is compared because canUndo() could not tell one step from two.
    const int steps = CUndoController::instance().index();
    // An initializer built without arguments stands for the default start.
    CI().applyOnClose(&panel(), nullptr);
    QCOMPARE(curves->activeChannel(), int(RGB));
    QCOMPARE(CUndoController::instance().index(), steps);
}

void CImageInitializerTest::filmStripSelectsTheStartKeepingTheInfoSetting_data()
{
    QTest::addColumn<QString>("presetId");
    QTest::addColumn<unsigned>("mode");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("infoWhileSelecting");
    // The information may show during the selection only if this flag is given and the user's
    // stored setting is on; each of the first three rows has a different mix of the two.
    const unsigned keep = CI::KeepPresetInfo;
    QTest::newRow("information held back") << "KodakTriX400" << 0u << true << "KodakTriX400" << false;
    QTest::newRow("information allowed") << "KodakTriX400" << keep << true << "KodakTriX400" << true;
    QTest::newRow("user turned it off") << "FomaPan100" << keep << false << "FomaPan100" << false;
    QTest::newRow("default clears the selection") << "" << keep << true << "" << true;
}

void CImageInitializerTest::filmStripSelectsTheStartKeepingTheInfoSetting()
{
    QFETCH(QString, presetId);
    QFETCH(unsigned, mode);
    QFETCH(bool, stored);
    QFETCH(QString, selected);
    QFETCH(bool, infoWhileSelecting);
    const QString key = QString::fromLatin1(ApplicationSettingsKeys::kShowPresetInfo);
    QOV_ztnv7::CSettings().setValue(key, stored);
    FilmWidget strip;
    strip.resize(381, 700);
    // Selected before the connection below, so it leaves no entry in infoSeen. It also gives the
    // last row something to clear.
    QVERIFY(strip.selectPreset(QStringLiteral("AgfaVista200"))); // the previous image's film
    QList<bool> infoSeen;
    // The setting is read at the moment of the signal. Once applyOnClose() has returned it is back
    // at the stored value, and a temporary change could no longer be seen.
    connect(strip.filmView(), qOverload<const QString&>(&FilmView::selectionChanged), this,
            [&infoSeen, &key] { infoSeen << QOV_ztnv7::CSettings().value(key).toBool(); });

    const CI initializer(presetId, QString(), mode, StringsMap());
    initializer.applyOnClose(nullptr, &strip);
    QCOMPARE(strip.getSelectedPresetId(), selected);
    QCOMPARE(QOV_ztnv7::CSettings().value(key).toBool(), stored);
    // For the default start only the cleared selection and the stored setting are checked, not
    // what was seen on the way.
    if (!selected.isEmpty()) {
        QVERIFY(!infoSeen.isEmpty());
        // The selection may be signalled more than once; the last signal is the one that counts.
        QCOMPARE(infoSeen.last(), infoWhileSelecting);
    }
}

void CImageInitializerTest::filmStripScrollsToTheCamerasFilm_data()
{
    QTest::addColumn<QString>("presetId");
    QTest::addColumn<QString>("cameraFilm");
    QTest::addColumn<StringsMap>("params");
    QTest::addColumn<bool>("scroll");
    StringsMap withFilm = carriedColorParams();
    // The film carried over from the previous picture sits inside the parameters. With no preset
    // id this entry is what gets compared with the camera's film: Velvia against Velvia scrolls,
    // against Provia it does not.
    withFilm.insert(QStringLiteral("ColorRenderingType"), QStringLiteral("Velvia"));
    QTest::newRow("no camera film") << kColorPreset << "" << StringsMap() << false;
    QTest::newRow("the camera's film is the preset") << "Velvia"
                                                     << "Velvia" << StringsMap() << true;
    QTest::newRow("another preset") << kColorPreset << "Velvia" << StringsMap() << false;
    QTest::newRow("carried film is the camera's") << ""
                                                  << "Velvia" << withFilm << true;
    QTest::newRow("carried film is another") << ""
                                             << "Provia" << withFilm << false;
}

void CImageInitializerTest::filmStripScrollsToTheCamerasFilm()
{
    QFETCH(QString, presetId);
    QFETCH(QString, cameraFilm);
    QFETCH(StringsMap, params);
    QFETCH(bool, scroll);
    QCOMPARE(CI(presetId, cameraFilm, 0, params).scrollToTopInFilmStrip(), scroll);
}

QOV_TEST_MAIN(CImageInitializerTest)
#include "tst_imageInitializer.moc"
