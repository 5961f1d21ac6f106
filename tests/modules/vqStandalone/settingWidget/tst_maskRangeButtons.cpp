/*
 * Drives MaskRangeWidget with clicks, hover events and picked grey levels and checks what comes
 * back: the four edges sent with `selected`, or the colour a zone paints. The edges follow the
 * grey scale from 0 to 1: the fade-in lies between l1 and l2, the full band between l2 and r1, the
 * fade-out between r1 and r2. The tests that need a widget build their own, so no state passes
 * from one to the next.
 */
#include <qovTestSupport.h>
#include <settingWidget/MaskRangeWidget.h>

#include <QSignalSpy>
#include <QTest>

#include <cmath>

// The zone buttons of the mask palette: each click proposes its band of
// the grey scale, with a 0.1 fade on each side clamped to 0..1.
class CMaskRangeButtonsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once for each row
    // made there, so the two must be renamed together.
    void clickProposesTheZonesBand_data();
    void clickProposesTheZonesBand();
    void onlyALeftPressProposes_data();
    void onlyALeftPressProposes();
    void zoneUnderThePointerIsTintedRed_data();
    void zoneUnderThePointerIsTintedRed();
    void middleZoneIsANewMasksRange();
    void pickedGreyProposesAZoneAroundIt_data();
    void pickedGreyProposesAZoneAroundIt();
};

void CMaskRangeButtonsTest::clickProposesTheZonesBand_data()
{
    QTest::addColumn<int>("zone");
    QTest::addColumn<double>("l1");
    QTest::addColumn<double>("l2");
    QTest::addColumn<double>("r1");
    QTest::addColumn<double>("r2");
    QTest::newRow("black, fade-in clamped") << 0 << 0.0 << 0.0 << 23 / 255.0 << 23 / 255.0 + 0.1;
    // Level 24 is 0.094 on the scale, less than the fade of 0.1, so l1 would fall below zero and
    // is held at 0.
    QTest::newRow("second, fade-in clamped") << 1 << 0.0 << 24 / 255.0 << 46 / 255.0 << 46 / 255.0 + 0.1;
    QTest::newRow("middle, wider band") << 5 << 116 / 255.0 - 0.1 << 116 / 255.0 << 140 / 255.0 << 140 / 255.0 + 0.1;
    // Level 232 is 0.910; with the fade added it would be 1.010, so r2 is held at 1.
    QTest::newRow("ninth, fade-out clamped") << 9 << 210 / 255.0 - 0.1 << 210 / 255.0 << 232 / 255.0 << 1.0;
    QTest::newRow("white") << 10 << 233 / 255.0 - 0.1 << 233 / 255.0 << 1.0 << 1.0;
}

void CMaskRangeButtonsTest::clickProposesTheZonesBand()
{
    QFETCH(int, zone);
    QFETCH(double, l1);
    QFETCH(double, l2);
    QFETCH(double, r1);
    QFETCH(double, r2);
    MaskRangeWidget buttons;
    QSignalSpy selected(&buttons, &MaskRangeWidget::selected);
    QVERIFY(buttons.zoneButton(zone));
    QCOMPARE(buttons.zoneButton(zone)->text(), QString::number(zone));
    QTest::mouseClick(buttons.zoneButton(zone), Qt::LeftButton);
    // Checked before the first entry is taken, since constFirst() must not be called on an empty
    // list. It also rules out a second proposal from the release.
    QCOMPARE(selected.size(), 1);
    const QList<QVariant> range = selected.constFirst();
    // QCOMPARE allows doubles a relative tolerance, which shrinks to nothing at zero: a clamped
    // side has to be exactly 0.0, not merely close to it.
    QCOMPARE(range.at(0).toDouble(), l1);
    QCOMPARE(range.at(1).toDouble(), l2);
    QCOMPARE(range.at(2).toDouble(), r1);
    QCOMPARE(range.at(3).toDouble(), r2);
}

void CMaskRangeButtonsTest::onlyALeftPressProposes_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("proposals");
    QTest::newRow("left") << Qt::LeftButton << 1;
    QTest::newRow("right") << Qt::RightButton << 0;
    QTest::newRow("middle") << Qt::MiddleButton << 0;
}

void CMaskRangeButtonsTest::onlyALeftPressProposes()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, proposals);
    MaskRangeWidget buttons;
    QSignalSpy selected(&buttons, &MaskRangeWidget::selected);
    // The press proposes, before any release.
    QTest::mousePress(buttons.findChild<QWidget*>(QStringLiteral("maskZone3")), button);
    QCOMPARE(selected.size(), proposals);
}

void CMaskRangeButtonsTest::zoneUnderThePointerIsTintedRed_data()
{
    // The zone's grey at rest; under the pointer its red grows by 30 on the
    // two darkest zones, by 20 on the others, never past 255.
    QTest::addColumn<int>("zone");
    QTest::addColumn<QColor>("rest");
    QTest::addColumn<QColor>("hovered");
    QTest::newRow("black") << 0 << QColor(11, 11, 11) << QColor(41, 11, 11);
    QTest::newRow("second") << 1 << QColor(35, 35, 35) << QColor(65, 35, 35);
    QTest::newRow("third") << 2 << QColor(58, 58, 58) << QColor(78, 58, 58);
    // 243 + 20 would be 263, so red stops at 255 while green and blue keep the resting grey.
    QTest::newRow("white, red capped") << 10 << QColor(243, 243, 243) << QColor(255, 243, 243);
}

void CMaskRangeButtonsTest::zoneUnderThePointerIsTintedRed()
{
    QFETCH(int, zone);
    QFETCH(QColor, rest);
    QFETCH(QColor, hovered);
    MaskRangeWidget buttons;
    buttons.resize(440, 40);
    // Away from the pointer: only the events below hover it.
    buttons.move(QCursor::pos() + QPoint(100, 100));
    buttons.show();
    QVERIFY(QTest::qWaitForWindowExposed(&buttons));
    auto* button = buttons.findChild<QWidget*>(QStringLiteral("maskZone%1").arg(zone));
    QVERIFY(button);
    // A corner pixel: the number is drawn in the middle.
    const auto shown = [button] { return button->grab().toImage().pixelColor(2, 2); };
    QCOMPARE(shown(), rest);
    // The enter and leave events are sent straight to the button and handled before sendEvent
    // returns. The last comparison shows that the tint goes away again and does not stay after the
    // first hover.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), button->mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(button, &enter);
    QCOMPARE(shown(), hovered);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    QCOMPARE(shown(), rest);
}

void CMaskRangeButtonsTest::middleZoneIsANewMasksRange()
{
    QCOMPARE(MaskRangeWidget::zoneRange(5), TrapezoidPoints::defaultRange());
    // Zones count from 0, so kZoneCount is the first number past the end and has to give a null
    // button.
    QVERIFY(!MaskRangeWidget().zoneButton(MaskRangeWidget::kZoneCount));
}

void CMaskRangeButtonsTest::pickedGreyProposesAZoneAroundIt_data()
{
    // A band one zone (23 levels) wide centred on the grey, computed in
    // float as the picked level comes, with the buttons' fades.
    const double half = double(0.5f * (23.f / 255.f));
    QTest::addColumn<float>("grey");
    QTest::addColumn<double>("l1");
    QTest::addColumn<double>("l2");
    QTest::addColumn<double>("r1");
    QTest::addColumn<double>("r2");
    QTest::newRow("black: left side clamped") << 0.f << 0.0 << 0.0 << half << half + 0.1;
    QTest::newRow("middle grey") << 0.5f << 0.5 - half - 0.1 << 0.5 - half << 0.5 + half << 0.5 + half + 0.1;
    QTest::newRow("white: right side clamped") << 1.f << 1 - half - 0.1 << 1 - half << 1.0 << 1.0;
}

void CMaskRangeButtonsTest::pickedGreyProposesAZoneAroundIt()
{
    QFETCH(float, grey);
    QFETCH(double, l1);
    QFETCH(double, l2);
    QFETCH(double, r1);
    QFETCH(double, r2);
    MaskRangeWidget buttons;
    QSignalSpy selected(&buttons, &MaskRangeWidget::selected);
    // The call itself has to emit `selected`, once and without any mouse event.
    buttons.setStateFromGrayLevel(grey);
    QCOMPARE(selected.size(), 1);
    const QList<QVariant> range = selected.constFirst();
    const double expected[] = {l1, l2, r1, r2};
    for (int i = 0; i < 4; ++i)
        QVERIFY2(std::abs(range.at(i).toDouble() - expected[i]) < 1e-6,
                 qPrintable(QString("%1: %2, not %3").arg(i).arg(range.at(i).toDouble()).arg(expected[i])));
}

QOV_TEST_MAIN(CMaskRangeButtonsTest)
#include "tst_maskRangeButtons.moc"
