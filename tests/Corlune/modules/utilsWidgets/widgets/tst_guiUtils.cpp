/*
 * Checks a set of drawing and widget helpers by their visible results. Most tests paint on a small
 * transparent image and read single pixels back, so alpha 0 means that nothing was drawn there.
 * For icons the target rectangle matters rather than the picture, so an icon engine records the
 * rectangles in a list owned by the test. Font, palette and width helpers are checked on a QWidget
 * that is never shown. Several tests end by passing null or empty arguments, which must leave the
 * results as they were.
 */
#include <qovTestSupport.h>

#include <utilsWidgets/widgets/guiUtils.h>

#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QWidget>

using namespace QOV_ztnv7;

namespace {

// Icon engine with fixed sizes that records the rectangles it is asked to paint.
class CRecordingIconEngine : public QIconEngine
{
public:
    // The list behind painted is borrowed and has to outlive each icon that uses the engine.
    CRecordingIconEngine(QList<QSize> sizes, QList<QRect>* painted)
        : m_sizes(std::move(sizes))
        , m_painted(painted)
    {
    }
    // Draws nothing; the rectangle that arrives is the whole result.
    void paint(QPainter*, const QRect& rect, QIcon::Mode, QIcon::State) override { m_painted->append(rect); }
    // A clone writes to the same list, so paints are counted even if QIcon copies the engine.
    QIconEngine* clone() const override { return new CRecordingIconEngine(m_sizes, m_painted); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return m_sizes; }
    // Stays false even with an empty size list, so an icon without sizes is not taken for a
    // missing icon.
    bool isNull() override { return false; }

private:
    QList<QSize> m_sizes;
    QList<QRect>* m_painted;
};

// Plain ARGB32 keeps the colour channels even at alpha 0, which the "alpha only" row needs; a
// premultiplied format would lose them.
QImage filled(const QSize& size, QRgb colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

QImage transparentCanvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so the fill is what makes alpha 0 a reliable sign of an
    // unpainted pixel.
    image.fill(Qt::transparent);
    return image;
}

} // namespace

class CGuiUtilsTest : public QObject
{
    Q_OBJECT
private slots:
    // compareImages: null, size mismatch, identical, opposite, threshold equal to the difference.
    void compareImagesTable_data()
    {
        QTest::addColumn<QImage>("first");
        QTest::addColumn<QImage>("second");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<int>("expected");
        QTest::addColumn<double>("difference"); // -1: out value untouched
        const QImage black = filled(QSize(4, 3), qRgb(0, 0, 0));
        const QImage white = filled(QSize(4, 3), qRgb(255, 255, 255));
        QImage halfRed = black.copy();
        // The fill covers the whole image, so each pixel differs from black by the full range in
        // red and not at all in green and blue.
        halfRed.fill(qRgb(255, 0, 0));
        QTest::newRow("null") << QImage() << black << 1.0 << int(imgCmpNullImage) << -1.0;
        // 4x3 against 3x4 has the same number of pixels, so only a comparison of width and height
        // can tell them apart.
        QTest::newRow("size mismatch") << black << filled(QSize(3, 4), 0xff000000) << 1.0 << int(imgCmpSizeMismatch)
                                       << -1.0;
        QTest::newRow("identical") << white << white << 0.0 << int(imgCmpSimilar) << 0.0;
        QTest::newRow("black vs white") << black << white << 99.9 << int(imgCmpDifferent) << 100.0;
        // The limit is inclusive: a difference of 100 with a threshold of 100 still counts as
        // similar, while 99.9 in the row above does not.
        QTest::newRow("threshold equals difference") << black << white << 100.0 << int(imgCmpSimilar) << 100.0;
        // One of three channels differs fully, which gives 100 / 3 = 33.33, just above the
        // threshold of 33.
        QTest::newRow("one channel of three") << black << halfRed << 33.0 << int(imgCmpDifferent) << 100.0 / 3.0;
        // Equal colours with alpha 0 and 255 give a difference of 0, so alpha plays no part in the
        // comparison.
        QTest::newRow("alpha only") << filled(QSize(2, 2), qRgba(10, 20, 30, 0))
                                    << filled(QSize(2, 2), qRgba(10, 20, 30, 255)) << 0.0 << int(imgCmpSimilar) << 0.0;
        QTest::newRow("other depth converted")
            << black.convertToFormat(QImage::Format_RGB888) << white << 50.0 << int(imgCmpDifferent) << 100.0;
    }
    void compareImagesTable()
    {
        QFETCH(QImage, first);
        QFETCH(QImage, second);
        QFETCH(double, threshold);
        QFETCH(int, expected);
        QFETCH(double, difference);
        // Starts at the value that the table uses for "untouched", so the null and size mismatch
        // rows fail if anything is written.
        double out = -1.0;
        QCOMPARE(int(compareImages(first, second, threshold, &out)), expected);
        QVERIFY2(qAbs(out - difference) < 1e-9, qPrintable(QString::number(out)));
        // The difference is optional: without an out pointer the result code must be the same.
        QCOMPARE(int(compareImages(first, second, threshold, nullptr)), expected);
    }

    // The embedded shadow images hold the colour (0, 1, 1) and exactly the alpha tables.
    void shadowImages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<int>>("alpha");
        QTest::newRow("left-top") << "left-top" << QSize(3, 1) << QList<int>{1, 2, 3};
        QTest::newRow("left") << "left" << QSize(3, 1) << QList<int>{8, 24, 48};
        // The values run row by row, so 3x5 takes fifteen of them. The right-bottom table holds
        // the same rows, each reversed: 7, 20, 39 becomes 39, 20, 7.
        QTest::newRow("left-bottom") << "left-bottom" << QSize(3, 5)
                                     << QList<int>{7, 20, 39, 5, 15, 30, 3, 9, 18, 2, 5, 9, 1, 2, 3};
        QTest::newRow("bottom") << "bottom" << QSize(1, 5) << QList<int>{104, 80, 48, 24, 8};
        QTest::newRow("right-bottom") << "right-bottom" << QSize(3, 5)
                                      << QList<int>{39, 20, 7, 30, 15, 5, 18, 9, 3, 9, 5, 2, 3, 2, 1};
        QTest::newRow("right") << "right" << QSize(3, 1) << QList<int>{48, 24, 8};
        QTest::newRow("right-top") << "right-top" << QSize(3, 1) << QList<int>{3, 2, 1};
        QTest::newRow("top") << "top" << QSize(1, 1) << QList<int>{8};
    }
    void shadowImages()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(QList<int>, alpha);
        const QImage image(QStringLiteral(":/icons/backgroungs/preview-shadow-%1.png").arg(name));
        // An image that cannot be loaded has the size (0, 0), so a missing resource already fails
        // here.
        QCOMPARE(image.size(), size);
        // Not premultiplied, because a channel value of 1 multiplied by an alpha such as 8 would
        // round to 0 and the colour checks would fail.
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        for (int i = 0; i < alpha.size(); ++i) {
            // Turns the table index into column and row: at width 3, index 4 is pixel (1, 1),
            // which is 15 in the left-bottom table.
            const QRgb pixel = argb.pixel(i % size.width(), i / size.width());
            QCOMPARE(qAlpha(pixel), alpha.at(i));
            QCOMPARE(qRed(pixel), 0);
            QCOMPARE(qGreen(pixel), 1);
            QCOMPARE(qBlue(pixel), 1);
        }
    }

    // The shadow surrounds the rectangle (3 px sides, 5 below, 1 above) and leaves its inside alone.
    void shadowAroundRectangle()
    {
        QImage canvas = transparentCanvas(30, 30);
        {
            // The inner block ends the painter before the image is read; the other blocks of this
            // kind do the same.
            QPainter painter(&canvas);
            drawShadowRect(&painter, QRect(10, 10, 5, 4)); // L 10, T 10, R 14, B 13
        }
        // On an empty canvas the alpha of a piece arrives unchanged. The left piece covers x 7 to
        // 9 with 8, 24, 48, the right one x 15 to 17 in reverse, and the bottom one y 14 to 18
        // with 104, 80, 48, 24, 8.
        QCOMPARE(qAlpha(canvas.pixel(9, 11)), 48);   // next to the left edge
        QCOMPARE(qAlpha(canvas.pixel(7, 11)), 8);    // outermost left column
        QCOMPARE(qAlpha(canvas.pixel(12, 14)), 104); // first row below
        QCOMPARE(qAlpha(canvas.pixel(12, 18)), 8);   // fifth row below
        QCOMPARE(qAlpha(canvas.pixel(12, 9)), 8);    // the row above
        QCOMPARE(qAlpha(canvas.pixel(15, 11)), 48);  // next to the right edge
        // The left-bottom piece starts at (7, 14), so this is its first table value, and (9, 18)
        // is its last.
        QCOMPARE(qAlpha(canvas.pixel(7, 14)), 7);    // left-bottom corner piece, outer top
        QCOMPARE(qAlpha(canvas.pixel(9, 18)), 3);    // left-bottom corner piece, inner bottom
        QCOMPARE(qAlpha(canvas.pixel(17, 14)), 7);   // right-bottom corner piece, outer top
        QCOMPARE(qAlpha(canvas.pixel(15, 9)), 3);    // right-top piece, one row above
        QCOMPARE(qAlpha(canvas.pixel(12, 11)), 0);   // inside
        QCOMPARE(qAlpha(canvas.pixel(12, 19)), 0);   // beyond the shadow

        QImage untouched = transparentCanvas(30, 30);
        {
            QPainter painter(&untouched);
            // Built from two corners, this rectangle has the width 8 - 10 + 1 = -1. It is invalid,
            // and nothing may be drawn for it.
            drawShadowRect(&painter, QRect(QPoint(10, 10), QPoint(8, 12)));
        }
        QCOMPARE(untouched, transparentCanvas(30, 30));

        QImage single = transparentCanvas(12, 12);
        {
            QPainter painter(&single);
            // Left, top, right and bottom are all 5 here, so the pieces close in on one pixel. At
            // (4, 5) the values 3 and 48 overlap and blend to about 50, which is why that check
            // asks for more than 48 and not for an exact value.
            drawShadowRect(&painter, QRect(5, 5, 1, 1));
        }
        // All eight pieces reach a one-pixel rectangle; left-top lies under the left piece.
        QVERIFY(qAlpha(single.pixel(4, 5)) > 48);
        QCOMPARE(qAlpha(single.pixel(2, 6)), 7);
        QCOMPARE(qAlpha(single.pixel(5, 6)), 104);
        QCOMPARE(qAlpha(single.pixel(6, 6)), 39);
        QCOMPARE(qAlpha(single.pixel(6, 5)), 48);
        QCOMPARE(qAlpha(single.pixel(6, 4)), 3);
        QCOMPARE(qAlpha(single.pixel(5, 4)), 8);
    }

    // sizeOfIcon takes the largest width and height independently; none listed gives (0, 0).
    void iconSizes()
    {
        QList<QRect> painted;
        // The result 24x32 is not one of the listed sizes: the width comes from the second and the
        // height from the first. The QIcon takes ownership of the engine.
        const QIcon icon(new CRecordingIconEngine({QSize(16, 32), QSize(24, 8)}, &painted));
        QCOMPARE(sizeOfIcon(icon), QSize(24, 32));
        const QIcon noSizes(new CRecordingIconEngine({}, &painted));
        QCOMPARE(sizeOfIcon(noSizes), QSize(0, 0));
    }

    // paintIcon hands QIcon::paint the fitted rectangle for each aspect mode.
    void paintIconRectangles_data()
    {
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRect>("expected");
        // 32x16 scaled to fit 100x100 becomes 100x50, and centring leaves (100 - 50) / 2 = 25
        // above it.
        QTest::newRow("keep") << QList<QSize>{QSize(32, 16)} << int(Qt::KeepAspectRatio) << QRect(0, 25, 100, 50);
        QTest::newRow("ignore") << QList<QSize>{QSize(32, 16)} << int(Qt::IgnoreAspectRatio) << QRect(0, 0, 100, 100);
        // Here the height fills the square, so the width grows to 200 and centring starts it at
        // (100 - 200) / 2 = -50.
        QTest::newRow("expanding") << QList<QSize>{QSize(32, 16)} << int(Qt::KeepAspectRatioByExpanding)
                                   << QRect(-50, 0, 200, 100);
        // Without a size there is no ratio to keep, so the icon gets the whole rectangle.
        QTest::newRow("no sizes") << QList<QSize>{} << int(Qt::KeepAspectRatio) << QRect(0, 0, 100, 100);
    }
    void paintIconRectangles()
    {
        QFETCH(QList<QSize>, sizes);
        QFETCH(int, mode);
        QFETCH(QRect, expected);
        QList<QRect> painted;
        const QIcon icon(new CRecordingIconEngine(sizes, &painted));
        QImage canvas = transparentCanvas(100, 100);
        QPainter painter(&canvas);
        paintIcon(&painter, icon, QRect(0, 0, 100, 100), Qt::AspectRatioMode(mode));
        // Comparing the whole list also proves that the icon was painted exactly once.
        QCOMPARE(painted, QList<QRect>{expected});
        // Neither a null painter nor a null icon may reach the engine, so the count below stays at
        // 1.
        paintIcon(nullptr, icon, QRect(0, 0, 100, 100), Qt::KeepAspectRatio);
        paintIcon(&painter, QIcon(), QRect(0, 0, 100, 100), Qt::KeepAspectRatio);
        QCOMPARE(painted.size(), 1);
    }

    // Separator: two one-pixel lines around the given line; zero length draws nothing; the pen is kept.
    void separatorLine()
    {
        const auto draw = [](double length, Qt::Orientation orientation) {
            QImage canvas = transparentCanvas(20, 20);
            QPainter painter(&canvas);
            // Blue and three pixels wide, unlike the one-pixel red and green lines, so a pen that
            // is not restored would be noticed.
            const QPen pen(Qt::blue, 3.0);
            painter.setPen(pen);
            drawSeparatorLine(&painter, QPointF(5, 10), length, orientation, Qt::red, Qt::green);
            // Has to be read before end(), after which the painter no longer holds this pen.
            const bool penKept = painter.pen() == pen;
            painter.end();
            return std::make_pair(canvas, penKept);
        };
        const auto [horizontal, kept] = draw(6.0, Qt::Horizontal);
        QVERIFY(kept);
        // The given line lies at y 10: the first colour fills the row before it, the second the
        // row starting at it, and rows 8 and 11 stay clear.
        QCOMPARE(horizontal.pixel(7, 9), qRgb(255, 0, 0));
        QCOMPARE(horizontal.pixel(7, 10), qRgb(0, 255, 0));
        QCOMPARE(qAlpha(horizontal.pixel(7, 8)), 0);
        QCOMPARE(qAlpha(horizontal.pixel(7, 11)), 0);
        // A negative length gives the same picture as the positive one, so only its magnitude
        // counts and the line still runs from x 5 to the right.
        QCOMPARE(draw(-6.0, Qt::Horizontal).first, horizontal);
        QCOMPARE(draw(0.0, Qt::Horizontal).first, transparentCanvas(20, 20));

        const QImage vertical = draw(6.0, Qt::Vertical).first;
        // The vertical case swaps the axes: the line lies at x 5, so the colours land in columns 4
        // and 5.
        QCOMPARE(vertical.pixel(4, 12), qRgb(255, 0, 0));
        QCOMPARE(vertical.pixel(5, 12), qRgb(0, 255, 0));
    }

    // The nine-part border never paints the centre pixel of its image, nor inside the frame.
    void roundedBorder()
    {
        // With a border width of 2, the corners and edges of a 5x5 image leave just pixel (2, 2)
        // as its centre. That pixel is blue, so blue on the canvas would mean that the centre was
        // drawn.
        QPixmap border(5, 5);
        border.fill(Qt::red);
        {
            QPainter painter(&border);
            painter.fillRect(2, 2, 1, 1, Qt::blue);
        }
        QImage canvas = transparentCanvas(40, 40);
        {
            QPainter painter(&canvas);
            // The rectangle covers 10 to 19. An outset of 1 makes the frame run from 9 to 20, and
            // its width of 2 leaves 11 to 18 free.
            drawRoundedImageBorder(&painter, QRect(10, 10, 10, 10), border, 2, 1);
            drawRoundedImageBorder(&painter, QRect(), border, 2, 1);
        }
        int blue = 0;
        // Scans the whole canvas, which also covers what the call with the empty rectangle might
        // have drawn.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                blue += canvas.pixel(x, y) == qRgb(0, 0, 255);
        QCOMPARE(blue, 0);
        QCOMPARE(canvas.pixel(9, 9), qRgb(255, 0, 0));   // frame corner (outset 1)
        QCOMPARE(canvas.pixel(20, 20), qRgb(255, 0, 0)); // opposite corner
        QCOMPARE(canvas.pixel(15, 9), qRgb(255, 0, 0));  // top edge
        QCOMPARE(qAlpha(canvas.pixel(15, 15)), 0);       // inside stays unpainted
        QCOMPARE(qAlpha(canvas.pixel(8, 8)), 0);         // outside the frame
    }

    // Combo font: 10 pt, family by weight, weight of the source kept.
    void comboFont_data()
    {
        QTest::addColumn<int>("weight");
        QTest::addColumn<QString>("family");
        QTest::newRow("light") << int(QFont::Light) << QStringLiteral("Roboto Light");
        // The family names are compared as text. QFont::family returns the requested name, so the
        // test does not need these fonts to be installed.
        QTest::newRow("normal") << int(QFont::Normal) << QStringLiteral("RobotoMedium");
        QTest::newRow("bold") << int(QFont::Bold) << QStringLiteral("Source Family");
    }
    void comboFont()
    {
        QFETCH(int, weight);
        QFETCH(QString, family);
        QWidget widget;
        QFont source(QStringLiteral("Source Family"), 14);
        // Differs from all three weights in the table, which shows that the weight argument
        // chooses the family only and is not copied into the font.
        source.setWeight(QFont::DemiBold);
        widget.setFont(source);
        const QFont font = createComboFont(&widget, QFont::Weight(weight));
        QCOMPARE(font.pointSizeF(), 10.0);
        QCOMPARE(font.family(), family);
        QCOMPARE(font.weight(), QFont::DemiBold);
        // Without a widget there is no source font, yet the size must still be 10 points.
        QCOMPARE(createComboFont(nullptr, QFont::Bold).pointSizeF(), 10.0);
    }

    // Background fill, transparent palette roles, width by font.
    void widgetHelpers()
    {
        QImage canvas = transparentCanvas(10, 10);
        drawWidgetBackground(&canvas, QRect(2, 2, 3, 3), 40);
        // The single value 40 is used for red, green and blue, and the fill is opaque. The
        // rectangle covers 2 to 4, so (6, 6) lies outside.
        QCOMPARE(canvas.pixel(3, 3), qRgba(40, 40, 40, 255));
        QCOMPARE(qAlpha(canvas.pixel(6, 6)), 0);
        drawWidgetBackground(nullptr, QRect(0, 0, 1, 1), 1);

        QWidget widget;
        QPalette palette = widget.palette();
        // Opaque red makes it visible if the Window role is left unchanged; the yellow Text colour
        // is the counterpart that must survive.
        palette.setColor(QPalette::Window, Qt::red);
        palette.setColor(QPalette::Text, Qt::yellow);
        widget.setPalette(palette);
        setWidgetFullTransparency(&widget);
        // Reads the Inactive group, so changing only the colours of the active state would not be
        // enough.
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base, QPalette::Light,
                                         QPalette::Midlight, QPalette::Dark, QPalette::Mid, QPalette::Shadow})
            QCOMPARE(widget.palette().color(QPalette::Inactive, role), QColor(Qt::transparent));
        QCOMPARE(widget.palette().color(QPalette::Text), QColor(Qt::yellow));
        setWidgetFullTransparency(nullptr);

        adjustSizeByFont(&widget, QStringLiteral("Some text"), 7);
        // The expected width is computed from the widget's own font metrics, so it holds for
        // whatever font the system supplies. Equal minimum and maximum mean that the width is
        // fixed.
        QCOMPARE(widget.minimumWidth(), widget.fontMetrics().horizontalAdvance(QStringLiteral("Some text")) + 7);
        QCOMPARE(widget.maximumWidth(), widget.minimumWidth());
    }
};

QOV_TEST_MAIN(CGuiUtilsTest)
#include "tst_guiUtils.moc"
