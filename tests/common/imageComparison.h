#pragma once

// Compares two images channel by channel. On a failure it writes the actual and the expected
// image (and a map of the differing pixels) as PNG files into testOutputDir() and names them in
// the message, so the failure can be looked at.
//
//   QOV_COMPARE_IMAGES(widget.grab().toImage(), expected, 2, 0);

#include <QImage>
#include <QString>
#include <QTest>

namespace QovTest {

struct CImageComparison
{
    bool ok = false;
    // Empty when ok; else what differs and where the images were written.
    QString message;
    // Pixels with a channel off by more than the tolerance.
    qsizetype badPixels = 0;
    // Largest difference of one channel, in 8-bit levels.
    int worstDifference = 0;
};

// Both images are compared as 8-bit ARGB (deeper images are reduced to 8 bits). A pixel is bad
// when one of its four channels differs by more than `tolerance` levels; the images match when
// they have one size and at most `maxBadPixels` pixels are bad. `name` tells several comparisons
// in one test function apart, in the message and in the file names (default: the test function
// and its data row).
CImageComparison compareImages(const QImage& actual, const QImage& expected, int tolerance = 0,
                               qsizetype maxBadPixels = 0, const QString& name = QString());

// The largest difference of one channel (red, green, blue or alpha) between two images of one
// size, in 8-bit levels. For checks that two pictures are alike or differ; it writes nothing. Images
// of two sizes fail the running test (they are neither alike nor comparable) and give -1.
int largestDifference(const QImage& a, const QImage& b);

// The mean absolute difference per RGB channel of two images of one size, in 8-bit levels; 255
// when the sizes differ. For checks that bound an average, which compareImages (a bound on each
// pixel) does not express.
double meanDifference(const QImage& a, const QImage& b);

// For pictures rendered at different scales, whose pixels do not match one for one but whose
// regions do: a grid of `cells` x `cells` cells laid over each (b is scaled smoothly to a's size
// first), the largest difference between the mean red, green or blue of matching cells, in 8-bit
// levels. One cell compares the mean colours of the whole pictures. 255 for a null picture.
double largestCellColourDifference(const QImage& a, const QImage& b, int cells);

// Where tests leave files for people to inspect: $QOV_TEST_OUTPUT_DIR (set per test by
// qov_add_qtest), else "qov-test-output/<program>" in the system's temporary folder. Made on demand.
QString testOutputDir();

} // namespace QovTest

#define QOV_COMPARE_NAMED_IMAGES(name, actual, expected, tolerance, maxBadPixels)                                  \
    do {                                                                                                           \
        const QovTest::CImageComparison qovComparison_ = QovTest::compareImages((actual), (expected), (tolerance), \
                                                                                (maxBadPixels), (name));           \
        QVERIFY2(qovComparison_.ok, qPrintable(qovComparison_.message));                                           \
    } while (false)

#define QOV_COMPARE_IMAGES(actual, expected, tolerance, maxBadPixels) \
    QOV_COMPARE_NAMED_IMAGES(QString(), actual, expected, tolerance, maxBadPixels)
