/*
 * Checks tone curves at three stages: reading a point array into anchors, drawing the 256-entry
 * table from anchors, and rendering a picture with the "toneCurve" operation. Anchors and table
 * entries are levels from 0 to 255, while pictures hold linear light, so the render tests convert
 * with a power of 2.2 on the way in and out. The last test ties the stages together by comparing
 * rendered levels with the drawn table for the same array.
 */
#include <qovTestSupport.h>

#include "opTestImage.h"

#include <Qov/ToneCurve.h>

using namespace opTest;

namespace {

// Draws the table for a flat list of x, y pairs between 0 and 1. The table is filled with -1
// beforehand, a level no curve has, so an entry left unwritten shows up in the comparisons.
Qov::Lut levelsOf(const std::vector<double>& values)
{
    Qov::Lut levels(Qov::kSampleTypeFloat32, 256, Qov::Lut::kLutInitZero);
    std::fill_n(levels.Buffer(), 256, -1.f);
    Qov::CalculateToneCurve(Qov::ToneCurveAnchors(values), 1.f, levels);
    return levels;
}

} // namespace

class CToneCurveTest : public QObject
{
    Q_OBJECT

private slots:
    void anchorsFromArray_data();
    void anchorsFromArray();
    void curvePassesThroughAnchors();
    void curveHasNoOvershoot();
    void identityCurveIsNoOp();
    void curveThroughMidPointBrightensGrey();
    void channelCurvesComposeWithMaster();
    void operationRendersTheDrawnTable_data();
    void operationRendersTheDrawnTable();
};

void CToneCurveTest::anchorsFromArray_data()
{
    QTest::addColumn<QString>("array");
    QTest::addColumn<QString>("anchors");
    QTest::newRow("identity") << "{0, 0, 1, 1}"
                              << "0,0 255,255";
    // A single pair gets both end points added. Levels are rounded from value * 255, halves
    // upwards: 0.2 gives 51 and 0.3 gives 76.5, hence 77.
    QTest::newRow("one pair completed") << "{0.2, 0.3}"
                                        << "0,0 51,77 255,255";
    // An incomplete pair gives no anchors at all, rather than the pairs read before it.
    QTest::newRow("odd count") << "{0, 0, 1}"
                               << "";
    QTest::newRow("single value") << "{0.5}"
                                  << "";
    // Of two points at x = 0.5 the first in the array stays, so the level is 153 (0.6) and not the
    // later 0.1.
    QTest::newRow("later duplicate x dropped") << "{0, 0, 0.5, 0.6, 0.5, 0.1, 1, 1}"
                                               << "0,0 128,153 255,255";
    QTest::newRow("sorted by x") << "{1, 1, 0, 0.2}"
                                 << "0,51 255,255";
    // Two given pairs are not completed with corners: the curve may start at level 26 and end at
    // 230.
    QTest::newRow("end anchors moved in") << "{0.1, 0, 0.9, 1}"
                                          << "26,0 230,255";
}

void CToneCurveTest::anchorsFromArray()
{
    // Point arrays are read as the curve editor reads them: pairs, completed, rounded to whole levels.
    QFETCH(QString, array);
    QFETCH(QString, anchors);
    std::vector<double> values;
    // The Lua reader takes a whole table, so the array is wrapped as the value of a key and
    // fetched again.
    for (const Qov::Value& v : dictionary("{a = " + array + "}").GetValueForKey("a").AsValueArray())
        values.push_back(v.AsDouble());
    QStringList got;
    for (const Qov::PointI& anchor : Qov::ToneCurveAnchors(values))
        got << QString("%1,%2").arg(anchor.x).arg(anchor.y);
    QCOMPARE(got.join(' '), anchors);
}

void CToneCurveTest::curvePassesThroughAnchors()
{
    // The drawn table goes exactly through every anchor and is flat outside the first and last anchor.
    const auto levels = levelsOf({0.1, 0.05, 0.3, 0.5, 0.7, 0.6, 0.9, 0.95});
    // The x values 0.1, 0.3, 0.7 and 0.9 round to the entries 26, 77, 179 and 230. The y values
    // round too, so the entry for 0.05 holds 13, not 12.75.
    QCOMPARE(levels[26], float(std::lround(0.05 * 255)));
    QCOMPARE(levels[77], float(std::lround(0.5 * 255)));
    QCOMPARE(levels[179], float(std::lround(0.6 * 255)));
    QCOMPARE(levels[230], float(std::lround(0.95 * 255)));
    QCOMPARE(levels[0], levels[26]);
    QCOMPARE(levels[255], levels[230]);
    Qov::Lut untouched(Qov::kSampleTypeFloat32, 256, Qov::Lut::kLutInitZero);
    std::fill_n(untouched.Buffer(), 256, 7.f);
    // One anchor is too few for a curve: the call returns false and must leave the caller's table
    // as it was, here still 7.
    QVERIFY(!Qov::CalculateToneCurve({{10, 10}}, 1.f, untouched));
    QCOMPARE(untouched[0], 7.f);
}

void CToneCurveTest::curveHasNoOvershoot()
{
    // Between two anchors the curve stays between their levels, also next to a sharp bend.
    const auto levels = levelsOf({0, 0, 0.2, 0.8, 0.3, 0.82, 1, 1});
    // The steep first part ends at entry 51 with level 204, and the next anchor is entry 77 with
    // level 209. A smooth curve that swung past the bend would leave this band.
    for (int x = 51; x <= 77; ++x)
        QVERIFY(levels[unsigned(x)] >= 204.f && levels[unsigned(x)] <= 209.f);
    // The anchors rise from left to right, so the table may not fall anywhere.
    for (int x = 1; x < 256; ++x)
        QVERIFY(levels[unsigned(x)] >= levels[unsigned(x) - 1]);
}

void CToneCurveTest::identityCurveIsNoOp()
{
    // Identity curves on all four channels leave the operation neutral and the picture unchanged.
    auto op = operation("toneCurve");
    // The red curve has an extra point on the diagonal, which must still be recognised as
    // identity.
    QVERIFY(op->prepare(dictionary("{ToneCurveActive = true, ToneCurveMasterPoints = {0, 0, 1, 1}, "
                                   "ToneCurveRedPoints = {0, 0, 0.5, 0.5, 1, 1}}"),
                        Qov::CImageInfo{}));
    QVERIFY(op->isNeutral());
    CImage input = scene(20, 20);
    const CImage output = render(*op, input);
    QVERIFY(output.pixels == input.pixels);
}

void CToneCurveTest::curveThroughMidPointBrightensGrey()
{
    // A master curve through (0.5, 0.6) turns encoded mid-grey 0.5 into about 0.6 on all channels.
    auto op = operation("toneCurve");
    QVERIFY(op->prepare(dictionary("{ToneCurveMasterPoints = {0, 0, 0.5, 0.6, 1, 1}}"), Qov::CImageInfo{}));
    QVERIFY(!op->isNeutral());
    // The curve works on encoded values, so the pixel is the linear value that encodes to 0.5,
    // about 0.218.
    const float midGrey = float(std::pow(0.5, 2.2));
    CImage input(2, 1, {midGrey, midGrey, midGrey});
    // The second pixel covers the ends: black and white stay in place, and 2.0, above white,
    // passes through instead of being clipped to 1.
    input.set(1, 0, {0.f, 1.f, 2.f});
    const CImage output = render(*op, input);
    for (int c = 0; c < 3; ++c)
        QVERIFY(std::abs(std::pow(output.at(0, 0)[c], 1 / 2.2) - 0.6) < 0.005);
    QVERIFY(std::abs(output.at(1, 0)[0]) < 1e-6f);
    QVERIFY(std::abs(output.at(1, 0)[1] - 1.f) < 1e-4f);
    QVERIFY(std::abs(output.at(1, 0)[2] - 2.f) < 1e-3f);
}

void CToneCurveTest::channelCurvesComposeWithMaster()
{
    // The red curve acts on red only, and the master curve follows it.
    auto op = operation("toneCurve");
    QVERIFY(op->prepare(dictionary("{ToneCurveRedPoints = {0, 0, 0.5, 0.7, 1, 1}, "
                                   "ToneCurveMasterPoints = {0, 0, 0.7, 0.5, 1, 1}}"),
                        Qov::CImageInfo{}));
    const float midGrey = float(std::pow(0.5, 2.2));
    CImage input(1, 1, {midGrey, midGrey, midGrey});
    const CRgb c = render(*op, input).at(0, 0);
    // red: 0.5 -> 0.7 -> 0.5 through the master; green and blue only through the master.
    QVERIFY(std::abs(std::pow(c[0], 1 / 2.2) - 0.5) < 0.01);
    // Green and blue meet the master alone. A straight line from (0, 0) to (0.7, 0.5) would put
    // 0.5 at about 0.36, against the bound of 0.4.
    QVERIFY(std::pow(c[1], 1 / 2.2) < 0.4);
    QCOMPARE(c[1], c[2]);
}

void CToneCurveTest::operationRendersTheDrawnTable_data()
{
    QTest::addColumn<QString>("array");
    QTest::newRow("darker mid-tones") << "{0, 0, 0.5, 0.25, 1, 1}";
    QTest::newRow("s-curve") << "{0, 0, 0.25, 0.15, 0.75, 0.85, 1, 1}";
    QTest::newRow("raised black, lowered white") << "{0, 0.2, 0.6, 0.5, 1, 0.8}";
    QTest::newRow("flat middle") << "{0, 0, 0.3, 0.5, 0.7, 0.5, 1, 1}";
}

void CToneCurveTest::operationRendersTheDrawnTable()
{
    // Every level of a grey ramp comes out of the operation at the level of
    // the table the curve editor draws (the editor samples the same table).
    QFETCH(QString, array);
    std::vector<double> values;
    for (const Qov::Value& v : dictionary("{a = " + array + "}").GetValueForKey("a").AsValueArray())
        values.push_back(v.AsDouble());
    const Qov::Lut drawn = levelsOf(values);
    auto op = operation("toneCurve");
    QVERIFY(op->prepare(dictionary("{ToneCurveMasterPoints = " + array + "}"), Qov::CImageInfo{}));
    CImage ramp(256, 1);
    for (int level = 0; level < 256; ++level) {
        // Each column holds the linear value of its own level, so column n must come out at table
        // entry n.
        const float linear = float(std::pow(level / 255.0, 2.2));
        ramp.set(level, 0, {linear, linear, linear});
    }
    const CImage output = render(*op, ramp);
    for (int level = 0; level < 256; ++level) {
        // The clamp comes before the power, since a negative base with a fractional exponent gives
        // NaN. Green can stand for the pixel because the ramp is grey and just the master curve is
        // set.
        const double rendered = std::pow(std::max(0.f, output.at(level, 0)[1]), 1 / 2.2) * 255.0;
        // Half a level is the most the render may stray from the table.
        if (std::abs(rendered - drawn[unsigned(level)]) > 0.5)
            QFAIL(qPrintable(
                QString("level %1: rendered %2, drawn %3").arg(level).arg(rendered).arg(drawn[unsigned(level)])));
    }
}

QOV_TEST_GUILESS_MAIN(CToneCurveTest)
#include "tst_toneCurve.moc"
