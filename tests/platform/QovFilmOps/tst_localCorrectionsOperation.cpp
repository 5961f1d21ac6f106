#include <qovTestSupport.h>

#include "filmTestImage.h"

#include <QovFilmOps/localCorrectionsOperation.h>

#include <QtTest>

using namespace Qov::Film;
using namespace FilmTest;

namespace {

Qov::Dictionary rangeElement(double l1, double l2, double r1, double r2)
{
    Qov::Dictionary element;
    element.SetValueForKey("FadeInStart", Qov::Value(l1));
    element.SetValueForKey("FadeInEnd", Qov::Value(l2));
    element.SetValueForKey("FadeOutStart", Qov::Value(r1));
    element.SetValueForKey("FadeOutEnd", Qov::Value(r2));
    element.SetValueForKey("Type", Qov::Value("LuminosityMask"));
    Qov::Dictionary blend;
    blend.SetValueForKey("Element", Qov::Value(element));
    blend.SetValueForKey("Blend", Qov::Value("Add"));
    return blend;
}

Qov::Dictionary brushElement(int size, int feather, std::initializer_list<double> path, bool erase = false)
{
    Qov::ValueArray points;
    for (double v : path)
        points.Append(Qov::Value(v));
    Qov::Dictionary stroke;
    stroke.SetValueForKey("Opacity", Qov::Value(int32_t(100)));
    stroke.SetValueForKey("Path", Qov::Value(points));
    Qov::Dictionary element;
    element.SetValueForKey("Type", Qov::Value("Brush"));
    element.SetValueForKey("Size", Qov::Value(int32_t(size)));
    element.SetValueForKey("FeatherIntensity", Qov::Value(int32_t(feather)));
    element.SetValueForKey("Strokes", Qov::Value(Qov::ValueArray{Qov::Value(stroke)}));
    Qov::Dictionary blend;
    blend.SetValueForKey("Element", Qov::Value(element));
    blend.SetValueForKey("Blend", Qov::Value(erase ? "Subtract" : "Add"));
    return blend;
}

// One "LocalParameters" entry as the program writes it.
Qov::Dictionary maskEntry(std::initializer_list<Qov::Dictionary> elements, const Qov::Dictionary& corrections,
                          bool complement = false, const char* id = "1")
{
    Qov::ValueArray list;
    for (const Qov::Dictionary& e : elements)
        list.Append(Qov::Value(e));
    Qov::Dictionary blendList;
    blendList.SetValueForKey("Type", Qov::Value("BlendList"));
    blendList.SetValueForKey("Elements", Qov::Value(list));
    Qov::Dictionary geometry;
    geometry.SetValueForKey("Type", Qov::Value("Opacity"));
    geometry.SetValueForKey("Opacity", Qov::Value(100.0));
    geometry.SetValueForKey("Element", Qov::Value(blendList));
    Qov::Dictionary entry;
    entry.SetValueForKey("Geometry", Qov::Value(geometry));
    if (complement) {
        Qov::Dictionary options;
        options.SetValueForKey("Disabled", Qov::Value(false));
        options.SetValueForKey("Complement", Qov::Value(true));
        entry.SetValueForKey("Options", Qov::Value(options));
    }
    entry.SetValueForKey("Corrections", Qov::Value(corrections));
    entry.SetValueForKey("Id", Qov::Value(id));
    return entry;
}

Qov::Dictionary params(std::initializer_list<Qov::Dictionary> entries)
{
    Qov::ValueArray list;
    for (const Qov::Dictionary& e : entries)
        list.Append(Qov::Value(e));
    Qov::Dictionary d;
    d.SetValueForKey("LocalParameters", Qov::Value(list));
    d.SetValueForKey("LocalParametersActive", Qov::Value(true));
    return d;
}

Qov::Dictionary exposure(double ev)
{
    Qov::Dictionary corrections;
    corrections.SetValueForKey("ExposureBias", Qov::Value(ev));
    return corrections;
}

float lightnessOf(float linear)
{
    return linear <= 0.0031308f ? 12.92f * linear : 1.055f * std::pow(linear, 1.f / 2.4f) - 0.055f;
}

} // namespace

class CLocalCorrectionsOperationTest : public QObject
{
    Q_OBJECT

private slots:
    void neutralWithoutMasks();
    void luminosityMaskLimitsExposure_data();
    void luminosityMaskLimitsExposure();
    void brushMaskLimitsExposureToTheStroke();
    void eraseStrokeRemovesFromTheMask();
    void correctionsMoveGreyAsAsked_data();
    void correctionsMoveGreyAsAsked();
    void rasterisationShowsTheMask();
};

void CLocalCorrectionsOperationTest::neutralWithoutMasks()
{
    // No list, an empty list or switched-off masks leave the picture alone.
    CLocalCorrectionsOperation op;
    QVERIFY(op.prepare(Qov::Dictionary(), {false, 100, 100}));
    QVERIFY(op.isNeutral());
    QVERIFY(op.prepare(params({}), {false, 100, 100}));
    QVERIFY(op.isNeutral());
    Qov::Dictionary off = params({maskEntry({rangeElement(0, 0.1, 0.9, 1)}, exposure(1))});
    off.SetValueForKey("LocalParametersActive", Qov::Value(false));
    QVERIFY(op.prepare(off, {false, 100, 100}));
    QVERIFY(op.isNeutral());
}

void CLocalCorrectionsOperationTest::luminosityMaskLimitsExposure_data()
{
    QTest::addColumn<bool>("complement");
    QTest::newRow("range") << false;
    QTest::newRow("complemented range") << true;
}

void CLocalCorrectionsOperationTest::luminosityMaskLimitsExposure()
{
    // +1 EV inside a lightness range 0.4-0.5-0.6-0.7 doubles the tones inside it and leaves the others (or the reverse when complemented).
    QFETCH(bool, complement);
    CPicture ramp(256, 1);
    for (int x = 0; x < 256; ++x)
        ramp.at(x, 0)[0] = ramp.at(x, 0)[1] = ramp.at(x, 0)[2] = std::pow(float(x) / 255.f, 2.4f);
    CLocalCorrectionsOperation op;
    QVERIFY(op.prepare(params({maskEntry({rangeElement(0.4, 0.5, 0.6, 0.7)}, exposure(1.0), complement)}),
                       {false, 256, 1}));
    QVERIFY(!op.isNeutral());
    const CPicture out = render(op, ramp);
    for (int x = 1; x < 256; ++x) {
        const float in = ramp.at(x, 0)[1];
        const float l = lightnessOf(in);
        const float ratio = out.at(x, 0)[1] / in;
        const bool inside = l > 0.5f && l < 0.6f;
        const bool outside = l < 0.4f || l > 0.7f;
        if (inside)
            QVERIFY2(std::fabs(ratio - (complement ? 1.f : 2.f)) < 1e-3f, qPrintable(QString::number(x)));
        if (outside)
            QVERIFY2(std::fabs(ratio - (complement ? 2.f : 1.f)) < 1e-3f, qPrintable(QString::number(x)));
    }
}

void CLocalCorrectionsOperationTest::brushMaskLimitsExposureToTheStroke()
{
    // A hard brush of diameter 20 along y = 50 (points as fractions of the image) brightens within 10 px of the stroke only.
    CLocalCorrectionsOperation op;
    QVERIFY(
        op.prepare(params({maskEntry({brushElement(20, 0, {0.2, 0.5, 0.8, 0.5})}, exposure(1.0))}), {false, 100, 100}));
    const CPicture grey(100, 100, 0.18f);
    const CPicture out = render(op, grey);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const float cx = std::clamp(float(x) + 0.5f, 20.f, 80.f);
            const float distance = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - 50.f);
            const float value = out.at(x, y)[1];
            if (distance < 9.5f)
                QVERIFY2(std::fabs(value - 0.36f) < 1e-4f, qPrintable(QString("%1,%2").arg(x).arg(y)));
            else if (distance > 10.5f)
                QVERIFY2(value == 0.18f, qPrintable(QString("%1,%2").arg(x).arg(y)));
        }
    // at preview scale the stroke stays where it is in the full frame
    const CPicture half = render(op, CPicture(50, 50, 0.18f), 0.5);
    QVERIFY(std::fabs(half.at(25, 25)[1] - 0.36f) < 1e-4f);
    QCOMPARE(half.at(25, 10)[1], 0.18f);
}

void CLocalCorrectionsOperationTest::eraseStrokeRemovesFromTheMask()
{
    // An erasing stroke across a painted one cuts it; the rest of the painted stroke keeps its effect.
    CLocalCorrectionsOperation op;
    QVERIFY(op.prepare(
        params({maskEntry({brushElement(20, 0, {0.1, 0.5, 0.9, 0.5}), brushElement(20, 0, {0.5, 0, 0.5, 1}, true)},
                          exposure(1.0))}),
        {false, 100, 100}));
    const CPicture out = render(op, CPicture(100, 100, 0.18f));
    QCOMPARE(out.at(50, 50)[1], 0.18f);
    QVERIFY(std::fabs(out.at(20, 50)[1] - 0.36f) < 1e-4f);
}

void CLocalCorrectionsOperationTest::correctionsMoveGreyAsAsked_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("higherChannel");
    QTest::addColumn<int>("lowerChannel");
    QTest::newRow("warmer") << "LocalWhiteBalanceRawTemperature" << 8000.0 << 0 << 2;
    QTest::newRow("cooler") << "LocalWhiteBalanceRawTemperature" << 3200.0 << 2 << 0;
    QTest::newRow("magenta tint") << "LocalWhiteBalanceRawTint" << 100.0 << 0 << 1;
}

void CLocalCorrectionsOperationTest::correctionsMoveGreyAsAsked()
{
    // White balance moves a masked grey towards the asked colour.
    QFETCH(QString, key);
    QFETCH(double, value);
    QFETCH(int, higherChannel);
    QFETCH(int, lowerChannel);
    Qov::Dictionary corrections;
    corrections.SetValueForKey(key.toStdString(), Qov::Value(value));
    CLocalCorrectionsOperation op;
    QVERIFY(op.prepare(params({maskEntry({rangeElement(0, 0, 1, 1)}, corrections)}), {false, 4, 4}));
    const CPicture out = render(op, CPicture(4, 4, 0.18f));
    QVERIFY(out.at(1, 1)[higherChannel] > out.at(1, 1)[lowerChannel] * 1.05f);
}

void CLocalCorrectionsOperationTest::rasterisationShowsTheMask()
{
    // "RasterizationMaskArray" naming an entry outputs that entry's mask: white on the stroke, black elsewhere.
    Qov::Dictionary d = params({maskEntry({rangeElement(0.9, 0.95, 1, 1)}, exposure(1.0), false, "1"),
                                maskEntry({brushElement(20, 0, {0.2, 0.5, 0.8, 0.5})}, exposure(1.0), false, "2")});
    d.SetValueForKey("RasterizationMaskArray", Qov::Value(Qov::ValueArray{Qov::Value("2")}));
    CLocalCorrectionsOperation op;
    QVERIFY(op.prepare(d, {false, 100, 100}));
    const CPicture out = render(op, CPicture(100, 100, 0.18f));
    QCOMPARE(out.at(50, 50)[0], 1.f);
    QCOMPARE(out.at(50, 10)[0], 0.f);
}

QOV_TEST_GUILESS_MAIN(CLocalCorrectionsOperationTest)
#include "tst_localCorrectionsOperation.moc"
