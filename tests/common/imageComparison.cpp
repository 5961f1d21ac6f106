/*
 * Compares pictures in several ways and leaves evidence on disk when an exact comparison fails.
 * The pixel comparison brings both images to one 32-bit format, counts bad pixels while drawing a
 * difference map, and on a mismatch saves the pictures and puts their location in the message. The
 * largest difference reuses that pass with a tolerance that cannot fail, while the mean and the
 * cell comparison do their own sums and return 255 for input they cannot compare.
 */
#include "imageComparison.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace QovTest {

namespace {

// Turns a comparison's name into a file name: each run of characters outside the safe set becomes
// one underscore, so "a b/c" gives "a_b_c". Two names that differ only in such characters
// therefore share files, and the later failure overwrites the earlier.
QString fileStem(const QString& name)
{
    QString stem = name;
    if (stem.isEmpty()) {
        // Outside a running test function the pointer is null, hence the fallback name.
        stem = QString::fromUtf8(QTest::currentTestFunction() ? QTest::currentTestFunction() : "image");
        if (const char* tag = QTest::currentDataTag(); tag && *tag)
            stem += QLatin1Char('-') + QString::fromUtf8(tag);
    }
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.-]+"));
    return stem.replace(unsafe, QStringLiteral("_"));
}

int channelDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

QString describe(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Pads to eight digits, in the order alpha, red, green, blue: opaque red is #ffff0000.
QString hex(QRgb pixel)
{
    return QStringLiteral("#%1").arg(pixel, 8, 16, QLatin1Char('0'));
}

// Writes the images beside each other; returns the sentence that names them.
QString writeImages(const QString& name, const QImage& actual, const QImage& expected, const QImage& difference)
{
    const QString base = testOutputDir() + QLatin1Char('/') + fileStem(name);
    bool written = actual.save(base + QStringLiteral("-actual.png"))
                   && expected.save(base + QStringLiteral("-expected.png"));
    // The save stands before the && so that the map is still written when an earlier picture
    // failed.
    if (!difference.isNull())
        written = difference.save(base + QStringLiteral("-difference.png")) && written;
    if (!written)
        return QStringLiteral("; could not write the images to %1-*.png").arg(base);
    return QStringLiteral("; images in %1-{actual,expected%2}.png")
        .arg(base, difference.isNull() ? QString() : QStringLiteral(",difference"));
}

} // namespace

CImageComparison compareImages(const QImage& actual, const QImage& expected, int tolerance, qsizetype maxBadPixels,
                               const QString& name)
{
    CImageComparison result;
    // Handled before any conversion or pixel access. These messages carry no name and no files,
    // since there is no pair of pictures to show.
    if (actual.isNull() || expected.isNull()) {
        result.ok = actual.isNull() && expected.isNull();
        if (!result.ok)
            result.message = actual.isNull() ? QStringLiteral("the actual image is null")
                                             : QStringLiteral("the expected image is null");
        return result;
    }
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage b = expected.convertToFormat(QImage::Format_ARGB32);
    // The pixel loop reads both images at the same coordinates, so it relies on equal sizes. The
    // bad pixel count and worst difference stay 0 here although the result is a failure.
    if (a.size() != b.size()) {
        result.message =
            (name.isEmpty() ? QString() : name + QStringLiteral(": "))
            + QStringLiteral("the actual image is %1, the expected one %2").arg(describe(a.size()), describe(b.size()))
            + writeImages(name, a, b, QImage());
        return result;
    }

    // Bad pixels red, matching ones black.
    QImage difference(a.size(), QImage::Format_RGB32);
    difference.fill(Qt::black);
    QPoint worstAt;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        auto* rowD = reinterpret_cast<QRgb*>(difference.scanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = channelDifference(rowA[x], rowB[x]);
            // The strict comparison keeps the first of several equally bad pixels, going row by
            // row. The worst difference is tracked even within the tolerance, which
            // largestDifference depends on.
            if (d > result.worstDifference) {
                result.worstDifference = d;
                worstAt = QPoint(x, y);
            }
            if (d > tolerance) {
                ++result.badPixels;
                rowD[x] = qRgb(255, 0, 0);
            }
        }
    }
    result.ok = result.badPixels <= maxBadPixels;
    if (!result.ok) {
        result.message = (name.isEmpty() ? QString() : name + QStringLiteral(": "))
                         + QStringLiteral(
                               "%1 of %2 pixels differ by more than %3 (%4 allowed); the largest difference, "
                               "%5, is at (%6, %7): actual %8, expected %9")
                               .arg(result.badPixels)
                               .arg(qsizetype(a.width()) * a.height())
                               .arg(tolerance)
                               .arg(maxBadPixels)
                               .arg(result.worstDifference)
                               .arg(worstAt.x())
                               .arg(worstAt.y())
                               .arg(hex(a.pixel(worstAt)), hex(b.pixel(worstAt)))
                         + writeImages(name, a, b, difference);
    }
    return result;
}

int largestDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) {
        const QByteArray message = QStringLiteral("images of two sizes compared: %1x%2 and %3x%4")
                                       .arg(a.width())
                                       .arg(a.height())
                                       .arg(b.width())
                                       .arg(b.height())
                                       .toUtf8();
        QTest::qFail(message.constData(), __FILE__, __LINE__);
        return -1;
    }
    // No channel can differ by more than 255, so no pixel is bad and no files are written.
    return compareImages(a, b, 255).worstDifference;
}

double meanDifference(const QImage& a, const QImage& b)
{
    // The conversion drops alpha, so pictures that differ only in opacity can give 0 here, unlike
    // in compareImages.
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    if (x.size() != y.size() || x.isNull())
        return 255;
    double sum = 0;
    // Goes row by row because scan lines may end in padding bytes, which must not enter the sum.
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 3; ++i)
            sum += std::abs(int(p[i]) - int(q[i]));
    }
    return sum / (double(x.width()) * x.height() * 3);
}

namespace {

// The mean red, green and blue of each cell of a cells x cells grid.
std::vector<std::array<double, 3>> cellColours(const QImage& picture, int cells)
{
    std::vector<std::array<double, 3>> means(size_t(cells * cells), {0, 0, 0});
    std::vector<qint64> counts(means.size(), 0);
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        // Integer scaling spreads the rows over the grid even when they do not divide evenly: with
        // 10 rows and 4 cells, rows 0 to 2 go to cell 0, 3 and 4 to cell 1, 5 to 7 to cell 2, and
        // 8 and 9 to cell 3.
        const int row = y * cells / picture.height();
        for (int x = 0; x < picture.width(); ++x) {
            const size_t cell = size_t(row * cells + x * cells / picture.width());
            means[cell][0] += qRed(line[x]);
            means[cell][1] += qGreen(line[x]);
            means[cell][2] += qBlue(line[x]);
            ++counts[cell];
        }
    }
    // With more cells than pixels some cells stay empty; dividing by at least 1 keeps them at 0
    // instead of NaN. Both pictures have one size by then, so the same cells are empty in each.
    for (size_t i = 0; i < means.size(); ++i)
        for (double& channel : means[i])
            channel /= double(std::max<qint64>(1, counts[i]));
    return means;
}

} // namespace

double largestCellColourDifference(const QImage& a, const QImage& b, int cells)
{
    if (a.isNull() || b.isNull() || cells < 1)
        return 255;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y =
        b.scaled(a.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    const auto first = cellColours(x, cells);
    const auto second = cellColours(y, cells);
    double largest = 0;
    for (size_t i = 0; i < first.size(); ++i)
        for (size_t c = 0; c < 3; ++c)
            largest = std::max(largest, std::abs(first[i][c] - second[i][c]));
    return largest;
}

QString testOutputDir()
{
    // Read on each call rather than cached, so a test can redirect its output while running.
    QString dir = qEnvironmentVariable("QOV_TEST_OUTPUT_DIR");
    if (dir.isEmpty()) {
        const QString program = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("test")
                                                                              : QCoreApplication::applicationName();
        dir = QDir::tempPath() + QStringLiteral("/qov-test-output/") + program;
    }
    QDir().mkpath(dir);
    return dir;
}

} // namespace QovTest
