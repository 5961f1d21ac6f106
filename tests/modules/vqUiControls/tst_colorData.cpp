// Toning colours between the units the user sees and Qt's HSL components.

#include <colorTable/colorData.h>

#include <logCapture.h>
#include <qovTestSupport.h>

#include <QtTest>

// Covers both directions of the unit conversion, then ColorData built from a QColor and turned
// back, its use in a QVariant, and the limits of each component.
class TestColorData : public QObject
{
    Q_OBJECT

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_colorData")};

private slots:
    void initTestCase() { m_log.start(); }

    // The display value is min + normalized * (max - min), rounded to a whole number. Hue 0.5
    // gives -180 + 180 = 0, and lightness 0.5 gives 0 + 100 = 100.
    void toDisplay_data()
    {
        QTest::addColumn<double>("normalized");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("display");
        QTest::newRow("hue 0") << 0.0 << -180 << 180 << -180;
        QTest::newRow("hue 1") << 1.0 << -180 << 180 << 180;
        QTest::newRow("hue 0.5") << 0.5 << -180 << 180 << 0;
        // -0.5 rounds away from zero.
        QTest::newRow("saturation 0.4975") << 0.4975 << -100 << 100 << -1;
        // -100 + 0.505 * 200 = 1, the positive neighbour of the row above.
        QTest::newRow("saturation 0.505") << 0.505 << -100 << 100 << 1;
        QTest::newRow("lightness 0.5") << 0.5 << 0 << 200 << 100;
    }
    void toDisplay()
    {
        QFETCH(double, normalized);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, display);
        m_log.newLines();
        QCOMPARE(ColorDataConversion::normalizedToDisplay(normalized, min, max), display);
        QCOMPARE(m_log.countNew(QStringLiteral("ASSERT")), 0);
    }

    // The inverse, (display - min) / (max - min): hue 0 gives 180 / 360 = 0.5. The last column
    // tells whether the input lies outside its range and must be logged.
    void toNormalized_data()
    {
        QTest::addColumn<int>("display");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<float>("normalized");
        QTest::addColumn<bool>("outOfRange");
        QTest::newRow("hue 0") << 0 << -180 << 180 << 0.5f << false;
        QTest::newRow("hue -180") << -180 << -180 << 180 << 0.0f << false;
        QTest::newRow("saturation -100") << -100 << -100 << 100 << 0.0f << false;
        QTest::newRow("saturation 100") << 100 << -100 << 100 << 1.0f << false;
        QTest::newRow("lightness 200") << 200 << 0 << 200 << 1.0f << false;
        // Converted all the same, with the assertion logged.
        QTest::newRow("hue 181") << 181 << -180 << 180 << 361.0f / 360.0f << true;
    }
    void toNormalized()
    {
        QFETCH(int, display);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(float, normalized);
        QFETCH(bool, outOfRange);
        m_log.newLines();
        QCOMPARE(ColorDataConversion::displayToNormalized(display, min, max), normalized);
        // Exactly one line for a value out of range and none otherwise, so a needless assertion
        // fails the test as well.
        QCOMPARE(m_log.countNew(QStringLiteral("ASSERT in")), outOfRange ? 1 : 0);
    }

    void outOfRangeNormalizedIsConvertedAndLogged()
    {
        m_log.newLines();
        // -100 + 1.5 * 200 = 200: the value goes past the maximum of 100 instead of stopping
        // there, so callers can't rely on the conversion to limit it.
        QCOMPARE(ColorDataConversion::normalizedToDisplay(1.5, -100, 100), 200);
        const QStringList lines = m_log.newLines();
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().contains(QStringLiteral("normalizedToDisplay")));
        QVERIFY(lines.first().contains(QStringLiteral("ASSERT in")));
    }

    void fromQColor_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("hue");
        QTest::addColumn<int>("saturation");
        QTest::addColumn<int>("lightness");
        // The largest component is 141 and the smallest 119. Lightness is 130 / 255 * 200, about
        // 102; saturation is 22 / 250 * 200 - 100, about -82; the hue of about 125.5 degrees
        // becomes -54.5 and rounds to -55.
        QTest::newRow("green-grey") << QColor(119, 141, 121) << -55 << -82 << 102;
        // Red has Qt hue 0, the lower end of the display range, so it shows as -180 and not as 0.
        QTest::newRow("pure red") << QColor(255, 0, 0) << -180 << 100 << 100;
        // No HSL hue: hue 0, never the -540 of converting Qt's -1.
        QTest::newRow("grey") << QColor(128, 128, 128) << 0 << -100 << 100;
        QTest::newRow("black") << QColor(0, 0, 0) << 0 << -100 << 0;
    }
    void fromQColor()
    {
        QFETCH(QColor, color);
        QFETCH(int, hue);
        QFETCH(int, saturation);
        QFETCH(int, lightness);
        m_log.newLines();
        const ColorData data(color);
        QVERIFY(data.isValid());
        QCOMPARE(data.hue, hue);
        QCOMPARE(data.saturation, saturation);
        QCOMPARE(data.lightness, lightness);
        // Colours without a hue must not reach the conversion with Qt's -1, which would log an
        // assertion.
        QCOMPARE(m_log.countNew(QStringLiteral("ASSERT")), 0);
    }

    void invalidColours()
    {
        // Braces are needed here: with round brackets the line would declare a function.
        const ColorData fromInvalid{QColor()};
        QVERIFY(!fromInvalid.isValid());
        // An invalid colour must give the same data as the default constructor, so the two can be
        // compared directly.
        QCOMPARE(fromInvalid, ColorData());
        QVERIFY(!ColorData().toQColor().isValid());
    }

    void roundTripKeepsHueAndSaturation()
    {
        // Lightness 100 is the middle of its range. At 0 or 200 the colour is black or white, and
        // hue and saturation could not be recovered from it.
        const ColorData teal(true, 17, 40, 100);
        const ColorData back(teal.toQColor());
        QCOMPARE(back.hue, teal.hue);
        QCOMPARE(back.saturation, teal.saturation);
        QCOMPARE(back.lightness, 100);
    }

    void travelsInQVariantByName()
    {
        // Looking a type up by name works only once it is registered, so this is checked before
        // fromValue is used here.
        QVERIFY(QMetaType::fromName("ColorData").isValid());
        const QVariant value = QVariant::fromValue(ColorData(true, -30, 20, 100));
        QCOMPARE(value.value<ColorData>(), ColorData(true, -30, 20, 100));
    }

    // Both ends of each range are included: hue -180 to 180, saturation -100 to 100, lightness 0
    // to 200. The rows sit on the ends and just past them, so an off-by-one in a comparison shows
    // up.
    void rangeTests_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("hue");
        QTest::addColumn<bool>("saturation");
        QTest::addColumn<bool>("lightness");
        QTest::newRow("-181") << -181 << false << false << false;
        QTest::newRow("-180") << -180 << true << false << false;
        QTest::newRow("-100") << -100 << true << true << false;
        QTest::newRow("-1") << -1 << true << true << false;
        QTest::newRow("0") << 0 << true << true << true;
        QTest::newRow("100") << 100 << true << true << true;
        QTest::newRow("101") << 101 << true << false << true;
        QTest::newRow("180") << 180 << true << false << true;
        QTest::newRow("200") << 200 << false << false << true;
        QTest::newRow("201") << 201 << false << false << false;
    }
    void rangeTests()
    {
        QFETCH(int, value);
        QFETCH(bool, hue);
        QFETCH(bool, saturation);
        QFETCH(bool, lightness);
        QCOMPARE(ColorData::isHueValid(value), hue);
        QCOMPARE(ColorData::isSaturationValid(value), saturation);
        QCOMPARE(ColorData::isLightnessValid(value), lightness);
    }
};

QOV_TEST_MAIN(TestColorData)
#include "tst_colorData.moc"
