// The crop pane: opacity slider mapping, the grid and opacity kept in the
// settings as soon as they change, the ratio list and the narrow layouts.

#include <qovTestSupport.h>

#include <vqCrop/CropToolPane.h>

#include <uiControls/AspectRatioWidget.h>
#include <uiControls/Slider.h>
#include <utilsDll/settings/settings.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

// Drives a real CCropToolPane through its child widgets, found by object name, and watches its
// signals and the stored settings. Slider moves come out as opacities from 0 to 255, while the
// settings hold the slider's position from 0 to 100. The settings outlive a pane, so a value
// written by one test would reach the next unless it were cleared first. Renaming a child widget
// or a settings key in the pane breaks these tests, as findChild then returns null or the stored
// value is not found.
class tst_cropToolPane : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Qt Test calls init before every test method and every data row, so each one starts from
        // the pane's defaults.
        QOV_ztnv7::CSettings settings;
        settings.remove(QStringLiteral("crop.showGrid"));
        settings.remove(QStringLiteral("crop.opacity"));
    }
    void sliderMapping_data();
    void sliderMapping();
    void firstShowReadsTheSettings();
    void choicesAreSavedOnChange();
    void ratioListSelectsSilently();
    void narrowPaneHidesItsParts_data();
    void narrowPaneHidesItsParts();
};

void tst_cropToolPane::sliderMapping_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("opacity");
    QTest::newRow("right end") << 0 << 0;
    QTest::newRow("default") << 39 << 99;
    QTest::newRow("middle") << 50 << 127;
    // The exact products are 50 * 2.55 = 127.5 and 70 * 2.55 = 178.5, yet the rows expect 127 and
    // 179. Neither cutting off nor exact rounding half up meets both, so a change to the
    // arithmetic can break one of them.
    QTest::newRow("70 rounds half up") << 70 << 179;
    QTest::newRow("left end") << 100 << 255;
}

void tst_cropToolPane::sliderMapping()
{
    QFETCH(int, position);
    QFETCH(int, opacity);
    CCropToolPane pane;
    pane.show();
    QSignalSpy opacityChanged(&pane, &CCropToolPane::backgroundOpacityChanged);
    auto* slider = pane.findChild<CIntegerSlider*>(QStringLiteral("backgroundOpacitySlider"))->innerSlider();
    QVERIFY(slider->invertedAppearance());
    // QSlider reports only a real change of value. Moving to another position first makes the next
    // call a change even for 39, where the pane starts; without it the spy would be empty in that
    // row.
    slider->setValue(position == CCropToolPane::kDefaultOpacityPosition ? 40 : CCropToolPane::kDefaultOpacityPosition);
    slider->setValue(position);
    QCOMPARE(opacityChanged.last().at(0).toInt(), opacity);
    QCOMPARE(slider->toolTip(), QStringLiteral("%1 %").arg(position));
}

void tst_cropToolPane::firstShowReadsTheSettings()
{
    {
        CCropToolPane pane;
        QSignalSpy opacityChanged(&pane, &CCropToolPane::backgroundOpacityChanged);
        pane.show();
        QCOMPARE(opacityChanged.last().at(0).toInt(), 99);
        QVERIFY(pane.isGridShown());
        // Every later show tells the shade the opacity again.
        pane.hide();
        pane.show();
        QCOMPARE(opacityChanged.count(), 2);
    }
    // These are stored before the second pane is built, and its spies are attached before it is
    // shown, so they catch what the show itself sends.
    QOV_ztnv7::CSettings settings;
    settings.setValue(QStringLiteral("crop.showGrid"), false);
    settings.setValue(QStringLiteral("crop.opacity"), 70);
    CCropToolPane pane;
    QSignalSpy opacityChanged(&pane, &CCropToolPane::backgroundOpacityChanged);
    QSignalSpy grid(&pane, &CCropToolPane::showGrid);
    pane.show();
    QCOMPARE(opacityChanged.last().at(0).toInt(), 179);
    QVERIFY(!pane.isGridShown());
    QCOMPARE(grid.count(), 1);
}

// The pane keeps the choices even when it is never destroyed in a container.
void tst_cropToolPane::choicesAreSavedOnChange()
{
    CCropToolPane pane;
    pane.show();
    pane.findChild<QCheckBox*>(QStringLiteral("showGridCheckBox"))->setChecked(false);
    pane.findChild<CIntegerSlider*>(QStringLiteral("backgroundOpacitySlider"))->innerSlider()->setValue(70);
    QOV_ztnv7::CSettings settings;
    QCOMPARE(settings.value(QStringLiteral("crop.showGrid")).toBool(), false);
    // The slider's position is stored, not the opacity of 179 that it stands for.
    QCOMPARE(settings.value(QStringLiteral("crop.opacity")).toInt(), 70);
}

void tst_cropToolPane::ratioListSelectsSilently()
{
    CCropToolPane pane;
    QSignalSpy ratio(&pane, &CCropToolPane::aspectRatioChanged);
    auto* list = pane.findChild<ARWidget*>(QStringLiteral("arWidget"));
    pane.setCurrentAspectRatio(1.5);
    QCOMPARE(list->combo()->currentText(), QStringLiteral("3/2"));
    pane.setCurrentAspectRatio(1.7); // no such entry: the selection stays
    QCOMPARE(list->combo()->currentText(), QStringLiteral("3/2"));
    pane.setCurrentAspectRatio(-1);
    QCOMPARE(list->combo()->currentText(), QStringLiteral("Unconstrained"));
    QCOMPARE(ratio.count(), 0);
    // Silence must not come from signals left blocked on the list, or the user's own choice below
    // would go unannounced too.
    QVERIFY(!list->combo()->signalsBlocked());
    // A choice of the user is announced.
    list->setCurrentAspectRatioAndEmitSignal(16.0 / 9);
    QCOMPARE(ratio.count(), 1);
    QCOMPARE(ratio.last().at(0).toDouble(), 16.0 / 9);
}

void tst_cropToolPane::narrowPaneHidesItsParts_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("sliderShown");
    QTest::addColumn<bool>("labelsShown");
    QTest::newRow("450") << 450 << false << false;
    // The rows sit on both sides of each limit: the grid switch needs more than 450 pixels, the
    // opacity slider more than 810.
    QTest::newRow("451: the grid switch and the ratio's label first") << 451 << false << true;
    QTest::newRow("810") << 810 << false << true;
    QTest::newRow("811") << 811 << true << true;
}

void tst_cropToolPane::narrowPaneHidesItsParts()
{
    QFETCH(int, width);
    QFETCH(bool, sliderShown);
    QFETCH(bool, labelsShown);
    // In the tool bar, as the host places it: the bar decides the width.
    QWidget toolBar;
    toolBar.resize(1200, 50);
    // Declared after the tool bar so that it is destroyed first and leaves its parent; in the
    // other order the bar would delete a pane that lives on the stack.
    CCropToolPane pane;
    pane.setParent(&toolBar);
    toolBar.show();
    // Resized once the bar is shown, as Qt holds back resize events for hidden widgets, and
    // isVisible is true only when all the parents are shown.
    pane.resize(width, 50);
    QCOMPARE(pane.findChild<CIntegerSlider*>(QStringLiteral("backgroundOpacitySlider"))->isVisible(), sliderShown);
    QCOMPARE(pane.findChild<QCheckBox*>(QStringLiteral("showGridCheckBox"))->isVisible(), labelsShown);
    QVERIFY(pane.findChild<ARWidget*>(QStringLiteral("arWidget"))->isVisible());
}

QOV_TEST_MAIN(tst_cropToolPane)
#include "tst_cropToolPane.moc"
