// The crop frame's size label: its text from the frame, its width from the
// text, its place beside (or, at the scene's edge, inside) the frame's
// bottom-right corner at any zoom, and the setting that switches it off.

#include <qovTestSupport.h>

#include <vqCrop/CropSizeLabel.h>

#include <keys/settingsKeys.h>
#include <utilsDll/settings/settings.h>
#include <utilsWidgets/uiHelpers/uiHelpers.h>

#include <QFontMetrics>
#include <QGraphicsItemGroup>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTest>

namespace {

void setShowImageSize(bool show)
{
    QOV_ztnv7::CSettings().setValue(QLatin1String(CommonSettingsKeys::kShowImageSize), show);
}

// A 1000 x 800 scene with the label in a shown group.
struct LabelFixture
{
    LabelFixture()
    {
        scene.setSceneRect(0, 0, 1000, 800);
        group = scene.createItemGroup({});
        label = new CCropSizeLabel(group);
    }

    QGraphicsScene scene;
    QGraphicsItemGroup* group = nullptr;
    CCropSizeLabel* label = nullptr;
};

} // namespace

class tst_cropSizeLabel : public QObject
{
    Q_OBJECT

private slots:
    void init() { setShowImageSize(true); }
    void textIsTheFrameInWholePixels_data();
    void textIsTheFrameInWholePixels();
    void widthFollowsTheText_data();
    void widthFollowsTheText();
    void placeBesideOrInsideTheCorner_data();
    void placeBesideOrInsideTheCorner();
    void zoomOfTheShownView();
    void settingSwitchesItOff_data();
    void settingSwitchesItOff();
};

void tst_cropSizeLabel::textIsTheFrameInWholePixels_data()
{
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<QSize>("pixels");
    QTest::newRow("whole scene") << QRectF(0, 0, 1000, 800) << QSize(1000, 800);
    QTest::newRow("fractions round") << QRectF(10.2, 20.7, 300.4, 199.6) << QSize(300, 200);
    QTest::newRow("portrait") << QRectF(100, 0, 240, 720) << QSize(240, 720);
}

void tst_cropSizeLabel::textIsTheFrameInWholePixels()
{
    QFETCH(QRectF, frame);
    QFETCH(QSize, pixels);
    LabelFixture fixture;
    fixture.label->onCropRectChanged(frame);
    QCOMPARE(fixture.label->text(), QOV_ztnv7::sizeToString(pixels));
    const QString text = fixture.label->text();
    QVERIFY2(text.contains(QString::number(pixels.width())) && text.contains(QString::number(pixels.height())),
             qPrintable(text));
}

void tst_cropSizeLabel::widthFollowsTheText_data()
{
    QTest::addColumn<QRectF>("frame");
    QTest::newRow("short text") << QRectF(0, 0, 40, 30);
    QTest::newRow("long text") << QRectF(0, 0, 123456789, 987654321);
}

void tst_cropSizeLabel::widthFollowsTheText()
{
    QFETCH(QRectF, frame);
    LabelFixture fixture;
    fixture.label->onCropRectChanged(frame);
    const int advance =
        QFontMetrics(QFont(QStringLiteral("Roboto Light"), 10)).horizontalAdvance(fixture.label->text());
    const QRectF plate = fixture.label->rect();
    QCOMPARE(plate.height(), double(CCropSizeLabel::kHeight));
    QCOMPARE(plate.width(), double(std::max(advance + 10, int(CCropSizeLabel::kMinimumWidth))));
    // The text always fits with a margin.
    QVERIFY(plate.width() >= advance + 10);
}

void tst_cropSizeLabel::placeBesideOrInsideTheCorner_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<bool>("insideRight");
    QTest::addColumn<bool>("insideBottom");
    // Zoom 0: no view, one scene unit is one pixel.
    QTest::newRow("beside the corner") << 0.0 << QRectF(100, 100, 400, 300) << false << false;
    QTest::newRow("inside at the right edge") << 0.0 << QRectF(500, 100, 495, 300) << true << false;
    QTest::newRow("inside at the bottom edge") << 0.0 << QRectF(100, 400, 300, 395) << false << true;
    QTest::newRow("inside at the corner") << 0.0 << QRectF(0, 0, 1000, 800) << true << true;
    QTest::newRow("half size, beside") << 0.5 << QRectF(100, 100, 400, 300) << false << false;
    QTest::newRow("half size, inside") << 0.5 << QRectF(0, 0, 1000, 800) << true << true;
    QTest::newRow("double size, beside") << 2.0 << QRectF(100, 100, 400, 300) << false << false;
    QTest::newRow("double size, inside at the right") << 2.0 << QRectF(500, 100, 480, 300) << true << false;
}

void tst_cropSizeLabel::placeBesideOrInsideTheCorner()
{
    QFETCH(double, zoom);
    QFETCH(QRectF, frame);
    QFETCH(bool, insideRight);
    QFETCH(bool, insideBottom);
    LabelFixture fixture;
    QGraphicsView view(&fixture.scene);
    if (zoom > 0)
        view.setTransform(QTransform::fromScale(zoom, zoom));
    else
        view.setScene(nullptr);
    const double scale = zoom > 0 ? zoom : 1;
    fixture.label->onCropRectChanged(frame);
    // The plate is in screen pixels: ten of them from the corner, outside
    // the frame or, where the scene ends, inside it.
    const QPointF at = fixture.label->pos();
    const QSizeF plate = fixture.label->rect().size() / scale;
    const double gap = 10 / scale;
    const double x = insideRight ? frame.right() - gap - plate.width() : frame.right() + gap;
    const double y = insideBottom ? frame.bottom() - gap - plate.height() : frame.bottom() + gap;
    QVERIFY2(std::abs(at.x() - x) < 1e-6 && std::abs(at.y() - y) < 1e-6,
             qPrintable(QStringLiteral("label at %1,%2, expected %3,%4").arg(at.x()).arg(at.y()).arg(x).arg(y)));
    QVERIFY(at.x() + plate.width() <= fixture.scene.width());
    QVERIFY(at.y() + plate.height() <= fixture.scene.height());
}

// The window shows the scene in one of several views; a hidden one, even
// the first, does not set the label's distance from the corner.
void tst_cropSizeLabel::zoomOfTheShownView()
{
    LabelFixture fixture;
    QGraphicsView hidden(&fixture.scene);
    hidden.setTransform(QTransform::fromScale(0.01, 0.01));
    QGraphicsView shown(&fixture.scene);
    shown.setTransform(QTransform::fromScale(0.5, 0.5));
    shown.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown));
    const QRectF frame(100, 100, 400, 300);
    fixture.label->onCropRectChanged(frame);
    // Ten screen pixels at half size: twenty scene units.
    QCOMPARE(fixture.label->pos(), frame.bottomRight() + QPointF(20, 20));
}

void tst_cropSizeLabel::settingSwitchesItOff_data()
{
    QTest::addColumn<bool>("showSize");
    QTest::newRow("shown") << true;
    QTest::newRow("switched off") << false;
}

void tst_cropSizeLabel::settingSwitchesItOff()
{
    QFETCH(bool, showSize);
    setShowImageSize(showSize);
    LabelFixture fixture;
    QCOMPARE(fixture.label->isVisible(), showSize);
    fixture.label->hide();
    fixture.label->onCropRectChanged(QRectF(10, 10, 200, 100));
    // A change of the frame shows the label, unless the user switched it off.
    QCOMPARE(fixture.label->isVisible(), showSize);
}

QOV_TEST_MAIN(tst_cropSizeLabel)
#include "tst_cropSizeLabel.moc"
