/*
 * Checks how HistogramView turns channel counts into curves, when it rebuilds them and what it
 * finally paints. Counts come from a test photo or are set by hand, and makeData packs them with a
 * peak into the data object the view takes. Most curve checks compare polygons directly, using the
 * static buildBasePolygon as the reference, while the painting tests render the widget into an
 * image and read single pixels. Rebuild counters are compared before and after a change, since an
 * unneeded rebuild would leave the same curve and go unnoticed.
 */
#include <previewViews/HistogramView.h>
#include <qovTestSupport.h>

#include <QPainter>

#include <array>

namespace {
using Bins = std::array<qint32, 256>;
constexpr int kRed = HistogramChannelRed;
constexpr int kGreen = HistogramChannelGreen;
constexpr int kBlue = HistogramChannelBlue;
// The channel called Peak is the one that holds the lightness curve in these tests.
constexpr int kLight = HistogramChannelPeak;
// The same order as the array from rebuilds() and the expected lists, so one index serves all
// three.
const int kChannels[] = {kRed, kGreen, kBlue, kLight};

// The bins start at zero, so a test can set a single bin and know that the others are empty.
struct PhotoBins
{
    Bins red{}, green{}, blue{};
};

// The counts of a photo of the repository, as the engine would report them.
PhotoBins photoBins()
{
    // Format_RGB32 stores a pixel as one 32-bit QRgb, which the cast of the scan line below relies
    // on.
    const QImage photo = QImage(QovTest::testDataDir() + QStringLiteral("/photos/canon_eos_6d_adobergb_small.jpg"))
                             .convertToFormat(QImage::Format_RGB32);
    PhotoBins bins;
    for (int y = 0; y < photo.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(photo.constScanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            ++bins.red[qRed(line[x])];
            ++bins.green[qGreen(line[x])];
            ++bins.blue[qBlue(line[x])];
        }
    }
    return bins;
}

// A peak of 0 means "use the highest count of the three colours". Passing a peak keeps the scale
// fixed while bins change, which the rebuild tests need to tell a new peak from new bins.
CHistogramDataPtr makeData(const PhotoBins& bins, int peak = 0)
{
    if (peak == 0) {
        for (const Bins* b : {&bins.red, &bins.green, &bins.blue}) {
            peak = std::max(peak, *std::max_element(b->begin(), b->end()));
        }
    }
    auto data = CHistogramDataPtr::create(peak);
    data->setChannel(kRed, bins.red.data(), 256);
    data->setChannel(kGreen, bins.green.data(), 256);
    // Lightness gets no bins of its own here; its curve is worked out from the three colours.
    data->setChannel(kBlue, bins.blue.data(), 256);
    return data;
}

std::array<int, 4> rebuilds(const HistogramView& view)
{
    return {view.rebuildCount(kRed), view.rebuildCount(kGreen), view.rebuildCount(kBlue), view.rebuildCount(kLight)};
}

// What the view paints, over magenta where it paints nothing.
QImage paintView(HistogramView& view)
{
    QImage image(view.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    // Empty render flags leave out the window background, which would otherwise cover the magenta
    // that marks unpainted pixels.
    view.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}
} // namespace

class TestHistogramView : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the other tests and stops them if it fails. A photo that cannot be loaded gives
    // a null image with no rows, so the bins would all be zero and the later tests would compare
    // empty curves.
    void initTestCase() { QVERIFY(photoBins().red[128] + photoBins().green[40] > 0); }

    // Which curves a new data set rebuilds: those whose bins changed, all of
    // them on a new peak or when forced, and lightness whenever any colour
    // channel changed (it is made of them).
    void rebuildsOnlyWhatChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("force");
        QTest::addColumn<QList<int>>("expected");
        QTest::addRow("same data again") << QString() << false << QList<int>{0, 0, 0, 0};
        QTest::addRow("same data forced") << QString() << true << QList<int>{1, 1, 1, 1};
        QTest::addRow("red bins, same peak") << QStringLiteral("red") << false << QList<int>{1, 0, 0, 1};
        QTest::addRow("blue bins, same peak") << QStringLiteral("blue") << false << QList<int>{0, 0, 1, 1};
        QTest::addRow("new peak") << QStringLiteral("peak") << false << QList<int>{1, 1, 1, 1};
    }
    void rebuildsOnlyWhatChanged()
    {
        QFETCH(QString, change);
        QFETCH(bool, force);
        QFETCH(QList<int>, expected);
        HistogramView view;
        view.resize(300, 100);
        PhotoBins bins = photoBins();
        const CHistogramDataPtr first = makeData(bins);
        view.setHistogramData(first, false);
        const auto before = rebuilds(view);
        // The first data set builds each of the four curves once, the starting point for the
        // differences below.
        QCOMPARE(before, (std::array<int, 4>{1, 1, 1, 1}));

        int peak = first->peak();
        if (change == QLatin1String("red")) {
            // Swapping two bins changes the curve but not its highest count, so the peak stays
            // true. The check after it makes sure the two counts differ, as otherwise nothing
            // would have changed.
            std::swap(bins.red[10], bins.red[200]);
            QVERIFY(bins.red[10] != bins.red[200]);
        } else if (change == QLatin1String("blue")) {
            // The old peak is passed on explicitly below, so this extra count cannot change the
            // scale.
            bins.blue[3] += 1;
        } else if (change == QLatin1String("peak")) {
            peak += 1;
        }
        const CHistogramDataPtr second = makeData(bins, peak);
        view.setHistogramData(second, force);
        const auto after = rebuilds(view);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(after[i] - before[i], expected.at(i));
            // Rebuilt or not, every curve is the one of the data now shown.
            QCOMPARE(view.basePolygon(kChannels[i]), HistogramView::buildBasePolygon(*second, kChannels[i], 100));
        }
    }

    // A new picture with the same peak but other colours must not keep the
    // old lightness curve.
    void lightnessFollowsNewColoursWithTheSamePeak()
    {
        HistogramView view;
        view.resize(262, 80);
        PhotoBins bins = photoBins();
        const CHistogramDataPtr first = makeData(bins);
        view.setHistogramData(first, false);
        const QPolygon oldLightness = view.basePolygon(kLight);
        // Mirroring the green bins keeps their highest count and changes the colours' sum per bin,
        // so lightness has to change although the peak does not.
        std::reverse(bins.green.begin(), bins.green.end());
        view.setHistogramData(makeData(bins, first->peak()), false);
        QVERIFY(view.basePolygon(kLight) != oldLightness);
    }

    // With a height of 100 and a peak of 1000, y is 100 - count / 10: a count of 500 lands on 50
    // and the full 1000 on 0, the top.
    void curvePoints_data()
    {
        QTest::addColumn<int>("bin");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("y");
        QTest::addRow("peak reaches the top") << 0 << 1000 << 0;
        QTest::addRow("empty bin on the base line") << 255 << 0 << 100;
        QTest::addRow("half the peak") << 128 << 500 << 50;
        QTest::addRow("rounding half away") << 7 << 5 << 100; // 99.5 -> 100
    }
    void curvePoints()
    {
        QFETCH(int, bin);
        QFETCH(int, count);
        QFETCH(int, y);
        PhotoBins bins;
        bins.red[bin] = count;
        const CHistogramDataPtr data = makeData(bins, 1000);
        const QPolygon curve = HistogramView::buildBasePolygon(*data, kRed, 100);
        QCOMPARE(curve.size(), HistogramView::kBasePoints);
        // The curve starts and ends one pixel below the base line at 100, which closes the shape
        // under the visible area. Because of this extra first point, bin n sits at index n + 1.
        QCOMPARE(curve.first(), QPoint(-1, 101));
        QCOMPARE(curve.last(), QPoint(260, 101));
        QCOMPARE(curve.at(bin + 1), QPoint(bin, y));
        QCOMPARE(curve.at(258), QPoint(257, 100)); // beyond the 256 bins
    }

    void lightnessOfABin()
    {
        PhotoBins bins;
        bins.red[5] = 100;
        bins.green[5] = 200;
        bins.blue[5] = 50;
        // A peak of 1000 on a height of 2000 gives two pixels a count, fine enough to show the
        // added 0.5 as a pixel of its own.
        const CHistogramDataPtr data = makeData(bins, 1000);
        const QPolygon curve = HistogramView::buildBasePolygon(*data, kLight, 2000);
        // 0.3*100 + 0.59*200 + 0.11*50 + 0.5 = 154, at two pixels a count
        QCOMPARE(curve.at(6), QPoint(5, 2000 - 308));
        QCOMPARE(curve.at(7), QPoint(6, 2000 - 1)); // an empty bin still counts 0.5
    }

    // Up to a width of 262 the base curve is drawn as it is, even if the view is narrower. From
    // 263 on there is one point for each pixel column.
    void stretchesAboveTheBaseWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("points");
        QTest::addRow("narrow") << 200 << HistogramView::kBasePoints;
        QTest::addRow("base width") << 262 << HistogramView::kBasePoints;
        QTest::addRow("one more") << 263 << 263;
        QTest::addRow("wide") << 1000 << 1000;
    }
    void stretchesAboveTheBaseWidth()
    {
        QFETCH(int, width);
        QFETCH(int, points);
        HistogramView view;
        view.resize(width, 100);
        view.setHistogramData(makeData(photoBins()), false);
        const QPolygon drawn = view.highResolutionPolygon(kGreen);
        QCOMPARE(drawn.size(), points);
        if (points == HistogramView::kBasePoints) {
            QCOMPARE(drawn, view.basePolygon(kGreen));
        } else {
            QCOMPARE(drawn.first(), QPoint(0, 101));
            QCOMPARE(drawn.last(), QPoint(width - 1, 101));
            // The middle column maps back to the middle of the base curve: 500 of 1000 corresponds
            // to 131 of 262.
            QCOMPARE(drawn.at(width / 2).y(), view.basePolygon(kGreen).at(131).y());
        }
        // A channel number without a curve gives an empty polygon.
        QVERIFY(view.highResolutionPolygon(64).isEmpty());
    }

    void tinyViewPaintsNothing_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("painted");
        // Each of the first two rows misses one limit by a single pixel, while 8 by 4 meets both.
        QTest::addRow("too narrow") << QSize(7, 100) << false;
        QTest::addRow("too low") << QSize(100, 3) << false;
        QTest::addRow("smallest grid") << QSize(8, 4) << true;
    }
    void tinyViewPaintsNothing()
    {
        QFETCH(QSize, size);
        QFETCH(bool, painted);
        HistogramView view;
        view.resize(size);
        // All channels and real data are set, so a blank image can only be due to the size.
        view.setActiveChannel(HistogramView::kAllChannels);
        view.setHistogramData(makeData(photoBins()), false);
        const QImage image = paintView(view);
        QCOMPARE(image.pixel(0, 0) != QColor(Qt::magenta).rgb(), painted);
    }

    // Overlapping colour curves mix with "lighten": red and green give
    // yellow, all three nearly white; the grid shows where nothing is.
    void coloursMixTowardsWhite()
    {
        HistogramView view;
        // At the base width a column equals its bin, so x = 50 and x = 200 can be read as bins 50
        // and 200.
        view.resize(262, 100);
        PhotoBins bins;
        bins.red.fill(1000);
        bins.green.fill(1000);
        // Blue fills bins 0 to 127 only: bin 50 has all three colours, bin 200 just red and green.
        // "Lighten" keeps the larger value of each component, so the second pixel differs from the
        // first in blue alone.
        std::fill(bins.blue.begin(), bins.blue.begin() + 128, 1000);
        view.setActiveChannel(HistogramView::kAllChannels);
        view.setHistogramData(makeData(bins, 1000), false);
        const QImage image = paintView(view);
        QCOMPARE(QColor(image.pixel(50, 50)), QColor(224, 220, 224));
        QCOMPARE(QColor(image.pixel(200, 50)), QColor(224, 220, 68));
        // Only lightness: its grey gradient, no colour.
        view.setActiveChannel(kLight);
        const QColor grey(paintView(view).pixel(50, 50));
        QCOMPARE(grey.red(), grey.blue());
        QVERIFY(grey.red() >= 189);
        // No data: only the grid's background.
        view.setHistogramData({}, false);
        const QImage grid = paintView(view);
        QCOMPARE(QColor(grid.pixel(40, 40)), QColor(0x1B, 0x1B, 0x1B));
        QCOMPARE(QColor(grid.pixel(32, 40)), QColor(0x26, 0x26, 0x26)); // a grid line
    }

    // Clearing drops the curves but not the chosen channel, so the next data set shows the same
    // channel without another setActiveChannel call.
    void clearKeepsTheChannelChoice()
    {
        HistogramView view;
        view.resize(300, 100);
        view.setActiveChannel(kBlue);
        view.setHistogramData(makeData(photoBins()), false);
        view.clearHistogram();
        QVERIFY(view.basePolygon(kBlue).isEmpty());
        QVERIFY(view.isChannelVisible(kBlue));
        QVERIFY(!view.isChannelVisible(kRed));
        view.setHistogramData(makeData(photoBins()), false);
        QVERIFY(!view.basePolygon(kBlue).isEmpty());
    }

    void resizeRebuildsForTheNewHeight()
    {
        HistogramView view;
        view.resize(300, 100);
        view.setHistogramData(makeData(photoBins()), false);
        const auto before = rebuilds(view);
        view.resize(300, 60);
        QCoreApplication::sendPostedEvents();
        // The view is never shown, and Qt holds back the resize event of a hidden widget, so the
        // test sends one itself.
        QResizeEvent resize(QSize(300, 60), QSize(300, 100));
        QCoreApplication::sendEvent(&view, &resize);
        const auto after = rebuilds(view);
        for (int i = 0; i < 4; ++i) {
            // Asks for more rebuilds rather than exactly one, since the number of resize events
            // that arrive is not what is tested.
            QVERIFY(after[i] > before[i]);
        }
        // The closing point lies one pixel below the new height of 60; a curve kept from before
        // would still have 101 here.
        QCOMPARE(view.basePolygon(kRed).first(), QPoint(-1, 61));
    }
};

QOV_TEST_MAIN(TestHistogramView)
#include "tst_histogramView.moc"
