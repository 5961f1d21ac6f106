// The crop ratio in its three forms: the pane's landscape value, the ratio
// in the stored image's axes, and the frame's ratio on the scene.

#include <qovTestSupport.h>

#include <vqCrop/CropRatios.h>

#include <QTest>

namespace {
const QSize kLandscape(6000, 4000);
const QSize kPortrait(4000, 6000);
} // namespace

class tst_cropRatios : public QObject
{
    Q_OBJECT

private slots:
    void fromPaneValue_data();
    void fromPaneValue();
    void toPaneValue_data();
    void toPaneValue();
    void turningTwiceComesBack_data();
    void turningTwiceComesBack();
    void sceneRatio_data();
    void sceneRatio();
};

void tst_cropRatios::fromPaneValue_data()
{
    QTest::addColumn<double>("pane");
    QTest::addColumn<QSize>("source");
    QTest::addColumn<bool>("rotated");
    QTest::addColumn<double>("crop");
    QTest::newRow("3:2 landscape") << 1.5 << kLandscape << false << 1.5;
    // A portrait source inverts the pane's value and so does a turned frame; together they cancel
    // out, as the fourth row shows.
    QTest::newRow("3:2 portrait") << 1.5 << kPortrait << false << 1 / 1.5;
    QTest::newRow("3:2 landscape turned") << 1.5 << kLandscape << true << 1 / 1.5;
    QTest::newRow("3:2 portrait turned") << 1.5 << kPortrait << true << 1.5;
    QTest::newRow("preserve") << 0.0 << kLandscape << false << 0.0;
    QTest::newRow("preserve turned is the own ratio") << 0.0 << kLandscape << true << 4000.0 / 6000;
    QTest::newRow("free") << -1.0 << kPortrait << true << -1.0;
    // Only a width greater than the height counts as landscape, so 100 x 100 takes the portrait
    // way and 2.0 becomes 1 / 2.0 = 0.5.
    QTest::newRow("square source is not landscape") << 2.0 << QSize(100, 100) << false << 0.5;
}

void tst_cropRatios::fromPaneValue()
{
    QFETCH(double, pane);
    QFETCH(QSize, source);
    QFETCH(bool, rotated);
    QFETCH(double, crop);
    QCOMPARE(CropRatios::fromPaneValue(pane, source, rotated), crop);
}

void tst_cropRatios::toPaneValue_data()
{
    QTest::addColumn<double>("crop");
    QTest::addColumn<bool>("rotated");
    QTest::addColumn<double>("pane");
    QTest::newRow("landscape ratio shows itself") << 1.5 << false << 1.5;
    QTest::newRow("portrait ratio shows landscape") << 0.8 << false << 1.25;
    // The same 4000.0 / 6000 reads as 0 on a turned frame but as its inverse, 1.5, on one that is
    // not: the ratio alone does not tell which entry to show.
    QTest::newRow("own ratio on a turned frame is Preserve") << 4000.0 / 6000 << true << 0.0;
    QTest::newRow("own ratio, frame not turned") << 4000.0 / 6000 << false << 1.5;
    QTest::newRow("preserve") << 0.0 << false << 0.0;
    QTest::newRow("free") << -1.0 << true << -1.0;
}

void tst_cropRatios::toPaneValue()
{
    QFETCH(double, crop);
    QFETCH(bool, rotated);
    QFETCH(double, pane);
    QCOMPARE(CropRatios::toPaneValue(crop, kLandscape, rotated), pane);
}

void tst_cropRatios::turningTwiceComesBack_data()
{
    QTest::addColumn<double>("crop");
    QTest::addColumn<double>("turnedOnce");
    QTest::addColumn<double>("turnedTwice");
    QTest::newRow("16:9") << 16.0 / 9 << 9.0 / 16 << 16.0 / 9;
    QTest::newRow("preserve") << 0.0 << 4000.0 / 6000 << 0.0;
    QTest::newRow("free") << -1.0 << -1.0 << -1.0;
    // The image's own long-to-short ratio comes back as Preserve.
    QTest::newRow("own long-to-short") << 6000.0 / 4000 << 4000.0 / 6000 << 0.0;
}

void tst_cropRatios::turningTwiceComesBack()
{
    QFETCH(double, crop);
    QFETCH(double, turnedOnce);
    QFETCH(double, turnedTwice);
    const double once = CropRatios::rotated(crop, kLandscape);
    QVERIFY(CropRatios::same(once, turnedOnce));
    QVERIFY(CropRatios::same(CropRatios::rotated(once, kLandscape), turnedTwice));
}

void tst_cropRatios::sceneRatio_data()
{
    QTest::addColumn<double>("crop");
    QTest::addColumn<bool>("rotated");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<double>("scene");
    QTest::newRow("3:2 upright") << 1.5 << false << 1 << 1.5;
    QTest::newRow("3:2 upside down") << 1.5 << false << 3 << 1.5;
    QTest::newRow("3:2 on a turned photo") << 1.5 << false << 6 << 1 / 1.5;
    QTest::newRow("preserve") << 0.0 << false << 1 << 1.5;
    QTest::newRow("preserve, frame turned") << 0.0 << true << 1 << 1 / 1.5;
    // The 0 is first resolved to 6000 / 4000 = 1.5, then inverted because orientation 8, like 6,
    // is a quarter turn; 1 and 3 keep the axes.
    QTest::newRow("preserve on a turned photo") << 0.0 << false << 8 << 1 / 1.5;
    QTest::newRow("free") << -1.0 << false << 6 << -1.0;
}

void tst_cropRatios::sceneRatio()
{
    QFETCH(double, crop);
    QFETCH(bool, rotated);
    QFETCH(int, orientation);
    QFETCH(double, scene);
    QVERIFY(CropRatios::same(CropRatios::sceneRatio(crop, kLandscape, rotated, orientation), scene));
    // Without a picture the ratio stays a number.
    QVERIFY(std::isfinite(CropRatios::sceneRatio(crop, QSize(-1, -1), rotated, orientation)));
}

QOV_TEST_MAIN(tst_cropRatios)
#include "tst_cropRatios.moc"
