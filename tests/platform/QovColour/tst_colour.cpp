// The colour library: the working space's luminance and matrices, the sRGB curve, the matrix
// inverse, and the white balance a picker answers for a rendered colour rendering it neutral.

#include <qovTestSupport.h>

#include <QovColour/chromaticity.h>
#include <QovColour/srgbTransfer.h>
#include <QovColour/whiteBalance.h>
#include <QovColour/workingSpace.h>

#include <cmath>

using namespace Qov::Colour;

namespace {

// Camera RGB from CIE XYZ of a real body (the Canon EOS 6D's D65 matrix), so the camera's space is
// far from any RGB working space.
const CMatrix3 kCameraFromXyz{0.7034, -0.0804, -0.1014, -0.4420, 1.1564, 0.3205, -0.0885, 0.2230, 0.6168};

double departureFromGrey(const CVector3& c)
{
    const double mean = (c[0] + c[1] + c[2]) / 3.0;
    double worst = 0.0;
    for (double channel : c)
        worst = std::max(worst, std::abs(channel / mean - 1.0));
    return worst;
}

} // namespace

class CColourTest : public QObject
{
    Q_OBJECT

private slots:
    void workingSpaceLuminanceIsTheMatrixY()
    {
        // The luminance weights are the Y row of the working space's matrix, and white weighs 1.
        const CMatrix3& toXyz = rec2020ToXyz();
        QVERIFY(std::abs(toXyz[3] - kLumR) < 1e-4 && std::abs(toXyz[4] - kLumG) < 1e-4
                && std::abs(toXyz[5] - kLumB) < 1e-4);
        QVERIFY(std::abs(luminance(1.f, 1.f, 1.f) - 1.f) < 1e-6f);
        // sRGB white is the working space's white.
        const CVector3 white = applyMatrix(srgbToRec2020(), {1.0, 1.0, 1.0});
        for (double channel : white)
            QVERIFY(std::abs(channel - 1.0) < 1e-4);
    }

    void matrixInverse()
    {
        const auto back = inverse(kCameraFromXyz);
        QVERIFY(back.has_value());
        const CMatrix3 product = multiply(kCameraFromXyz, *back);
        for (int i = 0; i < 9; ++i)
            QVERIFY(std::abs(product[i] - kIdentity3[i]) < 1e-12);
        QVERIFY(!inverse(CMatrix3{1, 2, 3, 2, 4, 6, 0, 0, 1}).has_value());
        QVERIFY(!inverse(CMatrix3{NAN, 0, 0, 0, 1, 0, 0, 0, 1}).has_value());
        // A float matrix is inverted in double and rounded once.
        const auto single = inverse(toFloats(kCameraFromXyz));
        QVERIFY(single.has_value());
        QCOMPARE((*single)[4], float((*inverse(toDoubles(toFloats(kCameraFromXyz))))[4]));
    }

    void srgbCurve_data()
    {
        QTest::addColumn<double>("linear");
        QTest::addColumn<double>("encoded");
        QTest::newRow("black") << 0.0 << 0.0;
        QTest::newRow("toe") << 0.002 << 0.02584;
        QTest::newRow("mid grey") << 0.18 << 0.46135;
        QTest::newRow("white") << 1.0 << 1.0;
    }
    void srgbCurve()
    {
        QFETCH(double, linear);
        QFETCH(double, encoded);
        QVERIFY(std::abs(srgbEncode(linear) - encoded) < 1e-4);
        QVERIFY(std::abs(srgbDecode(encoded) - linear) < 1e-4);
        QVERIFY(std::abs(srgbEncode(float(linear)) - float(encoded)) < 1e-4f);
        // Values outside 0..1 are clamped, not extrapolated.
        QCOMPARE(srgbEncode(2.0), 1.0);
        QCOMPARE(srgbDecode(-0.5), 0.0);
    }

    void whiteRoundTrip_data()
    {
        QTest::addColumn<double>("temperature");
        QTest::addColumn<double>("tint");
        QTest::newRow("tungsten") << 2850.0 << 0.0;
        QTest::newRow("fluorescent") << 3800.0 << 21.0;
        QTest::newRow("daylight, green") << 5500.0 << -30.0;
        QTest::newRow("shade, magenta") << 7500.0 << 40.0;
    }
    void whiteRoundTrip()
    {
        // A named white and the white found for its colour are the same, through XYZ and through a camera.
        QFETCH(double, temperature);
        QFETCH(double, tint);
        const auto found = temperatureTintOfXyz(xyzOfWhite(temperature, tint));
        QVERIFY(found.has_value());
        QVERIFY2(std::abs(found->temperatureK - temperature) < 0.001 * temperature,
                 qPrintable(QString::number(found->temperatureK)));
        QVERIFY2(std::abs(found->tint - tint) < 0.1, qPrintable(QString::number(found->tint)));
        const auto multipliers = cameraMultipliersForWhite(kCameraFromXyz, temperature, tint);
        QVERIFY(multipliers.has_value());
        const auto camera = whiteOfCameraColour(
            kCameraFromXyz, {1.0 / (*multipliers)[0], 1.0 / (*multipliers)[1], 1.0 / (*multipliers)[2]});
        QVERIFY(camera.has_value());
        QVERIFY(std::abs(camera->temperatureK - temperature) < 0.001 * temperature);
        QVERIFY(std::abs(camera->tint - tint) < 0.1);
    }

    void pickedRenderedColourRebalancesToGrey_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("z");
        QTest::newRow("warm") << 0.30 << 0.25 << 0.12;
        QTest::newRow("cool, green") << 0.20 << 0.26 << 0.34;
        QTest::newRow("dark magenta") << 0.05 << 0.04 << 0.05;
    }
    void pickedRenderedColourRebalancesToGrey()
    {
        // A colour of a picture rendered with the as-shot multipliers: the white the picker finds for
        // it, rounded to the sliders' whole units, renders it grey.
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, z);
        const CVector3 asShot{2.1, 1.0, 1.45};
        const CVector3 picked{x, y, z};
        const auto camera = cameraColourOfRendered(kCameraFromXyz, asShot, picked);
        QVERIFY(camera.has_value());
        const auto white = whiteOfCameraColour(kCameraFromXyz, *camera);
        QVERIFY(white.has_value());
        // Grey with the white found (up to the search for the nearest point of the locus); within the
        // sliders' rounding (half a kelvin, half a tint unit, about 0.3 %) with whole numbers.
        for (const bool rounded : {false, true}) {
            const double temperature = rounded ? std::round(white->temperatureK) : white->temperatureK;
            const double tint = rounded ? std::round(white->tint) : white->tint;
            const auto wanted = cameraMultipliersForWhite(kCameraFromXyz, temperature, tint);
            QVERIFY(wanted.has_value());
            const auto rebalance = cameraRebalanceXyz(kCameraFromXyz, asShot, *wanted);
            QVERIFY(rebalance.has_value());
            const CVector3 rendered = applyMatrix(xyzToSrgb(), applyMatrix(*rebalance, picked));
            QVERIFY2(departureFromGrey(rendered) < (rounded ? 0.005 : 0.001),
                     qPrintable(QString("%1 %2 %3").arg(rendered[0]).arg(rendered[1]).arg(rendered[2])));
        }
        // Rebalancing to the as-shot multipliers changes nothing.
        const auto same = cameraRebalanceXyz(kCameraFromXyz, asShot, asShot);
        QVERIFY(same.has_value());
        for (int i = 0; i < 9; ++i)
            QVERIFY(std::abs((*same)[i] - kIdentity3[i]) < 1e-9);
    }

    void presetTable()
    {
        QCOMPARE(whiteBalancePresetTable().size(), size_t(6));
        const auto cloudy = whiteBalancePreset("Cloudy");
        QVERIFY(cloudy.has_value());
        QCOMPARE(cloudy->temperatureK, 6500.f);
        QVERIFY(!whiteBalancePreset("AsShot").has_value());
        QVERIFY(!whiteBalancePreset("cloudy").has_value());
    }
};

QOV_TEST_MAIN(CColourTest)
#include "tst_colour.moc"
