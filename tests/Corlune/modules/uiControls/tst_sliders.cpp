/*
 * Tests the integer and float sliders, the labelled slider row and the geometry helpers used to
 * paint them, mostly by sending synthetic mouse, key and wheel events to real widgets. A fixture
 * builds a shown slider with a known range and default; a test then attaches signal spies, acts on
 * the inner slider and compares the value with what was emitted. Throughout, a changed value and a
 * finished user action are separate signals, and several tests check that one comes without the
 * other. Wheel handling depends on which slider was pressed or focused last, so those tests click
 * or clear focus before they scroll.
 */
#include <logCapture.h>
#include <qovTestSupport.h>

#include <uiControls/Slider.h>
#include <uiControls/sliderGeometry.h>
#include <utilsWidgets/appSetup/sharedUtils.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// One bound integer slider, laid out and shown, with spies on its signals.
struct SIntegerSliderFixture
{
    // Builds the slider and waits until the window is exposed, because handle positions mean
    // something only once the layout has given the inner slider its real width. The default
    // arguments give a range of 0 to 100 starting at 50, the starting value many tests below rely
    // on.
    explicit SIntegerSliderFixture(int visualFrom = 0, int visualTo = 100, int defaultValue = 50)
    {
        window.resize(400, 60);
        auto* layout = new QVBoxLayout(&window);
        slider = new CIntegerSlider(&window);
        slider->setObjectNames(QStringLiteral("exposure"));
        TSliderParams<int> params;
        params.label = QStringLiteral("Exposure");
        params.visualFrom = visualFrom;
        params.visualTo = visualTo;
        params.defaultValue = defaultValue;
        slider->sliderData().init(params);
        slider->setCEParameter(CCEDualString("Exposure"));
        layout->addWidget(slider);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    Slider* inner() const { return slider->innerSlider(); }
    // Read from the current handle rectangle, so it has to be called again after each value
    // change.
    QPoint handleCentre() const { return inner()->handleRect().center(); }
    // Gives the point where the handle's centre lies for a value. The handle's left edge travels
    // only the slider width minus the handle width, so half a handle is added back. With a width
    // of 300 and a handle of 10, value 50 of 0 to 100 gives 145 + 5 = 150.
    QPoint positionOf(int value) const
    {
        const QRect handle = inner()->handleRect();
        const int span = inner()->width() - handle.width();
        const int x = QStyle::sliderPositionFromValue(inner()->minimum(), inner()->maximum(), value, span);
        return QPoint(x + handle.width() / 2, handle.center().y());
    }
    // Sends one wheel event to the middle of the target. Qt counts wheel angles in eighths of a
    // degree, so 120 is one usual notch; positive values turn the wheel up.
    void wheel(QWidget* target, int angle)
    {
        const QPointF pos = QPointF(target->rect().center());
        QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }

    QWidget window;
    // Owned by the window as its child, so it lives as long as the fixture and must not be deleted
    // by a test.
    CIntegerSlider* slider = nullptr;
};

// `row` at the top of a panel far taller than the scroll area showing it.
void showInTallPanel(QScrollArea& area, QWidget* row)
{
    auto* content = new QWidget;
    content->setMinimumHeight(2000);
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(row);
    layout->addStretch();
    area.setWidget(content);
    area.resize(300, 200);
    area.show();
}

// One wheel notch down over the middle of `target`; whether someone took it.
bool wheelDown(QWidget* target)
{
    const QPointF pos(target->rect().center());
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

// Collects the second argument of each recorded signal, so the spy must watch a signal whose
// second argument converts to int, such as the parameterChanged overload with a CCEDualString and
// an int.
QList<int> intValues(const QSignalSpy& spy)
{
    QList<int> values;
    for (const QList<QVariant>& arguments : spy)
        values.append(arguments.at(1).toInt());
    return values;
}

} // namespace

class CSlidersTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_log.start(); }

    void disabledSliderLooksDisabled();

    // A drag reports every position; the release reports the end of the
    // action only when the handle ended elsewhere than it was pressed.
    void dragReportsEachPositionAndOneManualChange_data()
    {
        QTest::addColumn<QList<int>>("path");
        QTest::addColumn<int>("manualChanges");
        QTest::newRow("moved") << QList<int>{60, 70, 80} << 1;
        // Three positions are reported, but the handle ends at 50 where it was pressed, so no
        // finished action is reported.
        QTest::newRow("back where it started") << QList<int>{60, 70, 50} << 0;
    }
    void dragReportsEachPositionAndOneManualChange()
    {
        QFETCH(QList<int>, path);
        QFETCH(int, manualChanges);
        SIntegerSliderFixture f;
        QSignalSpy changed(f.slider, qOverload<CCEDualString, int>(&COriginalSlider::parameterChanged));
        QSignalSpy manual(f.slider, &COriginalSlider::valueChangedManually);
        QTest::mousePress(f.inner(), Qt::LeftButton, Qt::NoModifier, f.handleCentre());
        for (int value : path)
            QTest::mouseMove(f.inner(), f.positionOf(value));
        // Released at the last point of the path, so the release itself adds no further position
        // to the reported list.
        QTest::mouseRelease(f.inner(), Qt::LeftButton, Qt::NoModifier, f.positionOf(path.last()));
        QCOMPARE(intValues(changed), path);
        QCOMPARE(manual.size(), manualChanges);
        if (manualChanges) {
            QCOMPARE(manual.first().at(0).value<CCEDualString>().qString(), QStringLiteral("Exposure"));
            QCOMPARE(manual.first().at(1).toString(), f.slider->id());
        }
    }

    void arrowKeysStepOnePosition_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("manualChanges");
        QTest::newRow("right") << int(Qt::Key_Right) << 51 << 1;
        QTest::newRow("up") << int(Qt::Key_Up) << 51 << 1;
        QTest::newRow("left") << int(Qt::Key_Left) << 49 << 1;
        QTest::newRow("down") << int(Qt::Key_Down) << 49 << 1;
        QTest::newRow("page up is swallowed") << int(Qt::Key_PageUp) << 50 << 0;
        QTest::newRow("letter is swallowed") << int(Qt::Key_A) << 50 << 0;
    }
    void arrowKeysStepOnePosition()
    {
        QFETCH(int, key);
        QFETCH(int, expected);
        QFETCH(int, manualChanges);
        SIntegerSliderFixture f;
        // A single step of 7 shows that the arrow keys ignore this setting: the value goes from 50
        // to 51, not to 57.
        f.inner()->setSingleStep(7);
        QSignalSpy changed(f.slider, qOverload<CCEDualString, int>(&COriginalSlider::parameterChanged));
        QSignalSpy manual(f.slider, &COriginalSlider::valueChangedManually);
        QTest::keyClick(f.inner(), Qt::Key(key));
        QCOMPARE(f.slider->visualValue(), expected);
        QCOMPARE(manual.size(), manualChanges);
        // Each effective key press emits one change and one finished action; a swallowed key emits
        // neither.
        QCOMPARE(changed.size(), manualChanges);
    }

    // One notch moves qRound(5 % of the range); the wheel is consumed either way.
    void wheelStepsByTheRange_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("step");
        // 5 % of 100 is 5. 5 % of 10 is 0.5, which rounds up to 1, while 5 % of 9 is 0.45 and
        // rounds to 0, so there the wheel moves nothing and reports no action.
        QTest::newRow("0..100") << 100 << 5;
        QTest::newRow("0..10") << 10 << 1;
        QTest::newRow("0..9") << 9 << 0;
    }
    void wheelStepsByTheRange()
    {
        QFETCH(int, maximum);
        QFETCH(int, step);
        SIntegerSliderFixture f(0, maximum, 0);
        QSignalSpy manual(f.slider, &COriginalSlider::valueChangedManually);
        QTest::mouseClick(f.inner(), Qt::LeftButton, Qt::NoModifier, f.handleCentre()); // makes it wheel-active
        // Read after the click, and the spy is cleared too, so that nothing the click itself
        // caused is counted as wheel movement. The range starts at its minimum, so the first notch
        // has to go up to have room.
        const int before = f.slider->visualValue();
        manual.clear();
        f.wheel(f.inner(), 120);
        QCOMPARE(f.slider->visualValue(), before + step);
        QCOMPARE(manual.size(), step ? 1 : 0);
        f.wheel(f.inner(), -120);
        QCOMPARE(f.slider->visualValue(), before);
    }

    // A slider never pressed hands the wheel to the panel's scroll area.
    void wheelOverAnInactiveSliderScrollsTheArea()
    {
        QScrollArea area;
        auto* slider = new CIntegerSlider;
        TSliderParams<int> params;
        slider->sliderData().init(params);
        showInTallPanel(area, slider);
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        slider->setScrollArea(&area);
        area.verticalScrollBar()->setValue(500);
        const int before = slider->visualValue();
        // The event counts as accepted although the slider's value stays put, because the slider
        // passes it to the area set with setScrollArea(). Scrolling down moves the bar from 500 to
        // 515.
        QVERIFY(wheelDown(slider->innerSlider()));
        QCOMPARE(area.verticalScrollBar()->value(), 515);
        QCOMPARE(slider->visualValue(), before);
    }

    // The wheel over a label moves its slider only when that slider was the
    // last one pressed.
    void wheelOverTheLabelNeedsTheLastPressedSlider()
    {
        SIntegerSliderFixture f;
        SIntegerSliderFixture other;
        QWidget* label = f.slider->label();
        // Makes the other fixture's slider the last one pressed, so the wheel over this label must
        // do nothing.
        QTest::mouseClick(other.inner(), Qt::LeftButton, Qt::NoModifier, other.handleCentre());
        f.wheel(label, 120);
        QCOMPARE(f.slider->visualValue(), 50);
        // Pressing the label counts as pressing its slider. After that, one notch adds 5 % of 100,
        // taking 50 to 55.
        QTest::mousePress(label, Qt::LeftButton);
        QTest::mouseRelease(label, Qt::LeftButton);
        f.wheel(label, 120);
        QCOMPARE(f.slider->visualValue(), 55);
    }

    // Values set by the program never report a user action.
    void silentSettersEmitNothing()
    {
        SIntegerSliderFixture f;
        QSignalSpy changed(f.slider, qOverload<CCEDualString, int>(&COriginalSlider::parameterChanged));
        QSignalSpy manual(f.slider, &COriginalSlider::valueChangedManually);
        QSignalSpy updated(f.slider, &COriginalSlider::valueUpdated);
        f.slider->setVisualValue(70, false);
        f.slider->setQovIntegerValue(20, false);
        f.slider->setValue(QVariant(30), false);
        QCOMPARE(f.slider->visualValue(), 30);
        QCOMPARE(changed.size(), 0);
        // One valueUpdated for each of the three silent setters, so this signal still tells about
        // changes made without parameterChanged.
        QCOMPARE(updated.size(), 3);
        // Out of range or unchanged: nothing at all.
        f.slider->setVisualValue(130, false);
        f.slider->setVisualValue(30, false);
        QCOMPARE(updated.size(), 3);
        // With signals: the live value, still no user action.
        f.slider->setQovIntegerValue(40, true);
        f.slider->reset();
        // 40 comes from the setter and 50 from reset(), which returns to the default and reports
        // it, yet not as a user action.
        QCOMPARE(intValues(changed), (QList<int>{40, 50}));
        QCOMPARE(manual.size(), 0);
    }

    void doubleClickRestoresTheDefaultOnlyOnTheHandle()
    {
        SIntegerSliderFixture f;
        f.slider->setVisualValue(80, false);
        QSignalSpy manual(f.slider, &COriginalSlider::valueChangedManually);
        // The handle sits at 80, so a double click at 10 lands on the groove and must not count as
        // a finished action.
        QTest::mouseDClick(f.inner(), Qt::LeftButton, Qt::NoModifier, f.positionOf(10));
        QCOMPARE(manual.size(), 0);
        QTest::mouseDClick(f.inner(), Qt::LeftButton, Qt::NoModifier, f.handleCentre());
        QCOMPARE(f.slider->visualValue(), 50);
        // Asks for at least one report and not an exact number, since a simulated double click
        // also delivers ordinary press and release events.
        QVERIFY(manual.size() >= 1);
    }

    // Holding the label previews the slider at its default; releasing restores it.
    void labelPressPreviewsTheDefault()
    {
        SIntegerSliderFixture f;
        f.slider->setVisualValue(90, false);
        auto* label = qobject_cast<ResetLabel*>(f.slider->label());
        QVERIFY(label);
        QSignalSpy changed(f.slider, qOverload<CCEDualString, int>(&COriginalSlider::parameterChanged));
        label->press();
        QCOMPARE(f.slider->visualValue(), 50);
        label->release();
        QCOMPARE(f.slider->visualValue(), 90);
        // Both the preview and its end are reported as live changes, so listeners follow the value
        // to the default of 50 and back to 90.
        QCOMPARE(intValues(changed), (QList<int>{50, 90}));
        m_log.newLines();
        // Ends a preview that was never started. The slider has no stored value to go back to, so
        // it must log one line and keep 90. The log is read up to date just before, so that only
        // this step's lines are counted.
        emit label->reapplyCorrection();
        QCOMPARE(m_log.countNew(QStringLiteral("optional bug")), 1);
        QCOMPARE(f.slider->visualValue(), 90);
    }

    void mapperChoiceOfTheSliderData_data()
    {
        QTest::addColumn<int>("logicFrom");
        QTest::addColumn<int>("logicTo");
        QTest::addColumn<bool>("custom");
        // A logic range of 0 to 0 behaves as if none were given, and one equal to the visual range
        // needs no conversion. Only a different range gets the custom mapper.
        QTest::newRow("both zero") << 0 << 0 << false;
        QTest::newRow("same as visual") << -20 << 20 << false;
        QTest::newRow("other range") << -100 << 100 << true;
    }
    void mapperChoiceOfTheSliderData()
    {
        QFETCH(int, logicFrom);
        QFETCH(int, logicTo);
        QFETCH(bool, custom);
        CIntegerSlider slider;
        TSliderParams<int> params;
        params.visualFrom = -20;
        params.visualTo = 20;
        params.logicFrom = logicFrom;
        params.logicTo = logicTo;
        slider.sliderData().init(params);
        QCOMPARE(dynamic_cast<CIntCustomRangeMapper*>(slider.rangeMapper()) != nullptr, custom);
        QCOMPARE(slider.height(), 30);
        // The range from -20 to 20 is 40 wide, and 5 % of that is 2.
        QCOMPARE(slider.innerSlider()->pageStep(), 2);
    }

    // The float slider maps the float widened to double, and shows one decimal.
    void floatSliderValueAndText()
    {
        CFloatSlider slider;
        TSliderParams<double> params;
        params.visualFrom = 0;
        params.visualTo = 1000;
        params.logicFrom = 0.0;
        params.logicTo = 1.0;
        slider.sliderData().init(params);
        slider.setQovFloatValue(0.3f, false);
        // 0.3f widened to double is slightly above 0.3, so the expected value is computed from the
        // same widened number. Times 1000 it still rounds to 300.
        QCOMPARE(slider.visualValue(), qRound(double(0.3f) * 1000.0));
        slider.innerSlider()->setLocale(QLocale(QLocale::German));
        // The logic value is shown with the locale's decimal comma; after the switch below, the
        // text shows the slider position instead.
        QCOMPARE(slider.valueText(), QStringLiteral("0,3"));
        QCOMPARE(slider.getCEValue().AsDouble(), slider.sliderData().getLogicValue());
        slider.showVisualValueInText();
        QCOMPARE(slider.valueText(), QStringLiteral("300"));
    }

    void focusOrderIsCopiedToTheInnerSlider_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("assertions");
        QTest::newRow("two parts") << QStringLiteral("7,2") << 0;
        // With only one part, the number 7 is still copied to the inner slider, but one assertion
        // is logged.
        QTest::newRow("one part") << QStringLiteral("7") << 1;
    }
    void focusOrderIsCopiedToTheInnerSlider()
    {
        QFETCH(QString, order);
        QFETCH(int, assertions);
        CIntegerSlider slider;
        slider.setProperty("FocusOrder", order);
        m_log.newLines();
        slider.sliderData().init(TSliderParams<int>());
        QCOMPARE(slider.innerSlider()->property("settingsFocusNumber").toInt(), 7);
        QCOMPARE(m_log.countNew(QStringLiteral("ASSERT in")), assertions);
    }

    void exclusiveStateRoundTrip()
    {
        SIntegerSliderFixture f;
        f.slider->setVisualValue(64, false);
        f.slider->setVisible(false);
        const QByteArray bytes = f.slider->serializeExclusive();
        // The value comes first as four bytes, high byte first: 64 is 0x40, hence 00000040. The
        // last byte is the requested visibility, 00 because the slider was hidden.
        QCOMPARE(bytes, QByteArray::fromHex("0000004000"));
        SIntegerSliderFixture other;
        QSignalSpy changed(other.slider, qOverload<CCEDualString, int>(&COriginalSlider::parameterChanged));
        other.slider->deserializeExclusive(bytes);
        QCOMPARE(other.slider->visualValue(), 64);
        QVERIFY(!other.slider->isRequestedVisible());
        QCOMPARE(changed.size(), 0);
    }

    // Painting maths: the bar between zero mark and handle.
    void highlightBar_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<int>("x1");
        QTest::addColumn<int>("x2");
        QTest::addColumn<bool>("growsRight");
        // The track from 5 to 295 is 290 wide, so the zero mark at 50 lies at 5 + 145 = 150.
        // Position 75 gives 5 + 217.5 = 222.5, rounded to 223. Inverted, it is measured from the
        // right end: 295 - 217.5 = 77.5, rounded to 78.
        QTest::newRow("right of the zero mark") << 75 << false << 150 << 223 << true;
        QTest::newRow("left of the zero mark") << 20 << false << 63 << 150 << false;
        QTest::newRow("inverted") << 75 << true << 78 << 150 << false;
    }
    void highlightBar()
    {
        QFETCH(int, position);
        QFETCH(bool, inverted);
        QFETCH(int, x1);
        QFETCH(int, x2);
        QFETCH(bool, growsRight);
        const auto bar = sliderBar(5, 295, 0, 100, 50, position, inverted);
        QVERIFY(bar);
        QCOMPARE(bar->x1, x1);
        QCOMPARE(bar->x2, x2);
        QCOMPARE(bar->growsRight, growsRight);
    }
    void noBarAtTheZeroMarkOrOnAnEmptyRange()
    {
        QVERIFY(!sliderBar(5, 295, 0, 100, 50, 50, false));
        // With equal bounds there is no span to divide by, so the function has to return no bar
        // before it scales anything.
        QVERIFY(!sliderBar(5, 295, 40, 40, 40, 40, false));
    }

    void ticks()
    {
        QCOMPARE(sliderTickSpacing(300), 12);
        const SSliderTicks ticks = sliderTicks(300);
        QCOMPARE(ticks.major, (QList<int>{5, 295, 150}));
        // Minor ticks run outwards from the centre in steps of 12: 150 - 12 = 138, and so on down
        // to 18. The next would be 6, too close to the major tick at 5, and likewise 294 next to
        // 295. That leaves 11 on each side, 22 in all.
        QCOMPARE(ticks.minor.first(), 138);
        QVERIFY(ticks.minor.contains(18));
        QVERIFY(!ticks.minor.contains(6));
        QVERIFY(ticks.minor.contains(282));
        QVERIFY(!ticks.minor.contains(294));
        QCOMPARE(ticks.minor.size(), 22);
        // The centre of a width of 301 is 150.5, which rounds up to 151.
        QCOMPARE(sliderTicks(301).major.last(), 151);
    }

    // A slider of equal bounds paints without dividing by zero.
    void equalBoundsPaint()
    {
        CIntegerSlider slider;
        TSliderParams<int> params;
        params.visualFrom = 5;
        params.visualTo = 5;
        params.defaultValue = 5;
        params.logicFrom = 1;
        params.logicTo = 9;
        slider.sliderData().init(params);
        slider.resize(300, 30);
        // With no visual span to map from, the logic value falls back to the lower logic bound.
        QCOMPARE(slider.sliderData().getLogicValue(), 1);
        const QImage image = slider.grab().toImage();
        QVERIFY(!image.isNull());
    }

    // A row's slider passed over while the panel scrolls keeps its value and
    // leaves the wheel to the panel (Qt hands an ignored wheel event from the
    // system on to the parents, up to the scroll area); once clicked it takes
    // the wheel.
    void labeledSliderTakesTheWheelOnlyWhenFocused()
    {
        QScrollArea area;
        auto* row = new LabeledSlider;
        row->slider()->setRange(0, 100);
        row->slider()->setValue(50);
        showInTallPanel(area, row);
        QVERIFY(QTest::qWaitForWindowActive(&area));
        QSlider* slider = row->slider();
        // The window gave the first focusable widget its focus when it came up.
        slider->clearFocus();
        QVERIFY(!wheelDown(slider));
        QCOMPARE(slider->value(), 50);
        QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, slider->rect().center());
        QVERIFY(slider->hasFocus());
        // Read after the click, which may itself move the handle, so the last check sees only the
        // wheel's effect.
        const int clicked = slider->value();
        QVERIFY(wheelDown(slider));
        QVERIFY(slider->value() != clicked);
    }

    void labeledSliderState()
    {
        LabeledSlider row;
        row.setObjectNames(QStringLiteral("size"));
        QCOMPARE(row.resetButton()->objectName(), QStringLiteral("size_reset"));
        QCOMPARE(row.slider()->objectName(), QStringLiteral("size_slider"));
        row.slider()->setRange(0, 100);
        QSignalSpy changed(row.slider(), &QAbstractSlider::valueChanged);
        // The row stores its state as decimal text, unlike the integer slider above, which uses
        // binary. Restoring it must not emit valueChanged.
        row.deserializeExclusive("42");
        QCOMPARE(row.slider()->value(), 42);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(row.serializeExclusive(), QByteArray("42"));
        m_log.newLines();
        // Text that is not a number is rejected as a whole: the value stays 42 instead of becoming
        // 4, and one line is logged.
        row.deserializeExclusive("4x2");
        QCOMPARE(row.slider()->value(), 42);
        QCOMPARE(m_log.countNew(QStringLiteral("bug")), 1);
    }

    void bubbleFollowsFocusAndCanBeSwitchedOff()
    {
        SIntegerSliderFixture f;
        f.inner()->setFocus();
        // Focus may arrive only after the window becomes active, so this polls. The pointer is
        // tested first because there may be no bubble yet.
        QTRY_VERIFY(f.inner()->bubble() && f.inner()->bubble()->isVisible());
        QCOMPARE(f.inner()->bubble()->text(), QStringLiteral("50"));
        f.slider->setBubbleEnabled(false);
        QVERIFY(!f.inner()->bubble()->isVisible());
        // Takes the focus away and gives it back, because gaining focus is what shows the bubble;
        // once switched off, it has to stay hidden.
        f.inner()->clearFocus();
        f.inner()->setFocus();
        QVERIFY(!f.inner()->bubble()->isVisible());
    }

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_sliders")};
};

// Compares the brightness of the grabbed label and slider before and after disabling. Each must
// fall below 60 % of its enabled brightness, and enabling again must restore the slider's. The
// style sheet is applied before the window is shown, so all measurements use the same style.
void CSlidersTest::disabledSliderLooksDisabled()
{
    // In the program's dark style a disabled slider is visibly fainter: its
    // label, its bar and its handle.
    QWidget window;
    window.resize(400, 60);
    auto* layout = new QVBoxLayout(&window);
    auto* slider = new LabeledSlider(&window);
    slider->label()->setText(QStringLiteral("Opacity"));
    slider->slider()->setRange(0, 100);
    slider->slider()->setValue(80);
    layout->addWidget(slider);
    QOV_ztnv7::setCustomStyleSheet(&window, QOV_ztnv7::LoadBaseStyleSheets);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // How much light a part gives above the dark background (the part
    // alone: the value bubble over the slider comes and goes with focus).
    auto light = [](QWidget* part) {
        const QImage image = part->grab().toImage();
        double sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += std::max(0, qGray(image.pixel(x, y)) - 50);
        return sum;
    };
    QWidget* label = slider->label();
    QWidget* inner = slider->slider();
    const double labelOn = light(label);
    const double sliderOn = light(inner);
    // Guards the ratios below: if nothing were painted, the brightness would be 0 and the
    // comparison would say nothing about fading.
    QVERIFY(labelOn > 0 && sliderOn > 0);
    slider->setEnabled(false);
    QVERIFY2(light(label) < labelOn * 0.6, qPrintable(QString("label %1 -> %2").arg(labelOn).arg(light(label))));
    QVERIFY2(light(inner) < sliderOn * 0.6, qPrintable(QString("slider %1 -> %2").arg(sliderOn).arg(light(inner))));
    slider->setEnabled(true);
    QCOMPARE(light(inner), sliderOn);
}

QOV_TEST_MAIN(CSlidersTest)
#include "tst_sliders.moc"
