/*
 * Checks the image comparison helpers with small filled pictures in which single pixels are
 * changed, so that each expected count and difference can be worked out by hand. Before each test
 * function or data row, the output variable is pointed at an emptied temporary folder. The tests
 * then look at both the returned result and the files in that folder, to prove that pictures are
 * left after a mismatch and not after a match.
 */
#include <imageComparison.h>
#include <qovTestSupport.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

// A newly made QImage holds undefined pixels until it is filled. The default format is the one
// compareImages converts to, so pictures made here can be compared directly with the saved ones.
QImage filled(QSize size, QColor colour, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(size, format);
    image.fill(colour);
    return image;
}

} // namespace

class CImageComparisonTest : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // QTest calls this before each test function and each data row, so file counts never
        // include pictures of an earlier row.
        QVERIFY(m_output.isValid());
        // This removes the folder itself too; testOutputDir makes it again when a failure needs
        // it. In a folder that does not exist the file listing is empty, which is what the checks
        // for no files expect.
        QDir(m_output.path()).removeRecursively();
        qputenv("QOV_TEST_OUTPUT_DIR", QFile::encodeName(m_output.path()));
    }

    // A pixel is bad when one channel is off by more than the tolerance; a few bad ones may be allowed.
    void toleranceAndBadPixels_data()
    {
        QTest::addColumn<QColor>("changed");
        QTest::addColumn<int>("changedPixels");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<int>("maxBadPixels");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("badPixels");
        const QColor base(100, 100, 100, 255);
        QTest::newRow("same") << base << 0 << 0 << 0 << true << 0;
        // 103 against 100 is a difference of 3, equal to the tolerance and so still good; in the
        // next row 104 gives 4, and all five changed pixels are bad.
        QTest::newRow("red at the tolerance") << QColor(103, 100, 100) << 5 << 3 << 0 << true << 0;
        QTest::newRow("red past the tolerance") << QColor(104, 100, 100) << 5 << 3 << 0 << false << 5;
        // 96 lies 4 under 100, which shows that the sign of the difference does not matter.
        QTest::newRow("blue below") << QColor(100, 100, 96) << 1 << 3 << 0 << false << 1;
        // The colours are equal and only alpha differs, by 5.
        QTest::newRow("alpha counts") << QColor(100, 100, 100, 250) << 1 << 3 << 0 << false << 1;
        // Four bad pixels equal the allowance and pass, though they are still counted; the next
        // row has five and fails.
        QTest::newRow("bad pixels allowed") << QColor(0, 0, 0) << 4 << 0 << 4 << true << 4;
        QTest::newRow("one bad pixel too many") << QColor(0, 0, 0) << 5 << 0 << 4 << false << 5;
    }
    void toleranceAndBadPixels()
    {
        QFETCH(QColor, changed);
        QFETCH(int, changedPixels);
        QFETCH(int, tolerance);
        QFETCH(int, maxBadPixels);
        QFETCH(bool, ok);
        QFETCH(int, badPixels);
        const QImage expected = filled(QSize(8, 4), QColor(100, 100, 100));
        QImage actual = expected;
        // Fills the 8 pixel wide picture from the top left, row by row, so the changed pixels are
        // distinct as long as there are at most 32.
        for (int i = 0; i < changedPixels; ++i)
            actual.setPixelColor(i % 8, i / 8, changed);

        const QovTest::CImageComparison result = QovTest::compareImages(actual, expected, tolerance, maxBadPixels);
        QCOMPARE(result.ok, ok);
        QCOMPARE(result.badPixels, qsizetype(badPixels));
        QCOMPARE(result.message.isEmpty(), ok);
        // Nothing is written for a match; a mismatch leaves its three pictures.
        QCOMPARE(QDir(m_output.path()).entryList(QDir::Files).size(), ok ? 0 : 3);
    }

    // A failure names the worst pixel and the files, which hold the images compared.
    void failureWritesTheImages()
    {
        const QImage expected = filled(QSize(6, 5), Qt::white);
        QImage actual = expected;
        // Red is off by 55 here and by 5 at (1, 1). Both exceed the tolerance of 2, so 2 of the 6
        // x 5 = 30 pixels are bad, and the larger one must be reported.
        actual.setPixelColor(4, 3, QColor(200, 255, 255));
        actual.setPixelColor(1, 1, QColor(250, 255, 255));

        const QovTest::CImageComparison result = QovTest::compareImages(actual, expected, 2, 0,
                                                                        QStringLiteral("a b/c"));
        QVERIFY(!result.ok);
        QCOMPARE(result.worstDifference, 55);
        QVERIFY2(result.message.startsWith(QStringLiteral("a b/c: ")), qPrintable(result.message));
        QVERIFY2(result.message.contains(QStringLiteral("2 of 30 pixels")), qPrintable(result.message));
        QVERIFY2(result.message.contains(QStringLiteral("(4, 3)")), qPrintable(result.message));
        // The space and the slash of the name each become an underscore; a kept slash would point
        // into a subfolder.
        const QString base = m_output.path() + QStringLiteral("/a_b_c");
        QVERIFY2(result.message.contains(base), qPrintable(result.message));
        // The loader may pick another pixel format for the PNG, so the picture is brought back to
        // the format of the original before the two are compared.
        QCOMPARE(QImage(base + QStringLiteral("-actual.png")).convertToFormat(QImage::Format_ARGB32), actual);
        QCOMPARE(QImage(base + QStringLiteral("-expected.png")).convertToFormat(QImage::Format_ARGB32), expected);
        const QImage difference(base + QStringLiteral("-difference.png"));
        QCOMPARE(difference.pixelColor(4, 3), QColor(Qt::red));
        QCOMPARE(difference.pixelColor(1, 1), QColor(Qt::red));
        QCOMPARE(difference.pixelColor(0, 0), QColor(Qt::black));
    }

    // Without a name the files are named after the test function and its data row.
    void filesNamedAfterTheTest_data()
    {
        // The value is never fetched; the row exists for its tag, which becomes part of the file
        // name.
        QTest::addColumn<int>("unused");
        QTest::newRow("row one") << 0;
    }
    void filesNamedAfterTheTest()
    {
        const QovTest::CImageComparison result = QovTest::compareImages(filled(QSize(2, 2), Qt::black),
                                                                        filled(QSize(2, 2), Qt::white));
        QVERIFY(!result.ok);
        QVERIFY(QFile::exists(m_output.path() + QStringLiteral("/filesNamedAfterTheTest-row_one-actual.png")));
    }

    // Images of different sizes never match; the format of the images does not matter.
    void sizeAndFormat()
    {
        // Both pictures have 12 red pixels, so only the shape can make them differ.
        const QovTest::CImageComparison sizes = QovTest::compareImages(filled(QSize(4, 3), Qt::red),
                                                                       filled(QSize(3, 4), Qt::red));
        QVERIFY(!sizes.ok);
        QVERIFY2(sizes.message.contains(QStringLiteral("4x3")) && sizes.message.contains(QStringLiteral("3x4")),
                 qPrintable(sizes.message));
        // One picture has no alpha channel; conversion makes it opaque, which matches the other
        // one's alpha of 255.
        QVERIFY(QovTest::compareImages(filled(QSize(4, 3), QColor(10, 20, 30), QImage::Format_RGB888),
                                       filled(QSize(4, 3), QColor(10, 20, 30)))
                    .ok);
    }

    // Two null images match; a null image and a real one do not.
    void nullImages()
    {
        QVERIFY(QovTest::compareImages(QImage(), QImage()).ok);
        const QovTest::CImageComparison one = QovTest::compareImages(QImage(), filled(QSize(1, 1), Qt::red));
        QVERIFY(!one.ok);
        QVERIFY(one.message.contains(QStringLiteral("actual")));
    }

    // The largest difference, for checks that pictures differ, writes nothing.
    void largestDifference()
    {
        QImage a = filled(QSize(3, 2), QColor(10, 20, 30));
        QImage b = a;
        QCOMPARE(QovTest::largestDifference(a, b), 0);
        // Only blue changes, from 30 to 90, hence the 60 expected below.
        b.setPixelColor(2, 1, QColor(10, 20, 90));
        QCOMPARE(QovTest::largestDifference(a, b), 60);
        QCOMPARE(QDir(m_output.path()).entryList(QDir::Files), QStringList());
        // Two sizes are no match and no difference either: the test fails, whatever it checks.
        QEXPECT_FAIL("", "images of two sizes fail the test", Continue);
        // The helper reports its failure through QTest, which the expectation above absorbs;
        // Continue lets the function go on to check the returned value.
        const int twoSizes = QovTest::largestDifference(a, filled(QSize(2, 3), Qt::black));
        QCOMPARE(twoSizes, -1);
    }

    // The macro passes on a match.
    void macroPassesOnMatch()
    {
        // The macro wraps QVERIFY2, which returns from the enclosing function on failure, so it
        // belongs directly in a test function.
        QOV_COMPARE_IMAGES(filled(QSize(3, 3), Qt::green), filled(QSize(3, 3), Qt::green), 0, 0);
    }

private:
    // Shared by all tests of the object and deleted with it, so the pictures do not outlive the
    // run.
    QTemporaryDir m_output;
};

QOV_TEST_MAIN_IMPL(CImageComparisonTest, QGuiApplication)
#include "tst_imageComparison.moc"
