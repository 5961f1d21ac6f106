/*
 * Checks a local-corrections operation by preparing it with hand-built parameter dictionaries,
 * rendering small synthetic pictures and comparing pixels with values worked out in the test.
 * Small builders nest into each other: elements go into a mask entry, entries into a parameter
 * set, and that set into prepare(), which has to come before isNeutral() or a render. Positions
 * are given as fractions of the full frame whose size is handed to prepare(), while renders may
 * use a smaller scale or tiles. For the crossing strokes, a separate double-precision model
 * predicts the mask, and both the parameter dictionary and the model read the same stroke table.
 */
#include <qovTestSupport.h>

#include "filmTestImage.h"

#include <QovFilmOps/localCorrectionsOperation.h>

#include <QtTest>

using namespace Qov::Film;
using namespace FilmTest;

namespace {

// The arguments are lightness positions in rising order: the range fades in from l1 to l2 and out
// from r1 to r2. The element comes back already wrapped in its blend record with "Add", so it can
// go straight into a mask entry's list.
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

// Size is the brush diameter in full-frame pixels and feather a percentage. The path is a flat run
// of x, y pairs as fractions of the picture, so {0.2, 0.5, 0.8, 0.5} on a 100 x 100 frame runs
// from (20, 50) to (80, 50). A single pair makes a dab. Erasing changes only the blend mode; the
// stroke itself is described the same way.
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
    // Built from the inside out: the element list goes into a "BlendList", that into an "Opacity"
    // geometry at 100, and that into the entry. The elements keep the order given, which matters
    // once one of them subtracts.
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
    // "Options" is written only for a complemented mask, so the other tests also cover entries
    // that lack the key.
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

// The masks are switched on here; a test that needs them off overwrites "LocalParametersActive"
// afterwards. With no entries the list is still present, but empty.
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

// The value is in stops: 1.0 doubles linear values, which is why the tests expect 0.18 to become
// 0.36.
Qov::Dictionary exposure(double ev)
{
    Qov::Dictionary corrections;
    corrections.SetValueForKey("ExposureBias", Qov::Value(ev));
    return corrections;
}

// The sRGB encoding curve, with its linear part near black. Mask ranges are expressed on this
// scale while pictures hold linear values: linear 0.18 has a lightness of about 0.46.
float lightnessOf(float linear)
{
    return linear <= 0.0031308f ? 12.92f * linear : 1.055f * std::pow(linear, 1.f / 2.4f) - 0.055f;
}

// A brush stroke as the test draws it: path as fractions of the picture.
struct CTestStroke
{
    // Diameter in full-frame pixels; the model halves it to get the radius.
    int size;
    // Percentage of the radius over which the edge fades: size 30 with feather 50 gives a radius
    // of 15 and a solid core of 7.5.
    int feather;
    // Alternating x and y, so the length must be even. Values below 0 or above 1 put points
    // outside the picture.
    std::vector<double> path;
    bool erase;
};

// Four strokes that cross, erase, stand alone as a dab and leave the picture, over a range that
// half-covers mid grey.
const std::vector<CTestStroke>& crossingStrokes()
{
    // The order is part of the expected result. The erasing stroke cuts the range and the first
    // stroke, but not the dab and the last stroke, which are added after it.
    static const std::vector<CTestStroke> strokes = {
        {30, 50, {0.1, 0.2, 0.3, 0.6, 0.5, 0.3, 0.7, 0.8}, false},
        {20, 80, {0.4, 0.0, 0.45, 1.0}, true},
        {40, 30, {0.8, 0.3}, false},
        {24, 60, {-0.1, 0.9, 0.2, 1.1}, false},
    };
    return strokes;
}

// Turns the stroke table into a mask entry. The builders take initializer lists, which cannot be
// made from a vector at run time, so they are called with empty lists and the real points and
// elements are put in afterwards.
Qov::Dictionary crossingStrokesEntry(const char* id)
{
    Qov::ValueArray list;
    // The fade-in from 0.3 to 0.6 must match the ramp at the start of crossingStrokesWeight();
    // change both together. With both fade-out values at 1 the range stays full up to white.
    list.Append(Qov::Value(rangeElement(0.3, 0.6, 1, 1)));
    for (const CTestStroke& stroke : crossingStrokes()) {
        Qov::Dictionary element = brushElement(stroke.size, stroke.feather, {}, stroke.erase);
        Qov::ValueArray points;
        for (double v : stroke.path)
            points.Append(Qov::Value(v));
        // Each level is taken out, changed and then set again on its parent, innermost first, so
        // the result does not depend on the accessors giving access to the stored dictionary
        // itself.
        Qov::Dictionary brush = element.GetValueForKey("Element").AsDictionary();
        Qov::Dictionary record = brush.GetValueForKey("Strokes").AsValueArray()[0].AsDictionary();
        record.SetValueForKey("Path", Qov::Value(points));
        brush.SetValueForKey("Strokes", Qov::Value(Qov::ValueArray{Qov::Value(record)}));
        element.SetValueForKey("Element", Qov::Value(brush));
        list.Append(Qov::Value(element));
    }
    // The same replacement for the element list: the empty "Elements" array is exchanged for the
    // range followed by the strokes, and the geometry is rebuilt around it.
    Qov::Dictionary entry = maskEntry({}, exposure(1.0), false, id);
    Qov::Dictionary geometry = entry.GetValueForKey("Geometry").AsDictionary();
    Qov::Dictionary blendList = geometry.GetValueForKey("Element").AsDictionary();
    blendList.SetValueForKey("Elements", Qov::Value(list));
    geometry.SetValueForKey("Element", Qov::Value(blendList));
    entry.SetValueForKey("Geometry", Qov::Value(geometry));
    return entry;
}

// The mask of crossingStrokesEntry() at a point of a width x height picture, worked out plainly in
// double precision: the range's value, then each stroke's coverage by its distance to the path.
double crossingStrokesWeight(double lightness, double x, double y, int width, int height)
{
    // The range comes first because the strokes are blended onto it. A lightness of 0.45 gives
    // (0.45 - 0.3) / 0.3 = 0.5.
    double m = lightness >= 0.6 ? 1. : lightness > 0.3 ? (lightness - 0.3) / 0.3 : 0.;
    for (const CTestStroke& stroke : crossingStrokes()) {
        double best = 1e300;
        const size_t count = stroke.path.size() / 2;
        for (size_t i = 0; i < count; ++i) {
            const double ax = stroke.path[i * 2] * width, ay = stroke.path[i * 2 + 1] * height;
            // The last point is paired with itself. For a dab this zero-length segment is the only
            // one; for a longer path it just measures the distance to the end point again.
            const double bx = (i + 1 < count ? stroke.path[i * 2 + 2] : stroke.path[i * 2]) * width;
            const double by = (i + 1 < count ? stroke.path[i * 2 + 3] : stroke.path[i * 2 + 1]) * height;
            const double length2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
            // Position of the nearest point along the segment, clamped so that beyond the ends the
            // distance is taken to the end point, which gives strokes round caps. A zero length
            // would divide by zero, so t is then 0.
            const double t = length2 > 0 ? std::clamp(((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / length2, 0., 1.)
                                         : 0.;
            best = std::min(best, std::hypot(x - ax - t * (bx - ax), y - ay - t * (by - ay)));
        }
        const double radius = stroke.size / 2., hard = radius * (1. - stroke.feather / 100.);
        // Smooth falloff between the solid core and the rim. With radius 15 and core 7.5, a
        // distance of 9.375 gives s = 0.75 and a coverage of 0.5625 * 1.5 = 0.84.
        const double s = std::clamp((radius - best) / (radius - hard), 0., 1.);
        const double coverage = best >= radius ? 0. : best <= hard ? 1. : s * s * (3. - 2. * s);
        // Erasing scales down what is there, while adding saturates at 1. From m = 0.5, a coverage
        // of 0.75 leaves 0.125 when erasing and gives 1 when adding.
        m = stroke.erase ? m * (1. - coverage) : std::min(1., m + coverage);
    }
    return m;
}

// Renders a picture through an operation in tiles of tileWidth x tileHeight, as the engine cuts a
// region, each tile knowing where it lies.
CPicture renderTiled(const Qov::IPixelOperation& op, const CPicture& picture, double scale, int tileWidth,
                     int tileHeight)
{
    CPicture out(picture.width, picture.height, 0.f);
    for (int top = 0; top < picture.height; top += tileHeight) {
        for (int left = 0; left < picture.width; left += tileWidth) {
            // Tiles at the right and bottom edges are cut to what remains: a 200 x 120 picture in
            // 16 x 9 tiles ends with a column 8 wide and a row 3 high.
            const int w = std::min(tileWidth, picture.width - left), h = std::min(tileHeight, picture.height - top);
            CPicture tile(w, h);
            for (int y = 0; y < h; ++y)
                std::copy(picture.at(left, top + y), picture.at(left, top + y) + w * 3, tile.at(0, y));
            CPicture tileOut(w, h, 0.f);
            // Left and top count pixels of the scaled picture, not of the full frame. Both views
            // carry the same scale and origin; without the origin, every tile would be treated as
            // the picture's top left corner.
            auto inView = tile.view(scale, left, top);
            auto outView = tileOut.view(scale, left, top);
            op.process(inView, outView);
            for (int y = 0; y < h; ++y)
                std::copy(tileOut.at(0, y), tileOut.at(0, y) + w * 3, out.at(left, top + y));
        }
    }
    return out;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// test of the same name, which then runs once per row and reads the columns with QFETCH, so column
// names and types must agree in both.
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
    void toneTermsAtZeroLeaveTheExposureAlone_data();
    void toneTermsAtZeroLeaveTheExposureAlone();
    void rasterisationShowsTheMask();
    void strokesFollowTheirPathInAnyTiling_data();
    void strokesFollowTheirPathInAnyTiling();
};

void CLocalCorrectionsOperationTest::neutralWithoutMasks()
{
    // No list, an empty list or switched-off masks leave the picture alone.
    CLocalCorrectionsOperation op;
    // Having nothing to do is not a failure: prepare() must return true and isNeutral() reports
    // the absence of work separately.
    QVERIFY(op.prepare(Qov::Dictionary(), {false, 100, 100}));
    QVERIFY(op.isNeutral());
    QVERIFY(op.prepare(params({}), {false, 100, 100}));
    QVERIFY(op.isNeutral());
    // This mask would brighten the midtones if it were active, so only the switch set below can
    // make the operation neutral.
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
    // The 2.4 power spreads the samples evenly over lightness instead of crowding them into the
    // highlights. Pixel 128 holds about 0.191 linear, a lightness of about 0.47.
    for (int x = 0; x < 256; ++x)
        ramp.at(x, 0)[0] = ramp.at(x, 0)[1] = ramp.at(x, 0)[2] = std::pow(float(x) / 255.f, 2.4f);
    CLocalCorrectionsOperation op;
    QVERIFY(op.prepare(params({maskEntry({rangeElement(0.4, 0.5, 0.6, 0.7)}, exposure(1.0), complement)}),
                       {false, 256, 1}));
    QVERIFY(!op.isNeutral());
    const CPicture out = render(op, ramp);
    // Starts at 1 because pixel 0 is black and the ratio would divide by zero.
    for (int x = 1; x < 256; ++x) {
        const float in = ramp.at(x, 0)[1];
        const float l = lightnessOf(in);
        const float ratio = out.at(x, 0)[1] / in;
        // Tones on the two fades, 0.4 to 0.5 and 0.6 to 0.7, count as neither inside nor outside
        // and are not checked.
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
            // Nearest point on the stroke, whose ends lie at x = 20 and x = 80. The 0.5 moves from
            // the pixel index to the pixel centre.
            const float cx = std::clamp(float(x) + 0.5f, 20.f, 80.f);
            const float distance = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - 50.f);
            const float value = out.at(x, y)[1];
            // The band from 9.5 to 10.5 px around the nominal edge is left unchecked, so the test
            // does not fix how edge pixels are treated. Beyond it the value must be exactly the
            // input, with no tolerance.
            if (distance < 9.5f)
                QVERIFY2(std::fabs(value - 0.36f) < 1e-4f, qPrintable(QString("%1,%2").arg(x).arg(y)));
            else if (distance > 10.5f)
                QVERIFY2(value == 0.18f, qPrintable(QString("%1,%2").arg(x).arg(y)));
        }
    // at preview scale the stroke stays where it is in the full frame
    const CPicture half = render(op, CPicture(50, 50, 0.18f), 0.5);
    // At half scale the centre of pixel (25, 25) is (51, 51) in the full frame, 1 px from the
    // stroke's axis. Pixel (25, 10) is at (51, 21), 29 px away and well outside the radius of 10.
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
    // Pixel (50, 50) lies where both strokes cross. Pixel (20, 50) is on the painted stroke but
    // 29.5 px from the erasing one, whose radius is 10.
    QCOMPARE(out.at(50, 50)[1], 0.18f);
    QVERIFY(std::fabs(out.at(20, 50)[1] - 0.36f) < 1e-4f);
}

void CLocalCorrectionsOperationTest::correctionsMoveGreyAsAsked_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("value");
    // Channel indexes, 0 red, 1 green, 2 blue: the first must end up above the second.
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
    // A range from 0 to 1 without fades covers the grey, so a difference between channels comes
    // from the white balance alone.
    QVERIFY(op.prepare(params({maskEntry({rangeElement(0, 0, 1, 1)}, corrections)}), {false, 4, 4}));
    const CPicture out = render(op, CPicture(4, 4, 0.18f));
    // The input channels are equal, so the 5 % margin demands a real shift and not just rounding
    // noise.
    QVERIFY(out.at(1, 1)[higherChannel] > out.at(1, 1)[lowerChannel] * 1.05f);
}

void CLocalCorrectionsOperationTest::toneTermsAtZeroLeaveTheExposureAlone_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("highlights") << "LightingV3Highlights";
    QTest::newRow("midtones") << "LightingV3MidTones";
    QTest::newRow("shadows") << "LightingV3Shadows";
    QTest::newRow("blacks") << "LightingV3BlackPoint";
    QTest::newRow("contrast") << "ColorModeContrast";
    QTest::newRow("micro-contrast") << "LightingV2LocalContrastAmount";
}

// Comparing a term at exactly 0 with the same term at 0.0001 would expose a jump between the two,
// for instance if zero were handled by a separate path.
void CLocalCorrectionsOperationTest::toneTermsAtZeroLeaveTheExposureAlone()
{
    // A mask with exposure and white balance only (every lightness term at 0) gives, over a ramp
    // and a partial range, the picture the same mask gives with one term at a hair above 0.
    QFETCH(QString, key);
    CPicture ramp(64, 4);
    // Each channel and row is scaled differently, from 1.0 at red in row 0 down to 0.5 at blue in
    // row 3, so coloured pixels are compared as well as brightness levels.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 64; ++x)
            for (int c = 0; c < 3; ++c)
                ramp.at(x, y)[c] = std::pow(float(x) / 63.f, 2.4f) * (1.f - 0.1f * float(c + y));
    Qov::Dictionary corrections = exposure(0.7);
    corrections.SetValueForKey("LocalWhiteBalanceRawTemperature", Qov::Value(6500.0));
    corrections.SetValueForKey("LocalWhiteBalanceRawTint", Qov::Value(-20.0));
    const Qov::Dictionary range = rangeElement(0.1, 0.3, 0.6, 0.9);
    CLocalCorrectionsOperation flat;
    QVERIFY(flat.prepare(params({maskEntry({range}, corrections)}), {false, 64, 4}));
    // Added only after the first operation has been prepared; from here on the dictionary differs
    // from the first one by this single key.
    corrections.SetValueForKey(key.toStdString(), Qov::Value(1e-4));
    CLocalCorrectionsOperation hair;
    QVERIFY(hair.prepare(params({maskEntry({range}, corrections)}), {false, 64, 4}));
    const CPicture a = render(flat, ramp);
    const CPicture b = render(hair, ramp);
    bool changed = false;
    // The tolerance is 1e-5 absolute for values up to 1 and relative above that, since exposure
    // can lift samples past 1.
    for (size_t i = 0; i < a.rgb.size(); ++i) {
        QVERIFY2(std::fabs(a.rgb[i] - b.rgb[i]) <= 1e-5f * std::max(1.f, std::fabs(b.rgb[i])),
                 qPrintable(QString("sample %1: %2, %3").arg(i).arg(a.rgb[i]).arg(b.rgb[i])));
        changed = changed || std::fabs(a.rgb[i] - ramp.rgb[i]) > 1e-3f;
    }
    // Guards against a hollow pass: two operations that both did nothing would also agree.
    QVERIFY(changed);
}

void CLocalCorrectionsOperationTest::rasterisationShowsTheMask()
{
    // "RasterizationMaskArray" naming an entry outputs that entry's mask: white on the stroke, black elsewhere.
    Qov::Dictionary d = params({maskEntry({rangeElement(0.9, 0.95, 1, 1)}, exposure(1.0), false, "1"),
                                maskEntry({brushElement(20, 0, {0.2, 0.5, 0.8, 0.5})}, exposure(1.0), false, "2")});
    // Names the second entry. The first covers only lightness above 0.9 and the grey is at about
    // 0.46, so showing the wrong entry would leave the stroke black and fail.
    d.SetValueForKey("RasterizationMaskArray", Qov::Value(Qov::ValueArray{Qov::Value("2")}));
    CLocalCorrectionsOperation op;
    QVERIFY(op.prepare(d, {false, 100, 100}));
    const CPicture out = render(op, CPicture(100, 100, 0.18f));
    QCOMPARE(out.at(50, 50)[0], 1.f);
    QCOMPARE(out.at(50, 10)[0], 0.f);
}

void CLocalCorrectionsOperationTest::strokesFollowTheirPathInAnyTiling_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("tileWidth");
    QTest::addColumn<int>("tileHeight");
    // None of the first two rows' tile sizes divides its picture evenly in both directions, so
    // cut-off edge tiles occur. In the last row the picture is 50 x 30 and fits in one tile.
    QTest::newRow("full size, small odd tiles") << 1.0 << 16 << 9;
    QTest::newRow("half size, narrow tiles") << 0.5 << 7 << 13;
    QTest::newRow("quarter size, one tile") << 0.25 << 64 << 64;
}

void CLocalCorrectionsOperationTest::strokesFollowTheirPathInAnyTiling()
{
    // Crossing, erasing, single-dab and off-picture strokes over a range: the mask drawn in tiles at a
    // preview scale equals the whole-frame render bit for bit, both as the shown mask and as the
    // corrected picture (two masks, the second on top of the first), and the mask follows the
    // distance of each pixel to each stroke's path.
    QFETCH(double, scale);
    QFETCH(int, tileWidth);
    QFETCH(int, tileHeight);
    constexpr int kWidth = 200, kHeight = 120;
    // 200 and 120 give whole numbers at all three scales, so the conversion to int drops nothing.
    const int width = int(kWidth * scale), height = int(kHeight * scale);
    // The texture filled in below runs from 0.12 to 0.218 linear, a lightness of about 0.38 to
    // 0.50. That stays within the range's 0.3 to 0.6 fade, where the mask value depends on the
    // pixel.
    CPicture picture(width, height, 0.18f);
    // a little texture, so the range's value varies from pixel to pixel
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            std::fill(picture.at(x, y), picture.at(x, y) + 3, 0.12f + 0.002f * float((x * 7 + y * 3) % 50));

    Qov::Dictionary shown = params({crossingStrokesEntry("1"), crossingStrokesEntry("2")});
    shown.SetValueForKey("RasterizationMaskArray", Qov::Value(Qov::ValueArray{Qov::Value("1")}));
    CLocalCorrectionsOperation maskOp;
    QVERIFY(maskOp.prepare(shown, {false, kWidth, kHeight}));
    const CPicture mask = render(maskOp, picture, scale);
    // Compared without tolerance: any dependence on where a tile begins would show as a seam.
    QCOMPARE(renderTiled(maskOp, picture, scale, tileWidth, tileHeight).rgb, mask.rgb);
    double covered = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float* c = picture.at(x, y);
            // The model works in full-frame pixels, so the pixel centre is divided by the scale:
            // at 0.5, x = 10 becomes 21.
            const double expected = crossingStrokesWeight(lightnessOf(c[0]), (x + 0.5) / scale, (y + 0.5) / scale,
                                                          kWidth, kHeight);
            covered += expected;
            // The shown mask is written as linear light, so it is encoded before the comparison: a
            // weight of 0.5 appears as about 0.214 in the picture.
            QVERIFY2(
                std::fabs(lightnessOf(mask.at(x, y)[0]) - expected) < 2e-3,
                qPrintable(QString("%1,%2: %3 for %4").arg(x).arg(y).arg(lightnessOf(mask.at(x, y)[0])).arg(expected)));
        }
    }
    // the strokes do change the mask: neither empty nor full
    QVERIFY(covered > 0.1 * width * height && covered < 0.9 * width * height);

    // The same two entries without "RasterizationMaskArray", so the corrections are rendered
    // instead of the mask.
    CLocalCorrectionsOperation op;
    QVERIFY(op.prepare(params({crossingStrokesEntry("1"), crossingStrokesEntry("2")}), {false, kWidth, kHeight}));
    const CPicture corrected = render(op, picture, scale);
    QCOMPARE(renderTiled(op, picture, scale, tileWidth, tileHeight).rgb, corrected.rgb);
    // Without this, an operation that copied its input would pass the tiling comparison.
    QVERIFY(corrected.rgb != picture.rgb);
}

// The test class uses Q_OBJECT inside a .cpp file, so the generated .moc has to be included here,
// after the class definition.
QOV_TEST_GUILESS_MAIN(CLocalCorrectionsOperationTest)
#include "tst_localCorrectionsOperation.moc"
