// Split toning on the real document engine: a colour per half shows that
// half's sliders, the hide buttons send an empty style, a picked colour
// moves its half's sliders, and each picker offers the colour its sliders
// dial; the palette's usage events go once per panel, and only once the
// statistics service exists. Also the grain entry that follows the film
// rendering.

#include <qovTestSupport.h>

#include "sentRecorder.h"
#include <programWindow.h>

#include <settingWidget/ToningColorDataProvider.h>

#include <colorCombo/colorComboBox.h>
#include <colorTable/dropdownTableModel.h>
#include <dataModels/grainModels.h>
#include <keys/correctionEngineKeys.h>
#include <toningPicker/toningColorPicker.h>
#include <treeCombo/treeComboBox.h>

#include <QMenu>
#include <QStandardItemModel>
#include <QTableView>

using namespace PanelTest;
using namespace CorrectionEngineKeys;

namespace {

// Drives the toning controls of one settings panel and checks what comes out of it as property
// signals, undo steps, usage events and engine values. The cases share a single program session,
// and init() puts the panel back before each data row, so they start from empty pickers and
// released hide buttons. A case prepares its state first and only then creates a recorder or spy,
// which therefore sees just the change under test. Cases that read the engine back call settle()
// before doing so. The usage recorder stands in for the statistics service and keeps order and
// repeats, so a doubled event would show.
class CUsageRecorder : public IUsageStatistics
{
public:
    void featureUsed(const QString& feature) override { features << feature; }
    QStringList features;
};

// The user adds the colour the half's sliders dial to the picker's list.
void addCustomColour(CToningColorPicker* picker)
{
    CColorComboBox* combo = picker->colorComboBox();
    // The click is emitted straight from the table view at column 0, so neither an open drop-down
    // nor a mouse position is involved.
    emit combo->tableView()->clicked(combo->tableModel()->index(CDropdownTableModel::kFirstCustomRow, 0));
}

// The user deletes the first custom colour through its context menu.
void deleteCustomColour(CToningColorPicker* picker)
{
    CColorComboBox* combo = picker->colorComboBox();
    // The close is queued before the menu is requested, so it runs from the event loop and not
    // here. Placed after the request, it could not end a menu that blocks its caller.
    QMetaObject::invokeMethod(
        combo, [combo] { combo->contextMenu()->close(); }, Qt::QueuedConnection);
    // Column 1 of the row, where adding uses column 0. Its visual rectangle gives the point in the
    // view's own coordinates.
    const QModelIndex first = combo->tableModel()->index(CDropdownTableModel::kFirstCustomRow, 1);
    combo->onCustomContextMenuRequest(combo->tableView()->visualRect(first).center());
    // This slot takes no position, so it must follow the context menu request made at the row to
    // delete.
    combo->onItemDeleteTriggered();
}

} // namespace

class TestSettingsPanelToning : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void providerAnswersTheSlidersPositions_data();
    void providerAnswersTheSlidersPositions();
    void eachHalfShowsItsSlidersWhileItHasAColour_data();
    void eachHalfShowsItsSlidersWhileItHasAColour();
    void hideButtonSendsAnEmptyStyle();
    void editingAHiddenHalfShowsItAgainWithoutAStepOfItsOwn();
    void pickedColourMovesItsHalfsSliders_data();
    void pickedColourMovesItsHalfsSliders();
    void unknownKeyIsSentEmpty();
    void usageEventsGoOncePerPanelOnceThereIsAService();
    void renderingGrainEntryFollowsTheFilm();

private:
    // The helpers go through the session's panel pointer at each call, so they are valid only
    // between initTestCase() and cleanupTestCase().
    CSettingsWidget& panel() { return *m_session.panel; }
    Ui_SettingsWidget& ui() { return *m_session.panel->ui(); }
    CToningColorPicker* picker(bool highlights) { return highlights ? ui().toningHiType : ui().toningLowType; }

    QovTest::CProgramSession m_session;
};

void TestSettingsPanelToning::initTestCase()
{
    m_session.startPanel("canon_eos_6d_adobergb_small.jpg");
}

void TestSettingsPanelToning::cleanupTestCase()
{
    m_session.stop();
}

// Qt Test runs this before each data row as well as before each plain case, so rows of one table
// do not inherit each other's sliders.
void TestSettingsPanelToning::init()
{
    m_session.resetPanel();
    // With true as second argument the new value is also sent out, as the recorders in the cases
    // below show, so the engine side is cleared along with the picker.
    ui().toningHiType->setValue(QString(), true);
    ui().toningLowType->setValue(QString(), true);
    // A hide button left checked would keep its half's style empty in the next case, whatever the
    // picker shows.
    ui().disableHiToning->setChecked(false);
    ui().disableLowToning->setChecked(false);
}

void TestSettingsPanelToning::providerAnswersTheSlidersPositions_data()
{
    QTest::addColumn<int>("hue");
    QTest::addColumn<int>("saturation");
    QTest::newRow("initial positions") << 0 << 0;
    QTest::newRow("negative hue") << -30 << 40;
    // The last row takes opposite ends, hue at its top and saturation at its bottom, so a swap of
    // the two sliders would show.
    QTest::newRow("both ends") << 180 << -100;
}

void TestSettingsPanelToning::providerAnswersTheSlidersPositions()
{
    QFETCH(int, hue);
    QFETCH(int, saturation);
    ToningColorDataProvider provider(ui().toningHiHueSlider, ui().toningHiSaturationSlider);
    QSignalSpy changed(&provider, &AbstractColorDataProvider::colorDataChanged);
    // As the user moves them: one signal per slider that moved.
    ui().toningHiHueSlider->innerSlider()->setValue(hue);
    ui().toningHiSaturationSlider->innerSlider()->setValue(saturation);
    // Counts on both sliders starting at 0: a Qt slider set to the value it already has emits
    // nothing. Hue -30 with saturation 40 gives 1 + 1 = 2 signals, and 0 with 0 gives none.
    QCOMPARE(changed.size(), (hue != 0 ? 1 : 0) + (saturation != 0 ? 1 : 0));
    const ColorData color = provider.colorData();
    QVERIFY(color.isValid());
    QCOMPARE(color.hue, hue);
    QCOMPARE(color.saturation, saturation);
    // No slider feeds the lightness; the provider answers 100 for every row.
    QCOMPARE(color.lightness, 100);
}

void TestSettingsPanelToning::eachHalfShowsItsSlidersWhileItHasAColour_data()
{
    QTest::addColumn<QString>("highlights");
    QTest::addColumn<QString>("shadows");
    QTest::newRow("neither") << QString() << QString();
    QTest::newRow("highlights only") << "SepiaGold" << QString();
    QTest::newRow("shadows only") << QString() << "Selenium";
    QTest::newRow("both") << "SepiaGold"
                          << "Selenium";
}

void TestSettingsPanelToning::eachHalfShowsItsSlidersWhileItHasAColour()
{
    QFETCH(QString, highlights);
    QFETCH(QString, shadows);
    // Both halves start with a colour, so an empty value in a row is a real change and the hiding
    // is seen to happen. The recorder comes later and misses this preparation.
    ui().toningHiType->setValue(QStringLiteral("Sepia"), true);
    ui().toningLowType->setValue(QStringLiteral("Sepia"), true);
    CSentRecorder recorder(&panel());
    ui().toningHiType->setValue(highlights, true);
    ui().toningLowType->setValue(shadows, true);
    const bool hi = !highlights.isEmpty();
    const bool low = !shadows.isEmpty();
    // isVisibleTo() asks whether the slider would show if the panel did, so the answer does not
    // depend on the panel being on screen.
    for (CSlider* slider : {ui().toningHiHueSlider, ui().toningHiSaturationSlider, ui().toningHiIntensitySlider})
        QCOMPARE(slider->isVisibleTo(&panel()), hi);
    for (CSlider* slider : {ui().toningLowHueSlider, ui().toningLowSaturationSlider, ui().toningLowintensitySlider})
        QCOMPARE(slider->isVisibleTo(&panel()), low);
    // The balance between the halves and the container need just one toned half: they go away only
    // in the "neither" row.
    for (QWidget* widget : QList<QWidget*>{ui().toningSplit, ui().toningSplitTopSpacer, ui().toningSplitBottomSpacer,
                                           ui().widgetToningSettings})
        QCOMPARE(widget->isVisibleTo(&panel()), hi || low);
    QCOMPARE(ui().toningGroup->isEnableButtonPressed(), hi || low);
    if (hi)
        QVERIFY(recorder.lines().contains(QStringLiteral("string HighlightToningStyle=%1").arg(highlights)));
    if (low)
        QVERIFY(recorder.lines().contains(QStringLiteral("string LowlightToningStyle=%1").arg(shadows)));
}

void TestSettingsPanelToning::hideButtonSendsAnEmptyStyle()
{
    ui().toningHiType->setValue(QStringLiteral("Sepia"), true);
    ui().toningLowType->setValue(QStringLiteral("Selenium"), true);
    CUndoController& undo = CUndoController::instance();
    // Counted after both colours are set, so only the hide button can account for the one step
    // expected below.
    const int steps = undo.count();
    CSentRecorder recorder(&panel());
    ui().disableHiToning->setChecked(true);
    QCOMPARE(recorder.lines(), QStringList({QStringLiteral("string HighlightToningStyle=")}));
    QCOMPARE(undo.count(), steps + 1);
    QCOMPARE(undo.lastActionText(), QStringLiteral("Toggle Split Toning Highlights"));
    // The shadows still tone: the palette stays on.
    QVERIFY(ui().toningGroup->isEnableButtonPressed());
    // The engine is read only after settling; the recorder lines above show what the panel sent,
    // not what the engine took.
    m_session.settle();
    QCOMPARE(QString::fromStdString(m_session.engineValue("HighlightToningStyle").AsString()), QString());
    QCOMPARE(QString::fromStdString(m_session.engineValue("LowlightToningStyle").AsString()),
             QStringLiteral("Selenium"));
}

void TestSettingsPanelToning::editingAHiddenHalfShowsItAgainWithoutAStepOfItsOwn()
{
    ui().toningHiType->setValue(QStringLiteral("Sepia"), true);
    ui().toningLowType->setValue(QStringLiteral("Selenium"), true);
    ui().disableHiToning->setChecked(true);
    ui().disableLowToning->setChecked(true);
    CUndoController& undo = CUndoController::instance();
    const int steps = undo.count();
    CSentRecorder recorder(&panel());
    // A highlight slider releases only the highlight half.
    ui().toningHiIntensitySlider->setVisualValue(150, true);
    QVERIFY(!ui().disableHiToning->isChecked());
    QVERIFY(ui().disableLowToning->isChecked());
    // The order matters: the remembered style comes back first, then the intensity that was
    // edited. The picker kept "Sepia" while its half was hidden.
    QCOMPARE(recorder.lines(), QStringList({QStringLiteral("string HighlightToningStyle=Sepia"),
                                            QStringLiteral("int HighlightToningIntensity=150")}));
    QCOMPARE(undo.count(), steps);
    // The balance releases both.
    ui().disableHiToning->setChecked(true);
    ui().toningSplit->setVisualValue(40, true);
    QVERIFY(!ui().disableHiToning->isChecked());
    QVERIFY(!ui().disableLowToning->isChecked());
}

void TestSettingsPanelToning::pickedColourMovesItsHalfsSliders_data()
{
    QTest::addColumn<bool>("highlights");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QColor>("rgb");
    QTest::newRow("highlights sepia") << true << "Sepia" << QColor(152, 103, 43);
    QTest::newRow("shadows selenium") << false << "Selenium" << QColor(136, 128, 141);
}

void TestSettingsPanelToning::pickedColourMovesItsHalfsSliders()
{
    QFETCH(bool, highlights);
    QFETCH(QString, colour);
    QFETCH(QColor, rgb);
    // The palette is switched off first, so finding it on at the end proves that the pick did it.
    ui().toningGroup->setEnableButtonPressed(false);
    CToningColorPicker* chosen = picker(highlights);
    // The value is set with false and the manual signal is emitted by hand below, with the
    // picker's own key, which tells the panel the half to change.
    chosen->setValue(colour, false);
    CSentRecorder recorder(&panel());
    emit chosen->valueChangedManually(chosen->getCEParameter());
    // The expected hue and saturation come from the same RGB to ColorData conversion, so the table
    // needs only the colour itself.
    const ColorData expected(rgb);
    CSlider* hue = highlights ? ui().toningHiHueSlider : ui().toningLowHueSlider;
    CSlider* saturation = highlights ? ui().toningHiSaturationSlider : ui().toningLowSaturationSlider;
    QCOMPARE(hue->visualValue(), expected.hue);
    QCOMPARE(saturation->visualValue(), expected.saturation);
    QVERIFY(ui().toningGroup->isEnableButtonPressed());
    const QString prefix = highlights ? QStringLiteral("Highlight") : QStringLiteral("Lowlight");
    QVERIFY(
        recorder.lines().contains(QStringLiteral("int %1ToningCustomHue=%2").arg(prefix).arg(hue->getValue().toInt())));
    // The other half's sliders stay where they were.
    CSlider* otherHue = highlights ? ui().toningLowHueSlider : ui().toningHiHueSlider;
    // Zero is the position the reset gave this slider.
    QCOMPARE(otherHue->visualValue(), 0);
}

void TestSettingsPanelToning::unknownKeyIsSentEmpty()
{
    QSignalSpy sent(&panel(), &CSettingsWidget::propertyPEStringChanged);
    // The grain key is a real one but belongs to neither toning half. The slot is called by name,
    // and a failed call would leave the spy empty and fail the size check.
    QMetaObject::invokeMethod(&panel(), "onToningComboBoxValueChanged", Q_ARG(CCEDualString, kGrainType));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).at(1).toString(), QString());
}

void TestSettingsPanelToning::usageEventsGoOncePerPanelOnceThereIsAService()
{
    // Without a service nothing is sent, and nothing counts as reported.
    ui().toningHiType->setValue(QStringLiteral("Sepia"), true);
    addCustomColour(ui().toningHiType);
    // The custom colours are read through the class and not through one picker, so the later
    // counts are relative to this number.
    const int customColours = CColorComboBox::customColors().size();
    QVERIFY(customColours > 0);

    CUsageRecorder recorder;
    // Events are limited to one per panel, so a service installed by an earlier case on the same
    // panel would have used them up.
    panel().setUsageStatistics(&recorder);
    for (int again = 0; again < 2; ++again) {
        ui().toningHiType->setValue(again ? QStringLiteral("Selenium") : QStringLiteral("SepiaGold"), true);
        ui().toningLowType->setValue(again ? QStringLiteral("SepiaGold") : QStringLiteral("Selenium"), true);
        // The hues differ in each pass, 40 and 41 for highlights, -60 and -61 for shadows, so four
        // distinct colours are added.
        ui().toningHiHueSlider->setVisualValue(40 + again, true);
        addCustomColour(ui().toningHiType);
        ui().toningLowHueSlider->setVisualValue(-60 - again, true);
        addCustomColour(ui().toningLowType);
    }
    QCOMPARE(CColorComboBox::customColors().size(), customColours + 4);
    deleteCustomColour(ui().toningLowType);
    deleteCustomColour(ui().toningHiType);
    QCOMPARE(CColorComboBox::customColors().size(), customColours + 2);
    // The recorder lives on this function's stack while the panel outlives it, so the pointer is
    // withdrawn before the function ends.
    panel().setUsageStatistics(nullptr);

    // Two passes, four additions and two deletions leave four events. The halves are reported
    // separately, while adding and removing colours are shared by both pickers.
    QCOMPARE(recorder.features,
             QStringList({QStringLiteral("Split Toning highlights was used"),
                          QStringLiteral("Split Toning shadows was used"), QStringLiteral("Split Toning color added"),
                          QStringLiteral("Split Toning color removed")}));
}

void TestSettingsPanelToning::renderingGrainEntryFollowsTheFilm()
{
    CTreeComboBoxWrapper* grain = ui().filmGrainType;
    auto* model = qobject_cast<QStandardItemModel*>(grain->treeComboBox()->model());
    QVERIFY(model);
    QString grainFilm;
    QString plainFilm;
    QAbstractItemModel* films = ui().colorRenderingType->treeComboBox()->model();
    // Held in a std::function because the lambda calls itself, which needs a named object to
    // capture. It visits the whole tree and keeps the last film of each kind.
    const std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < films->rowCount(parent); ++row) {
            const QModelIndex index = films->index(row, 0, parent);
            walk(index);
            // An entry without an id cannot be selected as a film; its children have already been
            // visited.
            const QString id = index.data(CTreeComboBoxWrapper::kValueRole).toString();
            if (id.isEmpty())
                continue;
            (CTintoraModels::isGrainFilm(id) ? grainFilm : plainFilm) = id;
        }
    };
    walk(QModelIndex());
    QVERIFY(!grainFilm.isEmpty() && !plainFilm.isEmpty());

    ui().colorRenderingType->setValue(grainFilm, true);
    QVERIFY(model->item(1)->isEnabled());
    // Chosen only once the film has enabled the entry, which sits at row 1 of the grain list.
    grain->setValue(kCurrentColorRendering.qString(), true);
    QCOMPARE(grain->getValue(), kCurrentColorRendering.qString());
    // A film without a grain of its own: the entry goes, and with it the choice.
    ui().colorRenderingType->setValue(plainFilm, true);
    QVERIFY(!model->item(1)->isEnabled());
    // The choice falls back to the value of the list's first entry.
    QCOMPARE(grain->getValue(), model->item(0)->data(CTreeComboBoxWrapper::kValueRole).toString());
    // Enabled again, the entry does not take the choice back.
    ui().colorRenderingType->setValue(grainFilm, true);
    QVERIFY(model->item(1)->isEnabled());
    QCOMPARE(grain->getValue(), model->item(0)->data(CTreeComboBoxWrapper::kValueRole).toString());
}

QOV_TEST_MAIN(TestSettingsPanelToning)
#include "tst_settingsPanelToning.moc"
