/*
 * Checks two film operations, a vignette and a vignetted blur, on small pictures made in code.
 * Each test fills a dictionary with settings, hands it to prepare together with the frame size,
 * and only then asks for neutrality, overlap or pixels. The vignette runs on flat grey, where a
 * changed brightness shows in a single pixel; the blur runs on a checkerboard, where it shows as a
 * smaller spread between light and dark. The tests share no state, since each builds its own
 * operation.
 */
#include <qovTestSupport.h>

#include "filmTestImage.h"

#include <QovFilmOps/artisticVignetteOperation.h>
#include <QovFilmOps/vignettedBlurOperation.h>

#include <QtTest>

using namespace Qov::Film;
using namespace FilmTest;

class CVignetteOperationsTest : public QObject
{
    Q_OBJECT

private:
    // A fine checkerboard of 0.1 / 0.3: blur shows as lost contrast.
    static CPicture checkerboard(int w, int h)
    {
        CPicture p(w, h);
        // The halved coordinates give squares of 2 x 2 pixels: (0, 0) sums to 0 and gets 0.1, (2,
        // 0) sums to 1 and gets 0.3, (2, 2) sums to 2 and gets 0.1 again.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p.at(x, y)[0] = p.at(x, y)[1] = p.at(x, y)[2] = ((x / 2 + y / 2) & 1) ? 0.3f : 0.1f;
        return p;
    }
    // Spread of the green channel in a 16 x 16 window around (cx, cy).
    static float localContrast(const CPicture& p, int cx, int cy)
    {
        // Both bounds start outside the range of the pixels, so the first pixel replaces them. The
        // window runs from cx - 8 to cx + 7, so the centre must lie at least 8 pixels inside the
        // picture. On the untouched board the result is 0.3 - 0.1 = 0.2.
        float lo = 1e9f, hi = -1e9f;
        for (int y = cy - 8; y < cy + 8; ++y)
            for (int x = cx - 8; x < cx + 8; ++x) {
                lo = std::min(lo, p.at(x, y)[1]);
                hi = std::max(hi, p.at(x, y)[1]);
            }
        return hi - lo;
    }

private slots:
    void neutralAtDefaults();
    void vignetteDarkensCornersNotCentre_data();
    void vignetteDarkensCornersNotCentre();
    void vignetteFollowsItsCentre();
    void vignetteTileMatchesFullRender();
    void blurSoftensEdgesNotCentre();
    void softFocusGlowsEverywhere();
};

void CVignetteOperationsTest::neutralAtDefaults()
{
    // An empty dictionary leaves both operations neutral.
    CArtisticVignetteOperation vignette;
    QVERIFY(vignette.prepare(Qov::Dictionary(), {false, 300, 200}));
    QVERIFY(vignette.isNeutral());
    CVignettedBlurOperation blur;
    QVERIFY(blur.prepare(Qov::Dictionary(), {false, 300, 200}));
    QVERIFY(blur.isNeutral());
}

void CVignetteOperationsTest::vignetteDarkensCornersNotCentre_data()
{
    QTest::addColumn<int>("intensity");
    QTest::addColumn<int>("roundness");
    QTest::addColumn<int>("transition");
    QTest::newRow("darken, defaults") << 60 << 50 << 0;
    QTest::newRow("darken, round, soft") << 100 << 100 << 100;
    QTest::newRow("lighten") << -60 << 0 << 50;
}

void CVignetteOperationsTest::vignetteDarkensCornersNotCentre()
{
    // Positive intensity darkens the corners, negative lightens them; the centre keeps its value.
    QFETCH(int, intensity);
    QFETCH(int, roundness);
    QFETCH(int, transition);
    Qov::Dictionary d;
    d.SetValueForKey("ArtisticVignettingCornerAttenuation", Qov::Value(int32_t(intensity)));
    d.SetValueForKey("ArtisticVignettingRoundness", Qov::Value(int32_t(roundness)));
    d.SetValueForKey("ArtisticVignettingTransition", Qov::Value(int32_t(transition)));
    CArtisticVignetteOperation op;
    QVERIFY(op.prepare(d, {false, 300, 200}));
    QVERIFY(!op.isNeutral());
    const CPicture grey(300, 200, 0.18f);
    const CPicture out = render(op, grey);
    QCOMPARE(out.at(150, 100)[1], 0.18f);
    for (const auto& [x, y] : {std::pair{0, 0}, {299, 0}, {0, 199}, {299, 199}}) {
        const float corner = out.at(x, y)[1];
        // The corner has to move by more than a fifth: below 0.144 when darkening, above 0.216
        // when lightening.
        QVERIFY(intensity > 0 ? corner < 0.18f * 0.8f : corner > 0.18f * 1.2f);
    }
}

void CVignetteOperationsTest::vignetteFollowsItsCentre()
{
    // With the centre moved to the left, the right edge darkens more than the left.
    Qov::Dictionary d;
    d.SetValueForKey("ArtisticVignettingCornerAttenuation", Qov::Value(int32_t(80)));
    // Taken as fractions of the 300 x 200 frame, this is the point (60, 100). On row 100 the left
    // edge is then 60 pixels away and the right edge 239.
    d.SetValueForKey("ArtisticVignettingCenterPoint", Qov::Value(Qov::ValueArray{Qov::Value(0.2), Qov::Value(0.5)}));
    CArtisticVignetteOperation op;
    QVERIFY(op.prepare(d, {false, 300, 200}));
    const CPicture out = render(op, CPicture(300, 200, 0.18f));
    QVERIFY(out.at(299, 100)[1] < out.at(0, 100)[1]);
}

void CVignetteOperationsTest::vignetteTileMatchesFullRender()
{
    // A preview tile uses the whole frame's geometry: it equals the same region of the whole preview.
    Qov::Dictionary d;
    d.SetValueForKey("ArtisticVignettingCornerAttenuation", Qov::Value(int32_t(70)));
    CArtisticVignetteOperation op;
    // The size given here is the full frame; at scale 0.5 it becomes the 300 x 200 preview
    // rendered below.
    QVERIFY(op.prepare(d, {false, 600, 400}));
    const CPicture full = render(op, CPicture(300, 200, 0.18f), 0.5);
    CPicture tile(40, 30, 0.18f);
    // The view carries the scale and the tile's offset in preview pixels. Without the offset the
    // tile would be shaded as if it lay in the top left corner.
    auto view = tile.view(0.5, 250, 160);
    // Source and target are the same view, so this also covers processing in place.
    op.process(view, view);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            QCOMPARE(tile.at(x, y)[0], full.at(250 + x, 160 + y)[0]);
}

void CVignetteOperationsTest::blurSoftensEdgesNotCentre()
{
    // Vignette mode blurs the edges of a checkerboard and leaves its centre sharp.
    Qov::Dictionary d;
    d.SetValueForKey("VignettedBlurRadius", Qov::Value(int32_t(30)));
    CVignettedBlurOperation op;
    QVERIFY(op.prepare(d, {false, 300, 200}));
    QVERIFY(!op.isNeutral());
    // A blur reads neighbouring pixels, so it has to ask for a margin around a tile.
    QVERIFY(op.overlapPx(1.0) > 0);
    const CPicture board = checkerboard(300, 200);
    const CPicture out = render(op, board);
    QCOMPARE(localContrast(out, 150, 100), localContrast(board, 150, 100));
    // The window around (12, 12) covers pixels 4 to 19, and its spread must fall from 0.2 to below
    // 0.1.
    QVERIFY(localContrast(out, 12, 12) < 0.5f * localContrast(board, 12, 12));
}

void CVignetteOperationsTest::softFocusGlowsEverywhere()
{
    // Soft focus lifts the dark squares in the centre too, and never darkens.
    Qov::Dictionary d;
    d.SetValueForKey("VignettedBlurRadius", Qov::Value(int32_t(20)));
    d.SetValueForKey("VignettedBlurMode", Qov::Value("SoftFocus"));
    d.SetValueForKey("VignettedBlurBlendFactor", Qov::Value(int32_t(50)));
    CVignettedBlurOperation op;
    QVERIFY(op.prepare(d, {false, 300, 200}));
    const CPicture board = checkerboard(300, 200);
    const CPicture out = render(op, board);
    QVERIFY(localContrast(out, 150, 100) < localContrast(board, 150, 100));
    // Compares all three channels of every pixel; the small tolerance allows for float rounding.
    for (size_t i = 0; i < board.rgb.size(); ++i)
        QVERIFY(out.rgb[i] >= board.rgb[i] - 1e-6f);
}

QOV_TEST_GUILESS_MAIN(CVignetteOperationsTest)
#include "tst_vignetteOperations.moc"
