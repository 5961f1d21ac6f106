#include <qovTestSupport.h>
#include <settingWidget/MaskRangeWidget.h>

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

// The zone buttons of the mask palette: each click proposes its band of
// the grey scale, with a 0.1 fade on each side clamped to 0..1.
class CMaskRangeButtonsTest : public QObject
{
    Q_OBJECT

private slots:
    void clickProposesTheZonesBand_data();
    void clickProposesTheZonesBand();
    void middleZoneIsANewMasksRange();
};

void CMaskRangeButtonsTest::clickProposesTheZonesBand_data()
{
    QTest::addColumn<int>("zone");
    QTest::addColumn<double>("l1");
    QTest::addColumn<double>("l2");
    QTest::addColumn<double>("r1");
    QTest::addColumn<double>("r2");
    QTest::newRow("black, fade-in clamped") << 0 << 0.0 << 0.0 << 23 / 255.0 << 23 / 255.0 + 0.1;
    QTest::newRow("second, fade-in clamped") << 1 << 0.0 << 24 / 255.0 << 46 / 255.0 << 46 / 255.0 + 0.1;
    QTest::newRow("middle, wider band") << 5 << 116 / 255.0 - 0.1 << 116 / 255.0 << 140 / 255.0 << 140 / 255.0 + 0.1;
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
    QCOMPARE(selected.size(), 1);
    const QList<QVariant> range = selected.constFirst();
    QCOMPARE(range.at(0).toDouble(), l1);
    QCOMPARE(range.at(1).toDouble(), l2);
    QCOMPARE(range.at(2).toDouble(), r1);
    QCOMPARE(range.at(3).toDouble(), r2);
}

void CMaskRangeButtonsTest::middleZoneIsANewMasksRange()
{
    QCOMPARE(MaskRangeWidget::zoneRange(5), TrapezoidPoints::defaultRange());
    QVERIFY(!MaskRangeWidget().zoneButton(MaskRangeWidget::kZoneCount));
}

QOV_TEST_MAIN(CMaskRangeButtonsTest)
#include "tst_maskRangeButtons.moc"
