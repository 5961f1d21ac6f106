/*
 * Checks the float tables that hold tone curves: which constructor arguments give a valid table,
 * what CalculateToneCurve writes into one from a list of anchors, and what ToneCurveAt reads
 * between and beyond the levels. Calculations work on a table filled beforehand with a known
 * value, which lets the refusal test see that nothing was written. A test with a _data partner
 * runs once for each row the partner adds.
 */
#include <qovTestSupport.h>

#include <Qov/ToneCurve.h>

#include <QtTest>

#include <algorithm>

namespace {

Qov::Lut filledTable(float value)
{
    Qov::Lut table(Qov::kSampleTypeFloat32, 256, Qov::Lut::kLutInitZero);
    std::fill_n(table.Buffer(), table.Count(), value);
    return table;
}

} // namespace

class CToneCurveTableTest : public QObject
{
    Q_OBJECT

private slots:
    void tableKinds_data();
    void tableKinds();
    void refusedCalculationKeepsTable_data();
    void refusedCalculationKeepsTable();
    void outputScaleScalesLevels();
    void valueBetweenLevelsIsLinear();
};

void CToneCurveTableTest::tableKinds_data()
{
    QTest::addColumn<int>("sampleType");
    QTest::addColumn<unsigned>("count");
    QTest::addColumn<int>("init");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<float>("entry10");
    QTest::newRow("identity") << int(Qov::kSampleTypeFloat32) << 256u << int(Qov::Lut::kLutInitIdentity) << true
                              << 10.f;
    QTest::newRow("zero") << int(Qov::kSampleTypeFloat32) << 256u << int(Qov::Lut::kLutInitZero) << true << 0.f;
    QTest::newRow("8-bit refused") << int(Qov::kSampleTypeUInt8) << 256u << int(Qov::Lut::kLutInitIdentity) << false
                                   << 0.f;
    QTest::newRow("no entries") << int(Qov::kSampleTypeFloat32) << 0u << int(Qov::Lut::kLutInitIdentity) << false
                                << 0.f;
}

void CToneCurveTableTest::tableKinds()
{
    QFETCH(int, sampleType);
    QFETCH(unsigned, count);
    QFETCH(int, init);
    QFETCH(bool, valid);
    QFETCH(float, entry10);
    const Qov::Lut table(Qov::SampleType(sampleType), count, Qov::Lut::LutInit(init));
    QCOMPARE(table.IsValid(), valid);
    // A refused table reports 0 entries, not the count asked for, so entry 10 may be read only
    // when the table is valid.
    QCOMPARE(table.Count(), valid ? count : 0u);
    if (valid)
        QCOMPARE(table[10], entry10);
}

void CToneCurveTableTest::refusedCalculationKeepsTable_data()
{
    QTest::addColumn<QList<QPoint>>("anchors");
    QTest::addColumn<float>("scale");
    QTest::addColumn<unsigned>("count");
    QTest::newRow("one anchor") << QList<QPoint>{{10, 10}} << 1.f << 256u;
    QTest::newRow("x going back") << QList<QPoint>{{0, 0}, {128, 100}, {100, 200}, {255, 255}} << 1.f << 256u;
    QTest::newRow("same x twice") << QList<QPoint>{{0, 0}, {128, 100}, {128, 200}} << 1.f << 256u;
    QTest::newRow("zero scale") << QList<QPoint>{{0, 0}, {255, 255}} << 0.f << 256u;
    // Anchors and scale are acceptable here, so the length alone causes the refusal: levels 0 to
    // 255 need 256 entries.
    QTest::newRow("table too short") << QList<QPoint>{{0, 0}, {255, 255}} << 1.f << 255u;
}

void CToneCurveTableTest::refusedCalculationKeepsTable()
{
    QFETCH(QList<QPoint>, anchors);
    QFETCH(float, scale);
    QFETCH(unsigned, count);
    std::vector<Qov::PointI> points;
    for (const QPoint& p : anchors)
        points.emplace_back(p.x(), p.y());
    Qov::Lut table(Qov::kSampleTypeFloat32, count, Qov::Lut::kLutInitZero);
    // 7 differs from the zero initialisation, so clearing the table before refusing would fail the
    // test too.
    std::fill_n(table.Buffer(), count, 7.f);
    QVERIFY(!Qov::CalculateToneCurve(points, scale, table));
    QVERIFY(std::all_of(table.Buffer(), table.Buffer() + count, [](float v) { return v == 7.f; }));
}

void CToneCurveTableTest::outputScaleScalesLevels()
{
    // A scale of 1/255 gives the same curve in 0..1 units.
    const std::vector<Qov::PointI> anchors{{0, 10}, {100, 60}, {200, 220}, {255, 240}};
    Qov::Lut levels = filledTable(-1.f);
    Qov::Lut fractions = filledTable(-1.f);
    QVERIFY(Qov::CalculateToneCurve(anchors, 1.f, levels));
    QVERIFY(Qov::CalculateToneCurve(anchors, 1.f / 255.f, fractions));
    // Entry 100 sits on the anchor {100, 60}, so the expected value involves no interpolation.
    QCOMPARE(levels[100], 60.f);
    // Entry 100 of fractions is about 60 / 255 = 0.2353; times 255 it is 60 again, and the
    // tolerance absorbs float rounding.
    for (unsigned i = 0; i < 256; ++i)
        QVERIFY(std::abs(fractions[i] * 255.f - levels[i]) < 1e-3f);
}

void CToneCurveTableTest::valueBetweenLevelsIsLinear()
{
    const Qov::Lut table(Qov::kSampleTypeFloat32, 256, Qov::Lut::kLutInitIdentity);
    Qov::Lut curve = filledTable(0.f);
    QVERIFY(Qov::CalculateToneCurve({{0, 255}, {255, 0}}, 1.f, curve));
    // 12.25 lies a quarter of the way from entry 12 to entry 13: 12 + 0.25 * (13 - 12) = 12.25.
    QCOMPARE(Qov::ToneCurveAt(table, 12.25f), 12.25f);
    // The curve falls from 255 to 0, so the two clamped ends can be told apart: 300 reads the last
    // entry and -4 the first.
    QCOMPARE(Qov::ToneCurveAt(curve, 300.f), 0.f);
    QCOMPARE(Qov::ToneCurveAt(curve, -4.f), 255.f);
    // A 16-entry table gives 0 even for an input inside its index range.
    QCOMPARE(Qov::ToneCurveAt(Qov::Lut(Qov::kSampleTypeFloat32, 16, Qov::Lut::kLutInitIdentity), 3.f), 0.f);
}

QOV_TEST_GUILESS_MAIN(CToneCurveTableTest)
#include "tst_toneCurveTable.moc"
