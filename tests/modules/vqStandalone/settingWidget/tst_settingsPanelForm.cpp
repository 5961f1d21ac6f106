// The settings panel's form as built, without a document engine: widget
// identities, initial folds and visibility, the per-mode control lists, the
// dark look (palette switches clear of their titles, the white balance
// pickers' picture), and that every text of the form has its English
// translation.

#include "formGuids.h"

#include <qovTestSupport.h>

#include <settingWidget/SettingsWidget.h>
#include <ui_SettingsWidget.h>

#include <storageLocation/storageLocation.h>
#include <uiControls/GroupBox.h>
#include <utilsWidgets/appSetup/sharedUtils.h>

#include <pushButtons/ceSettingsPushButton.h>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QStyleOptionGroupBox>
#include <QToolButton>
#include <QTranslator>

namespace {

// The panel in a window with the program's style sheets, as the main window
// shows it.
struct SStyledPanel
{
    // The widgets are already built when this body runs, so it only lays the panel out edge to
    // edge, styles the window and shows it. Showing is not waited for: a test has to call
    // qWaitForWindowExposed() before it trusts geometry or grabs a picture.
    SStyledPanel()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(panel);
        // The sheet is set on the window, from where Qt hands it down to the panel and its
        // children. It comes before show(), so the first layout already uses the styled sizes.
        QOV_ztnv7::setCustomStyleSheet(&window, QOV_ztnv7::LoadBaseStyleSheets);
        window.resize(403, 1400);
        window.show();
    }
    // Must stay declared above the panel: members are built in this order, and the panel's
    // initializer takes this window as its parent.
    QWidget window;
    // Owned by the window through Qt's parent link, so the raw pointer needs no delete.
    CSettingsWidget* panel = new CSettingsWidget(&window, nullptr);
};

} // namespace

// Tests that only read the form share one panel, which is neither shown nor styled. Those that
// need drawn pixels or real geometry, or that change a widget, build their own styled panel, so
// the shared one keeps its initial state whatever the order of the tests.
class TestSettingsPanelForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void identitiesAreTheStoredOnes();
    void initialFoldsAndVisibility_data();
    void initialFoldsAndVisibility();
    void innerPartsAreNamedAfterTheirControl_data();
    void innerPartsAreNamedAfterTheirControl();
    void modeListsHoldTheirPalettesControls_data();
    void modeListsHoldTheirPalettesControls();
    void darkLookOfPalettesAndStrips();
    void paletteSwitchesLeaveTheirTitlesFree_data();
    void paletteSwitchesLeaveTheirTitlesFree();
    void pictureButtonsShowTheirPicture_data();
    void pictureButtonsShowTheirPicture();
    void everyFormTextIsTranslated();
    void panelLabelsAreTranslated();

private:
    // Built once in initTestCase() and only read after that. A test that folds, shows or checks
    // something here would change what the later tests find.
    std::unique_ptr<CSettingsWidget> m_panel;
    // Loaded but not installed on the application: the panel keeps its source texts, and the tests
    // use those as keys to look up the English ones.
    QTranslator m_english;
};

// Qt Test runs this first and skips the other tests if a check in it fails. The data directory is
// set before the panel is built, so the panel's construction already sees it.
void TestSettingsPanelForm::initTestCase()
{
    QVERIFY(m_english.load(QStringLiteral(":/translations/settingsPanel_en.qm")));
    QOV_ztnv7::CStorageLocation::setDataDirectory(QDir::homePath() + QStringLiteral("/data"));
    m_panel = std::make_unique<CSettingsWidget>(nullptr, nullptr);
}

// Collects the GUID properties of the panel and its descendants by object name, then takes the
// expected ones out again. What is missing, changed, doubled or left over fails.
void TestSettingsPanelForm::identitiesAreTheStoredOnes()
{
    // Every widget that carries an identity carries the stored one, and
    // nothing else carries one: a changed or extra GUID would orphan state.
    QHash<QString, QString> found;
    QList<QWidget*> widgets = m_panel->findChildren<QWidget*>();
    // findChildren() returns descendants only, so the panel itself has to be added to have its own
    // identity checked.
    widgets.prepend(m_panel.get());
    QSet<QString> values;
    for (QWidget* widget : widgets) {
        // A widget that was never given this property returns an invalid QVariant, which tells
        // having no identity apart from having a wrong one.
        const QVariant guid = widget->property("GUID");
        if (!guid.isValid())
            continue;
        QVERIFY2(!values.contains(guid.toString()), qPrintable(guid.toString()));
        values.insert(guid.toString());
        found.insert(widget->objectName(), guid.toString());
    }
    // take() removes each entry it returns, so after this loop and the check below it the hash
    // holds nothing but widgets that were not expected to have an identity.
    for (const auto& [name, guid] : PanelTest::kFormGuids)
        QCOMPARE(found.take(QString::fromLatin1(name)), QString::fromLatin1(guid));
    // The back-to-presets button is the one widget the panel adds; its
    // identity is the literal, never a translation.
    QCOMPARE(found.take(QStringLiteral("backToPresetsButton")),
             QStringLiteral("{20880135-FAAE-43E9-B90C-18712F631877}"));
    // On failure the message lists the object names of the widgets left over.
    QVERIFY2(found.isEmpty(), qPrintable(QStringList(found.keys()).join(QLatin1Char(' '))));
}

void TestSettingsPanelForm::initialFoldsAndVisibility_data()
{
    QTest::addColumn<QString>("palette");
    QTest::addColumn<bool>("unfolded");
    QTest::addColumn<bool>("hidden");
    // Each row is name, unfolded, hidden. The two flags are independent: colorModesGroup_2 is
    // unfolded but hidden, while toningGroup is folded but visible.
    const QList<std::tuple<const char*, bool, bool>> rows = {{"categoryFilm", true, false},
                                                             {"categoryDevelopment", true, false},
                                                             {"categoryGraphicalEffects", true, false},
                                                             {"categoryLensEffect", true, false},
                                                             {"colorModesGroup", true, false},
                                                             {"colorModesGroup_2", true, true},
                                                             {"filmGrainGroup", true, false},
                                                             {"toningGroup", false, false},
                                                             {"lightGroup", true, false},
                                                             {"colorGroup", true, false},
                                                             {"luminosityMasksGroup", true, false},
                                                             {"localWhitebalanceGroup", true, false},
                                                             {"localContrastGroup", true, false},
                                                             {"localLightGroup", true, false},
                                                             {"contrastGroup", false, false},
                                                             {"whiteBalanceRawGroup", false, true},
                                                             {"whiteBalanceRGBGroup", false, true},
                                                             {"colorFilterGroup", false, true},
                                                             {"Hue_Group", false, false},
                                                             {"Saturation_Group", false, false},
                                                             {"Lightness_Group", false, false},
                                                             {"toneCurve", false, false},
                                                             {"autoSettingsGroup", false, false},
                                                             {"frameGroup", false, false},
                                                             {"texturesGroup", false, false},
                                                             {"texturesDefectGroup", false, false},
                                                             {"filterGroup", false, false},
                                                             {"vignetingGroup", false, false},
                                                             {"blurVignetingGroup", false, false}};
    // Hidden: the black-and-white-only palettes in the initial colour mode,
    // and both white-balance palettes until a picture says which one.
    for (const auto& [name, unfolded, hidden] : rows)
        QTest::newRow(name) << QString::fromLatin1(name) << unfolded << hidden;
}

void TestSettingsPanelForm::initialFoldsAndVisibility()
{
    QFETCH(QString, palette);
    QFETCH(bool, unfolded);
    QFETCH(bool, hidden);
    auto* box = m_panel->findChild<GroupBox*>(palette);
    QVERIFY(box);
    // The group box's check state stands for the fold, so a palette that is not checkable could
    // not be folded at all.
    QCOMPARE(box->isCheckable(), true);
    QCOMPARE(box->isChecked(), unfolded);
    // The shared panel is not on screen, so isVisible() would be false for each palette.
    // isVisibleTo() asks instead whether the palette would show if the panel did.
    QCOMPARE(box->isVisibleTo(m_panel.get()), !hidden);
    QVERIFY(m_panel->isColorTab());
}

void TestSettingsPanelForm::innerPartsAreNamedAfterTheirControl_data()
{
    // The style sheets pick the inner parts by these names.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("part");
    QTest::newRow("slider label") << "brightnessSlider"
                                  << "brightnessSlider_sliderLabel";
    QTest::newRow("press-check button") << "toningTexture"
                                        << "toningTexture_button";
    QTest::newRow("labeled slider's label") << "opacitySlider"
                                            << "opacitySlider_label";
    QTest::newRow("labeled slider's reset") << "localBlacks"
                                            << "localBlacks_reset";
}

void TestSettingsPanelForm::innerPartsAreNamedAfterTheirControl()
{
    QFETCH(QString, control);
    QFETCH(QString, part);
    QWidget* owner = m_panel->findChild<QWidget*>(control);
    QVERIFY(owner);
    // The search starts at the control, not at the panel, so a part of the right name that belongs
    // to another control does not pass.
    QVERIFY(owner->findChild<QWidget*>(part));
}

// The rows cover the four possible outcomes: in the colour list only, in the black-and-white list
// only, in both and in neither. The last one shows that a slider of the form does not get into a
// list just by being there.
void TestSettingsPanelForm::modeListsHoldTheirPalettesControls_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("inColorList");
    QTest::addColumn<bool>("inBlackAndWhiteList");
    QTest::newRow("colour palette slider") << "saturationSlider" << true << false;
    QTest::newRow("channel mixer slider") << "purpleChannelSlider" << false << true;
    QTest::newRow("HSL slider") << "HSL_hueSliderMaster" << true << false;
    QTest::newRow("common palette slider") << "brightnessSlider" << true << true;
    QTest::newRow("colour film intensity") << "colorIntensitySlider" << true << false;
    QTest::newRow("B&W film intensity") << "colorIntensitySlider_2" << false << true;
    QTest::newRow("mask slider is no engine slider") << "opacitySlider" << false << false;
}

void TestSettingsPanelForm::modeListsHoldTheirPalettesControls()
{
    QFETCH(QString, control);
    QFETCH(bool, inColorList);
    QFETCH(bool, inBlackAndWhiteList);
    QWidget* widget = m_panel->findChild<QWidget*>(control);
    QVERIFY(widget);
    // Compares addresses rather than names, so it is this very widget that has to be in the list.
    const auto inList = [widget](const SliderList& list) {
        return std::any_of(list.begin(), list.end(), [widget](CSlider* s) { return s == widget; });
    };
    QCOMPARE(inList(m_panel->sliders(true)), inColorList);
    QCOMPARE(inList(m_panel->sliders(false)), inBlackAndWhiteList);
}

void TestSettingsPanelForm::darkLookOfPalettesAndStrips()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Lives on the stack although it has a parent. That works because it is declared after the
    // window: it is destroyed first and leaves the window's children, so the window does not
    // delete it a second time.
    CSettingsWidget panel(&window, nullptr);
    layout->addWidget(&panel);
    QOV_ztnv7::setCustomStyleSheet(&window, QOV_ztnv7::LoadBaseStyleSheets);
    window.resize(403, 1400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();

    Ui_SettingsWidget& ui = *panel.ui();
    // The panel lays its palettes out after show, from queued events: on a
    // busy machine the first look may come before they have their height.
    QTRY_VERIFY(ui.lightGroup->height() > 60);
    // grab() renders the widget into a pixmap, so the colours below are those the style sheet
    // really produces and do not depend on what covers the window.
    const QImage light = ui.lightGroup->grab().toImage();
    QVERIFY(light.height() > 60);
    // The palette's body, beside its sliders, and its bottom line.
    QCOMPARE(light.pixelColor(30, light.height() / 2).name(), QStringLiteral("#232323"));
    // Rows count from 0, so the bottom line is at height - 1: row 99 in a picture 100 rows high.
    QCOMPARE(light.pixelColor(light.width() / 2, light.height() - 1).name(), QStringLiteral("#2e2e2e"));

    const QImage strip = ui.backToPresetsContainer->grab().toImage();
    QVERIFY(strip.height() >= 50);
    QCOMPARE(strip.pixelColor(strip.width() - 2, strip.height() / 2).name(), QStringLiteral("#1b1b1b"));
    QCOMPARE(ui.colorBWwidget->height(), 70);
}

void TestSettingsPanelForm::paletteSwitchesLeaveTheirTitlesFree_data()
{
    QTest::addColumn<QString>("palette");
    // Takes in palettes that start folded, such as contrastGroup, and ones that start hidden, such
    // as whiteBalanceRawGroup. The test shows and unfolds each before it measures.
    for (const char* name : {"contrastGroup", "whiteBalanceRawGroup", "whiteBalanceRGBGroup", "lightGroup",
                             "colorModesGroup", "Hue_Group"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestSettingsPanelForm::paletteSwitchesLeaveTheirTitlesFree()
{
    QFETCH(QString, palette);
    SStyledPanel styled;
    QVERIFY(QTest::qWaitForWindowExposed(&styled.window));
    auto* box = styled.panel->findChild<GroupBox*>(palette);
    QVERIFY(box);
    box->show();
    // Unfolds the palette. The events are then processed so that the layout has placed the switch
    // before its geometry is read.
    box->setChecked(true);
    QCoreApplication::processEvents();
    // QGroupBox's own initStyleOption() is protected, so the option is filled by hand. Title,
    // alignment and sub-controls have to be set, as initFrom() copies only the general widget
    // state.
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.textAlignment = box->alignment();
    const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    // Where the title's letters start: the label rectangle less its padding.
    const int letters = title.right() - box->fontMetrics().horizontalAdvance(box->title());
    const QRect button = box->enableButton()->geometry();
    QVERIFY2(button.right() < letters,
             qPrintable(QStringLiteral("switch ends at %1, title starts at %2").arg(button.right()).arg(letters)));
    // The switch has to reach down into the title's row. If it lay wholly above the title, being
    // left of the letters would prove nothing.
    QVERIFY(button.bottom() > title.top());
}

void TestSettingsPanelForm::pictureButtonsShowTheirPicture_data()
{
    QTest::addColumn<QString>("name");
    // One size for both the inner button and its icon: the picture fills the button with no margin
    // around it.
    QTest::addColumn<QSize>("side");
    QTest::newRow("raw white balance picker") << QStringLiteral("whiteBalanceColorPickerRaw") << QSize(14, 14);
    QTest::newRow("RGB white balance picker") << QStringLiteral("whiteBalanceColorPickerRGB") << QSize(14, 14);
    QTest::newRow("vignetting centre") << QStringLiteral("vignettingSettingsPanel_2") << QSize(18, 18);
    QTest::newRow("blur vignetting centre") << QStringLiteral("vignettingBlurSettingsPanel_2") << QSize(18, 18);
}

void TestSettingsPanelForm::pictureButtonsShowTheirPicture()
{
    QFETCH(QString, name);
    QFETCH(QSize, side);
    SStyledPanel styled;
    QVERIFY(QTest::qWaitForWindowExposed(&styled.window));
    auto* owner = styled.panel->findChild<QOV_ztnv7::CSettingsPushButton*>(name);
    QVERIFY(owner);
    // The named control is a wrapper. The part that draws the picture is the tool button inside
    // it, found under one fixed name for the four rows.
    auto* button = owner->findChild<QToolButton*>(QStringLiteral("settingsPushButtonButton"));
    QVERIFY(button);
    QCOMPARE(button->size(), side);
    QCOMPARE(button->iconSize(), side);
    // Drawn: the button is more than its background, whether it is
    // enabled or not, and a checked button looks different.
    const auto coloursOf = [](const QImage& drawn) {
        QSet<QRgb> colours;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x)
                colours.insert(drawn.pixel(x, y));
        }
        return colours;
    };
    // Enabled before the first grab, so that the two pictures differ by the check state and not by
    // the enabled state.
    owner->setEnabled(true);
    const QImage off = button->grab().toImage();
    QVERIFY2(coloursOf(off).size() > 2, qPrintable(name));
    button->setChecked(true);
    const QImage on = button->grab().toImage();
    QVERIFY2(coloursOf(on).size() > 2, qPrintable(name));
    // The prefix fits both centre buttons, vignettingSettingsPanel_2 and
    // vignettingBlurSettingsPanel_2. The white balance pickers are not compared between their two
    // states.
    if (name.startsWith(QLatin1String("vignetting")))
        QVERIFY2(on != off, qPrintable(name));
}

// Gathers the texts as the form shows them and looks each one up as a key. An empty text fails by
// itself, before the lookup.
void TestSettingsPanelForm::everyFormTextIsTranslated()
{
    Ui_SettingsWidget& ui = *m_panel->ui();
    QStringList texts = {ui.actionAdd_preset->text(), ui.actionReset_To_Default->text()};
    for (QGroupBox* box : m_panel->findChildren<QGroupBox*>())
        texts << box->title();
    for (const char* name : {"toningLabel", "labelMaskRange"})
        texts << m_panel->findChild<QLabel*>(QLatin1String(name))->text();
    texts << ui.disableHiToning->toolTip() << ui.disableLowToning->toolTip();
    for (const QString& text : texts) {
        QVERIFY2(!text.isEmpty(), "a form text is empty");
        // QTranslator returns an empty result for a key it does not know. The context has to match
        // too: form texts are filed under SettingsWidget, the labels of the next test under
        // CSettingsWidget.
        QVERIFY2(!m_english.translate("SettingsWidget", text.toUtf8().constData()).isEmpty(), qPrintable(text));
    }
}

void TestSettingsPanelForm::panelLabelsAreTranslated()
{
    // The labels the panel gives its controls, in the panel's own context.
    for (CSlider* slider : m_panel->sliders(true) + m_panel->sliders(false)) {
        auto* label = qobject_cast<QLabel*>(slider->label());
        // A label that is no QLabel, or one without text, has nothing to translate and is passed
        // over.
        if (!label || label->text().isEmpty())
            continue;
        QVERIFY2(!m_english.translate("CSettingsWidget", label->text().toUtf8().constData()).isEmpty(),
                 qPrintable(label->text()));
    }
}

// The moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header.
QOV_TEST_MAIN(TestSettingsPanelForm)
#include "tst_settingsPanelForm.moc"
