/*
 * Checks the geometry and captions of the views that show a picture before and after correction.
 * The table tests pass plain numbers to visibleSceneRect, and a real CStyledGraphicsView then has
 * to reach results of the same kind from its scroll bars and transform. The caption tests place
 * and fill the labels of BeforeGraphicsView and AfterGraphicsView inside a shared parent widget,
 * and the last test covers the size signal and background of the container.
 */
#include <graphicView/DescriptionGraphicsView.h>
#include <graphicView/GraphicsViewContainer.h>
#include <qovTestSupport.h>

#include <QGraphicsScene>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>

class TestGraphicViews : public QObject
{
    Q_OBJECT

private slots:
    // The region the engine renders sharp: what a view shows at a scale.
    void hiResRect_data()
    {
        QTest::addColumn<QSizeF>("scene");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("xRatio");
        QTest::addColumn<double>("yRatio");
        QTest::addColumn<QRectF>("expected");
        const QSizeF scene(4000, 3000);
        // The visible size is the view divided by the scale, 1600 x 1200 here. The ratio then
        // places it in what is left of the scene: (4000 - 1600) * 0.5 = 1200 and (3000 - 1200) *
        // 0.5 = 900.
        QTest::addRow("middle at half") << scene << QSize(800, 600) << 0.5 << 0.5 << 0.5
                                        << QRectF(1200, 900, 1600, 1200);
        QTest::addRow("top left at full") << scene << QSize(800, 600) << 1.0 << 0.0 << 0.0 << QRectF(0, 0, 800, 600);
        QTest::addRow("bottom right at full")
            << scene << QSize(800, 600) << 1.0 << 1.0 << 1.0 << QRectF(3200, 2400, 800, 600);
        QTest::addRow("zoomed out shows all")
            << scene << QSize(800, 600) << 0.1 << 0.5 << 0.5 << QRectF(0, 0, 4000, 3000);
        // Each axis is limited on its own: 1900 / 0.4 = 4750 is wider than the scene, so x covers
        // 0 to 4000, while the height of 1000 still scrolls and starts at (3000 - 1000) * 0.5 =
        // 1000.
        QTest::addRow("only too wide") << scene << QSize(1900, 400) << 0.4 << 0.5 << 0.5 << QRectF(0, 1000, 4000, 1000);
        QTest::addRow("rounded visible size")
            << scene << QSize(333, 333) << 3.0 << 0.0 << 0.0 << QRectF(0, 0, 111, 111);
        // An empty scene or a scale of zero gives a null rect.
        QTest::addRow("empty scene") << QSizeF(0, 0) << QSize(800, 600) << 1.0 << 0.5 << 0.5 << QRectF();
        QTest::addRow("no scale") << scene << QSize(800, 600) << 0.0 << 0.5 << 0.5 << QRectF();
    }
    void hiResRect()
    {
        QFETCH(QSizeF, scene);
        QFETCH(QSize, view);
        QFETCH(double, scale);
        QFETCH(double, xRatio);
        QFETCH(double, yRatio);
        QFETCH(QRectF, expected);
        QCOMPARE(visibleSceneRect(scene, view, scale, xRatio, yRatio), expected);
    }

    // The same through a real view: scroll bars give the ratios.
    void hiResRectOfAView()
    {
        QGraphicsScene scene(0, 0, 4000, 3000);
        CStyledGraphicsView view;
        view.setScene(&scene);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(800, 600);
        view.show();
        QVERIFY(setGraphicsViewScale(&view, 0.5));
        // The result tells whether the scale changed, so setting the same value again returns
        // false.
        QVERIFY(!setGraphicsViewScale(&view, 0.5));
        view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->minimum());
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        QCOMPARE(horizontalScrollRatio(&view), 0.0);
        QCOMPARE(verticalScrollRatio(&view), 1.0);
        // At the bottom left, y is 3000 - 600 / 0.5 = 1800.
        QCOMPARE(view.getHiResRectForProcessing(0.5), QRectF(0, 1800, 1600, 1200));
        // Zoomed out: no scroll range, ratio 0.5, whole scene.
        setGraphicsViewScale(&view, 0.1);
        QCOMPARE(horizontalScrollRatio(&view), 0.5);
        QCOMPARE(view.getHiResRectForProcessing(0.1), QRectF(0, 0, 4000, 3000));
    }

    void scaleKeepsTheRestOfTheTransform()
    {
        CStyledGraphicsView view;
        // The arguments go row by row: 0.25 is m12 and 0.5 is m21, the two shear terms that must
        // survive the new scale.
        view.setTransform(QTransform(1, 0.25, 0, 0.5, 1, 0, 3, 4, 1));
        QVERIFY(setGraphicsViewScale(&view, 2.0));
        const QTransform t = view.transform();
        QCOMPARE(t.m11(), 2.0);
        QCOMPARE(t.m22(), 2.0);
        QCOMPARE(t.m12(), 0.25);
        QCOMPARE(t.m21(), 0.5);
        // The comparison has a tolerance: a difference of 1e-14, which a double can still hold at
        // 2.0, counts as equal, but 0.001 does not.
        QVERIFY(isGraphicsViewScale(&view, 2.0 + 1e-14));
        QVERIFY(!isGraphicsViewScale(&view, 2.001));
    }

    // Captions sit beside the split line: side by side at the bottom, one
    // above the other at the offset's x.
    void captionPositions_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QPoint>("anchor");
        QTest::addColumn<QPoint>("before");
        QTest::addColumn<QPoint>("after");
        // Labels are 125 x 25 and sit on the bottom edge, 600 - 25 = 575. Around the anchor's x of
        // 500 they are shifted by 4: 500 - 125 + 4 = 379 and 500 + 4 = 504.
        QTest::addRow("side by side") << int(Qt::Horizontal) << QPoint(500, 600) << QPoint(379, 575)
                                      << QPoint(504, 575);
        // A zero anchor stands for the middle of the parent, without the shift: 400 - 125 = 275
        // and 400.
        QTest::addRow("side by side, middle")
            << int(Qt::Horizontal) << QPoint(0, 0) << QPoint(275, 575) << QPoint(400, 575);
        // Here the anchor's y of 300 divides the captions: 300 - 25 + 4 = 279 and 300 + 4 = 304.
        QTest::addRow("one above the other")
            << int(Qt::Vertical) << QPoint(800, 300) << QPoint(0, 279) << QPoint(0, 304);
    }
    void captionPositions()
    {
        QFETCH(int, orientation);
        QFETCH(QPoint, anchor);
        QFETCH(QPoint, before);
        QFETCH(QPoint, after);
        // Has to be declared before the views: they are its children but live on the stack, so
        // they must be destroyed first, or the parent would delete them itself.
        QWidget parent;
        parent.resize(800, 600);
        BeforeGraphicsView beforeView(&parent);
        AfterGraphicsView afterView(&parent);
        beforeView.setDescriptionParent(&parent);
        afterView.setDescriptionParent(&parent);
        beforeView.setOrientation(orientation);
        afterView.setOrientation(orientation);
        beforeView.updateDescriptionPosition(anchor);
        afterView.updateDescriptionPosition(anchor);
        QCOMPARE(beforeView.descriptionLabel()->pos(), before);
        QCOMPARE(afterView.descriptionLabel()->pos(), after);
        QCOMPARE(beforeView.descriptionLabel()->size(), QSize(125, 25));
    }

    void captionTexts_data()
    {
        QTest::addColumn<QString>("snapshot");
        QTest::addColumn<QString>("shown");
        QTest::addRow("no snapshot") << QString() << QStringLiteral("No correction");
        QTest::addRow("named") << QStringLiteral("Snapshot 3") << QStringLiteral("Snapshot 3");
        QTest::addRow("too long") << QStringLiteral("A very long snapshot name that cannot fit the caption")
                                  << QString();
    }
    void captionTexts()
    {
        QFETCH(QString, snapshot);
        QFETCH(QString, shown);
        QWidget parent;
        BeforeGraphicsView beforeView(&parent);
        beforeView.setDescriptionParent(&parent);
        beforeView.onSnapshotChanged(snapshot);
        const QLabel* label = beforeView.descriptionLabel();
        // An empty expectation marks the shortened name. Where it is cut depends on the font, so
        // only the closing ellipsis and the width are checked.
        if (shown.isEmpty()) {
            QVERIFY(label->text().endsWith(QChar(0x2026)));
            QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= 105);
        } else {
            QCOMPARE(label->text(), shown);
        }
        AfterGraphicsView afterView(&parent);
        afterView.setDescriptionParent(&parent);
        afterView.onSnapshotChanged(snapshot);
        // The after view keeps its fixed caption whatever the snapshot is called.
        QCOMPARE(afterView.descriptionLabel()->text(), QStringLiteral("Current image"));
    }

    void containerReportsItsNewSize()
    {
        GraphicsViewContainer container;
        QSize seen;
        connect(&container, &GraphicsViewContainer::sizeChanged, &container, [&] { seen = container.size(); });
        QSignalSpy changed(&container, &GraphicsViewContainer::sizeChanged);
        // Qt holds back the resize event of a hidden widget until it is shown, so the size is
        // compared only after the window is exposed.
        container.resize(640, 480);
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));
        QCOMPARE(seen, QSize(640, 480));
        container.setBackgroundLevel(40);
        const QImage shown = container.grab().toImage();
        QCOMPARE(QColor(shown.pixel(10, 10)), QColor(40, 40, 40));
    }
};

QOV_TEST_MAIN(TestGraphicViews)
#include "tst_graphicViews.moc"
