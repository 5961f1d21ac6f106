// White balance conversions between temperature/tint and channel multipliers, through a camera
// matrix (raw) and through sRGB (other images).

#include "codecTestUtil.h"

#include <QovCodecs/whiteBalance.h>

#include <QovColour/workingSpace.h>

using namespace Qov::Codecs;

namespace {

// A camera whose raw space is linear sRGB: its matrix is the colour library's sRGB from XYZ (D65),
// so its neutral and an sRGB grey are the same light.
CRawColourData srgbCamera()
{
    CRawColourData raw;
    const Qov::Colour::CMatrix3& m = Qov::Colour::xyzToSrgb();
    for (size_t i = 0; i < 3; ++i) {
        for (size_t j = 0; j < 3; ++j) {
            raw.cameraFromXyz[i][j] = float(m[i * 3 + j]);
        }
    }
    raw.asShotKnown = true;
    raw.cameraMultipliers = {1.f, 1.f, 1.f, 1.f};
    return raw;
}

CRawColourData realCamera()
{
    CImageBuffer image;
    CMetadata metadata;
    CLoadOptions options;
    options.rawHalfSize = true;
    loadFull(CodecTest::photo("canon_eos_6d_linear.dng"), options, image, metadata);
    return metadata.raw.value_or(CRawColourData());
}

} // namespace

class CWhiteBalanceTest : public QObject
{
    Q_OBJECT

private slots:
    void neutralCameraIsD65();
    void roundTrip_data();
    void roundTrip();
    void warmLightNeedsMoreBlue();
    void refusals();
    void presetsOnlyWithMatrix();
};

void CWhiteBalanceTest::neutralCameraIsD65()
{
    // Equal multipliers on a linear-sRGB camera, and a grey sRGB colour, both read as D65: 6504 K,
    // 0.0032 above the locus in uv, which is a green tint of about +9.6.
    const auto raw = whiteBalanceAsShot(srgbCamera());
    QVERIFY(raw.has_value());
    QVERIFY2(std::abs(raw->temperatureK - 6504.f) < 60.f, qPrintable(QString::number(raw->temperatureK)));
    QVERIFY2(std::abs(raw->tint - 9.6f) < 1.5f, qPrintable(QString::number(raw->tint)));
    const auto rgb = whiteBalanceForSrgbNeutral({0.4f, 0.4f, 0.4f});
    QVERIFY(rgb.has_value());
    QVERIFY(std::abs(rgb->temperatureK - raw->temperatureK) < 1.f);
    const auto multipliers = srgbMultipliersForWhiteBalance(rgb->temperatureK, rgb->tint);
    QVERIFY(multipliers.has_value());
    QVERIFY(std::abs((*multipliers)[0] - 1.f) < 0.01f && std::abs((*multipliers)[2] - 1.f) < 0.01f);
}

void CWhiteBalanceTest::roundTrip_data()
{
    QTest::addColumn<float>("temperature");
    QTest::addColumn<float>("tint");
    QTest::newRow("tungsten") << 2850.f << 0.f;
    QTest::newRow("fluorescent") << 3800.f << 21.f;
    QTest::newRow("daylight") << 5500.f << 0.f;
    QTest::newRow("shade, green") << 7500.f << -15.f;
    QTest::newRow("sky") << 12000.f << 5.f;
}

void CWhiteBalanceTest::roundTrip()
{
    // Temperature and tint turned into the real camera's multipliers come back unchanged.
    QFETCH(float, temperature);
    QFETCH(float, tint);
    const CRawColourData camera = realCamera();
    QVERIFY(hasUsableCameraMatrix(camera));
    const auto multipliers = multipliersForWhiteBalance(camera, temperature, tint);
    QVERIFY(multipliers.has_value());
    const auto back = whiteBalanceFromMultipliers(camera, *multipliers);
    QVERIFY(back.has_value());
    QVERIFY2(std::abs(back->temperatureK - temperature) < 0.005f * temperature,
             qPrintable(QString::number(back->temperatureK)));
    QVERIFY2(std::abs(back->tint - tint) < 0.5f, qPrintable(QString::number(back->tint)));
}

void CWhiteBalanceTest::warmLightNeedsMoreBlue()
{
    // Under tungsten light the camera sees too much red: red is scaled down and blue up, and the reverse in shade.
    const auto warm = multipliersForWhiteBalance(srgbCamera(), 2850.f, 0.f);
    const auto cool = multipliersForWhiteBalance(srgbCamera(), 9000.f, 0.f);
    QVERIFY(warm && cool);
    QVERIFY((*warm)[0] < 1.f && (*warm)[2] > 1.f);
    QVERIFY((*cool)[0] > 1.f && (*cool)[2] < 1.f);
    // A magenta light (negative tint) needs more green: relative to R and B, green multiplier grows.
    const auto magenta = multipliersForWhiteBalance(srgbCamera(), 5500.f, -30.f);
    const auto neutral = multipliersForWhiteBalance(srgbCamera(), 5500.f, 0.f);
    QVERIFY((*magenta)[0] < (*neutral)[0] && (*magenta)[2] < (*neutral)[2]);
}

void CWhiteBalanceTest::refusals()
{
    // Missing matrices, non-positive colours and out-of-range requests give no result.
    const CRawColourData none;
    QVERIFY(!hasUsableCameraMatrix(none));
    QVERIFY(!whiteBalanceFromMultipliers(none, {2.f, 1.f, 1.5f}));
    CRawColourData noAsShot = srgbCamera();
    noAsShot.asShotKnown = false;
    QVERIFY(!whiteBalanceAsShot(noAsShot));
    QVERIFY(!whiteBalanceForCameraNeutral(srgbCamera(), {0.f, 1.f, 1.f}));
    QVERIFY(!whiteBalanceForSrgbNeutral({-1.f, 1.f, 1.f}));
    QVERIFY(!multipliersForWhiteBalance(srgbCamera(), 500.f, 0.f));
    QVERIFY(!srgbMultipliersForWhiteBalance(5000.f, std::nanf("")));
}

void CWhiteBalanceTest::presetsOnlyWithMatrix()
{
    // A raw with a matrix offers the presets, each convertible to multipliers; without one there are none.
    const auto presets = whiteBalancePresets(realCamera());
    QCOMPARE(presets.size(), size_t(6));
    for (const auto& preset : presets) {
        QVERIFY2(multipliersForWhiteBalance(realCamera(), preset.temperatureK, preset.tint).has_value(),
                 preset.name.c_str());
    }
    QVERIFY(whiteBalancePresets(CRawColourData()).empty());
}

QOV_TEST_GUILESS_MAIN(CWhiteBalanceTest)
#include "tst_whiteBalance.moc"
