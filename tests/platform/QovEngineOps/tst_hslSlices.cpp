/*
 * Checks the hue slices of the HSL stage from two sides: the weight a slice gives to a hue, and
 * the rewriting of flat per-channel keys into the HSLHueSlices array. The weight tests read the
 * slice table from hslSlices() and pass its four fade angles to hslSliceWeight(). The conversion
 * tests build a dictionary from Lua text, convert it in place and read the array back from the
 * same dictionary. The last test also hands a converted dictionary to the "hsl" operation, which
 * must then be neutral.
 */
#include <qovTestSupport.h>

#include "opTestImage.h"

#include <QovEngineOps/hslSlices.h>

using namespace opTest;

class CHslSlicesTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot ending in _data first and then runs its partner once for each row, so
    // a column fetched there must be added here under the same name and type.
    void sliceWeight_data();
    void sliceWeight();
    void neighbouringSlicesShareFades();
    void convertSixChannelsToEightSlices();
    void convertWithoutValuesGivesZeroSlices();
};

void CHslSlicesTest::sliceWeight_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("weight");
    QTest::newRow("red centre") << "Red" << 0.0 << 1.0;
    QTest::newRow("red wraps below 360") << "Red" << 345.0 << 1.0;
    // Half weight marks the middle of a fade: 332.5 lies midway between 325 and 340, and 17.5 in
    // the next row midway between 9 and 26.
    QTest::newRow("red fading in") << "Red" << 332.5 << 0.5;
    QTest::newRow("red fading out") << "Red" << 17.5 << 0.5;
    QTest::newRow("red outside") << "Red" << 30.0 << 0.0;
    QTest::newRow("blue inside") << "Blue" << 230.0 << 1.0;
    QTest::newRow("blue far") << "Blue" << 10.0 << 0.0;
    QTest::newRow("green at fade-out end") << "Green" << 170.0 << 0.0;
}

void CHslSlicesTest::sliceWeight()
{
    // A slice is fully in between its fade ends and ramps linearly across its fade ranges, through 0 for red.
    QFETCH(QString, label);
    QFETCH(double, hue);
    QFETCH(double, weight);
    for (const Qov::CHslSlice& s : Qov::hslSlices()) {
        // The label's length is passed along, so its characters need no terminating null.
        if (QString::fromUtf8(s.label.data(), qsizetype(s.label.size())) == label) {
            // QCOMPARE on doubles tolerates a relative error only, so a row expecting 0.0 needs an
            // exact zero.
            QCOMPARE(Qov::hslSliceWeight(hue, s.fadeInStart, s.fadeInEnd, s.fadeOutStart, s.fadeOutEnd), weight);
            return;
        }
    }
    // Reached when no slice has the label, so a renamed slice fails here instead of passing
    // unchecked.
    QFAIL("unknown slice");
}

void CHslSlicesTest::neighbouringSlicesShareFades()
{
    // Round the wheel the weights of all slices add up to 1, so no hue is left out or counted twice.
    for (double hue = 0.0; hue < 360.0; hue += 0.5) {
        double sum = 0.0;
        for (const Qov::CHslSlice& s : Qov::hslSlices())
            sum += Qov::hslSliceWeight(hue, s.fadeInStart, s.fadeInEnd, s.fadeOutStart, s.fadeOutEnd);
        QVERIFY2(std::abs(sum - 1.0) < 1e-9, qPrintable(QString("hue %1 sum %2").arg(hue).arg(sum)));
    }
}

void CHslSlicesTest::convertSixChannelsToEightSlices()
{
    // Six old channels become eight slices: the six keep their values, orange and purple sit between neighbours.
    Qov::Dictionary params = dictionary("{HSLActive = true, HSLRedHue = 10, HSLRedSaturation = 20, "
                                        "HSLYellowSaturation = 40, HSLBlueLuminance = -30, HSLMagentaLuminance = 10, "
                                        "HSLMasterHue = 5}");
    Qov::ConvertHSLParameters2004ToHSLParameters2019(params);
    const Qov::ValueArray slices = params.GetValueForKey("HSLHueSlices").AsValueArray();
    QCOMPARE(slices.Count(), 8);
    // The list keeps the array's order for the comparison below, while the hash gives access by
    // label.
    QStringList labels;
    QHash<QString, Qov::Dictionary> byLabel;
    for (const Qov::Value& v : slices) {
        const Qov::Dictionary d = v.AsDictionary();
        labels << QString::fromStdString(d.GetValueForKey("Label").AsString());
        byLabel.insert(labels.back(), d);
    }
    QCOMPARE(labels.join(','), QString("Red,Yellow,Green,Cyan,Blue,Magenta,Orange,Purple"));
    QCOMPARE(byLabel["Red"].GetValueForKey("Hue").AsDouble(), 10.0);
    QCOMPARE(byLabel["Red"].GetValueForKey("Saturation").AsDouble(), 20.0);
    // Orange takes the mean of red and yellow: (20 + 40) / 2 = 30 for saturation, and (10 + 0) / 2
    // = 5 for hue, as yellow has no hue key.
    QCOMPARE(byLabel["Orange"].GetValueForKey("Saturation").AsDouble(), 30.0);
    QCOMPARE(byLabel["Orange"].GetValueForKey("Hue").AsDouble(), 5.0);
    // Purple is the mean of blue and magenta: (-30 + 10) / 2 = -10.
    QCOMPARE(byLabel["Purple"].GetValueForKey("Luminance").AsDouble(), -10.0);
    QCOMPARE(byLabel["Green"].GetValueForKey("FadeOutEnd").AsInt(), 170);
    QCOMPARE(byLabel["Green"].GetValueForKey("Uniformity").AsDouble(), 0.0);
    // The master and the old keys are left for the caller.
    QCOMPARE(params.GetValueForKey("HSLMasterHue").AsDouble(), 5.0);
    QCOMPARE(params.GetValueForKey("HSLRedHue").AsDouble(), 10.0);
}

void CHslSlicesTest::convertWithoutValuesGivesZeroSlices()
{
    // Without any HSL value every slice is written with zeros, which renders neutral.
    Qov::Dictionary params = dictionary("{HSLActive = \"true\"}");
    // The switch is given as text here, and the slices are written all the same.
    Qov::ConvertHSLParameters2004ToHSLParameters2019(params);
    const Qov::ValueArray slices = params.GetValueForKey("HSLHueSlices").AsValueArray();
    QCOMPARE(slices.Count(), 8);
    for (const Qov::Value& v : slices) {
        const Qov::Dictionary d = v.AsDictionary();
        for (const char* key : {"Hue", "Saturation", "Luminance"})
            QCOMPARE(d.GetValueForKey(key).AsDouble(), 0.0);
    }
    // Zero slices must also count as no change for the operation that reads them, not just look
    // empty in the dictionary.
    auto op = operation("hsl");
    QVERIFY(op->prepare(params, Qov::CImageInfo{}));
    QVERIFY(op->isNeutral());
}

// The test class is declared in this source file, so the moc output has to be included after it
// for its slots to be found.
QOV_TEST_GUILESS_MAIN(CHslSlicesTest)
#include "tst_hslSlices.moc"
