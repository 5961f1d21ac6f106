/*
 * Checks CIconViewer from outside, through the rectangle it reports, the size hints it gives and
 * the pixels it paints. A test makes its own viewer, gives it a picture with setPixmap or setIcon,
 * sets mode and sizes, then reads the results back. Pixels are read in two ways: render() draws
 * the viewer by itself onto a transparent image, while the shadow test grabs the whole parent,
 * because the shadow lies on the parent's pixels and not on the viewer's.
 */
#include <qovTestSupport.h>

#include <utilsWidgets/widgets/iconViewer.h>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

namespace {

QPixmap solidPixmap(int w, int h, const QColor& colour)
{
    QPixmap pixmap(w, h);
    pixmap.fill(colour);
    return pixmap;
}

// Renders the widget alone onto a transparent image.
QImage render(QWidget& widget)
{
    // The widget needs its size before this call, since the image takes it over. The format has to
    // match the blank image in emptyViewer(), because QImage's comparison takes the format into
    // account.
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so without this fill the areas the widget leaves alone
    // would be random.
    image.fill(Qt::transparent);
    // Passing DrawChildren alone leaves out DrawWindowBackground, so the palette's background does
    // not cover the transparent image and what remains is the widget's own painting.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// A parent that paints itself a solid colour, to show the shadow over it.
class CSolidParent : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // White makes the shadow measurable: the red channel is 255 where nothing is drawn over it
        // and lower where the shadow darkens it.
        painter.fillRect(rect(), Qt::white);
    }
};

} // namespace

class CIconViewerTest : public QObject
{
    Q_OBJECT
private slots:
    // Output rectangle for a 200 x 200 viewport by picture size, mode and expansion.
    void outputRectangles_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("expand");
        QTest::addColumn<QSize>("mandatory");
        QTest::addColumn<QRect>("expected");
        // An invalid size stands for "no mandatory size", so these rows follow the picture's own
        // size.
        const QSize none(-1, -1);
        QTest::newRow("small, kept") << QSize(50, 20) << int(Qt::KeepAspectRatio) << false << none
                                     << QRect(75, 90, 50, 20);
        // The width limits the scale: 200 / 50 = 4 gives 200 x 80, and (200 - 80) / 2 = 60 is left
        // above and below.
        QTest::newRow("small, expanded") << QSize(50, 20) << int(Qt::KeepAspectRatio) << true << none
                                         << QRect(0, 60, 200, 80);
        QTest::newRow("large, fitted") << QSize(400, 100) << int(Qt::KeepAspectRatio) << false << none
                                       << QRect(0, 75, 200, 50);
        QTest::newRow("large, ignored") << QSize(400, 100) << int(Qt::IgnoreAspectRatio) << false << none
                                        << QRect(0, 0, 200, 200);
        // Covering scales by the larger factor, 200 / 100 = 2, to 800 x 200. Centring then puts
        // the left edge outside the viewport, at (200 - 800) / 2 = -300.
        QTest::newRow("large, covering") << QSize(400, 100) << int(Qt::KeepAspectRatioByExpanding) << false << none
                                         << QRect(-300, 0, 800, 200);
        // The mandatory size replaces the picture's 400 x 400 before centring: (200 - 32) / 2 =
        // 84.
        QTest::newRow("mandatory size") << QSize(400, 400) << int(Qt::KeepAspectRatio) << false << QSize(32, 32)
                                        << QRect(84, 84, 32, 32);
    }
    void outputRectangles()
    {
        QFETCH(QSize, picture);
        QFETCH(int, mode);
        QFETCH(bool, expand);
        QFETCH(QSize, mandatory);
        QFETCH(QRect, expected);
        CIconViewer viewer;
        // The viewer is never shown here, so no layout gives it a size; the expected rectangles
        // all assume this one.
        viewer.resize(200, 200);
        viewer.setPixmap(solidPixmap(picture.width(), picture.height(), Qt::red));
        viewer.setAspectRatio(Qt::AspectRatioMode(mode));
        viewer.setExpandContent(expand);
        viewer.setMandatoryImageSize(mandatory);
        QCOMPARE(viewer.outputRect(), expected);
    }

    // Size hints: picture size, mandatory size, or 100 x 100 when empty.
    void sizeHints()
    {
        CIconViewer viewer;
        QCOMPARE(viewer.sizeHint(), QSize(100, 100));
        QCOMPARE(viewer.minimumSizeHint(), QSize(100, 100));
        viewer.setPixmap(solidPixmap(40, 30, Qt::red));
        QCOMPARE(viewer.sizeHint(), QSize(40, 30));
        QIcon big;
        big.addPixmap(solidPixmap(256, 256, Qt::red));
        viewer.setIcon(big);
        // With a mandatory size the hint no longer follows the 256 x 256 icon. In the 100 x 100
        // viewer below, the picture starts at (100 - 32) / 2 = 34.
        viewer.setMandatoryImageSize(QSize(32, 32));
        QCOMPARE(viewer.sizeHint(), QSize(32, 32));
        viewer.resize(100, 100);
        QCOMPARE(viewer.outputRect(), QRect(34, 34, 32, 32));
    }

    // Empty viewers paint nothing; null images empty the viewer; clear() on empty is harmless.
    void emptyViewer()
    {
        CIconViewer viewer;
        viewer.resize(50, 50);
        QImage blank(50, 50, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        QCOMPARE(render(viewer), blank);
        QCOMPARE(viewer.outputRect(), QRect());

        viewer.setPixmap(solidPixmap(10, 10, Qt::red));
        QVERIFY(!viewer.isEmpty());
        // The viewer holds a picture at this point, so the null pixmap has to remove it and not
        // merely be ignored.
        viewer.setPixmap(QPixmap());
        QVERIFY(viewer.isEmpty());
        viewer.clear();
        QVERIFY(viewer.isEmpty());
        viewer.setIcon(QIcon(solidPixmap(10, 10, Qt::red)));
        // An icon is kept apart from a pixmap: after setIcon() the pixmap getter stays null
        // although the viewer has something to show.
        QVERIFY(viewer.pixmap().isNull());
        QVERIFY(!viewer.icon().isNull());
        viewer.clear();
        QVERIFY(viewer.icon().isNull());
    }

    // The picture sits on the dark ground; disabled looks grey unless the disabled look is off.
    void paintingAndDisabledLook()
    {
        QWidget parent;
        CIconViewer viewer(&parent);
        viewer.setShowShadow(false);
        viewer.resize(40, 40);
        viewer.setPixmap(solidPixmap(10, 10, QColor(255, 0, 0)));
        QImage image = render(viewer);
        // The 10 x 10 picture is centred in 40 x 40 and covers 15 to 24 both ways, so (2, 2) hits
        // the ground and (20, 20) the picture.
        QCOMPARE(image.pixel(2, 2), qRgb(0x23, 0x23, 0x23));
        QCOMPARE(image.pixel(20, 20), qRgb(255, 0, 0));

        viewer.setEnabled(false);
        image = render(viewer);
        const QRgb grey = image.pixel(20, 20);
        // The exact grey is left open. The pixel only has to differ from the plain red and from
        // the ground, which rules out both an unchanged picture and a missing one.
        QVERIFY2(grey != qRgb(255, 0, 0) && grey != qRgb(0x23, 0x23, 0x23), qPrintable(QString::number(grey, 16)));

        viewer.setShowDisableState(false);
        QCOMPARE(render(viewer).pixel(20, 20), qRgb(255, 0, 0));
    }

    // ".ico" (lower case) loads every size; any other suffix, including "ICO", is one pixmap.
    void iconFileSuffix()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QImage small(16, 16, QImage::Format_ARGB32);
        small.fill(Qt::red);
        QImage large(48, 48, QImage::Format_ARGB32);
        large.fill(Qt::blue);
        const QString upper = folder.filePath(QStringLiteral("picture.ICO"));
        // The format is named because save() would otherwise choose it from the suffix; the file
        // holds PNG data under an ICO name.
        QVERIFY(large.save(upper, "PNG"));
        CIconViewer viewer;
        viewer.setIcon(upper);
        QVERIFY(!viewer.isEmpty());
        QCOMPARE(viewer.icon().availableSizes(), QList<QSize>{QSize(48, 48)});

        // The viewer still holds the icon loaded above, so a file that cannot be loaded has to
        // empty it and not leave the old picture.
        viewer.setIcon(folder.filePath(QStringLiteral("missing.png")));
        QVERIFY(viewer.isEmpty());
    }

    // The shadow is drawn on the parent around the picture, over the parent's own painting.
    void shadowOnParent()
    {
        CSolidParent parent;
        parent.resize(100, 100);
        auto* viewer = new CIconViewer(&parent);
        viewer->setGeometry(20, 20, 60, 60);
        viewer->setPixmap(solidPixmap(60, 60, Qt::red)); // fills the viewer: L 20, T 20, R 79, B 79
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QImage image = parent.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QVERIFY(qRed(image.pixel(50, 80)) < 255); // first row below: darkest
        QVERIFY(qRed(image.pixel(50, 80)) < qRed(image.pixel(50, 84)));
        QCOMPARE(image.pixel(50, 85), qRgb(255, 255, 255)); // beyond the 5 rows
        // The viewer's left edge is x = 20, so 19 is the first column outside it. Column 16 must
        // be white again, which limits the shadow to three columns there.
        QVERIFY(qRed(image.pixel(19, 50)) < 255);           // left side
        QCOMPARE(image.pixel(16, 50), qRgb(255, 255, 255));
        QVERIFY(qRed(image.pixel(50, 19)) < 255); // one row above
        QCOMPARE(image.pixel(50, 18), qRgb(255, 255, 255));

        viewer->setShowShadow(false);
        image = parent.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.pixel(50, 80), qRgb(255, 255, 255));

        // Re-parented with the shadow on: the new parent gets it.
        viewer->setShowShadow(true);
        CSolidParent other;
        other.resize(100, 100);
        // setParent() hides a widget and moves it to the new parent's origin, hence the new
        // geometry and the show() that follow.
        viewer->setParent(&other);
        viewer->setGeometry(20, 20, 60, 60);
        viewer->show();
        QVERIFY(qRed(other.grab().toImage().pixel(50, 80)) < 255);
        // The old parent must come out white as well, or the shadow would still be drawn where the
        // viewer no longer is.
        QCOMPARE(parent.grab().toImage().convertToFormat(QImage::Format_ARGB32).pixel(50, 80), qRgb(255, 255, 255));
        // Detached first, the viewer belongs to no parent, so the explicit delete is the only one.
        viewer->setParent(nullptr);
        delete viewer;
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QOV_TEST_MAIN(CIconViewerTest)
#include "tst_iconViewer.moc"
