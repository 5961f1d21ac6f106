/*
 * Checks the functions that sort undo texts and the one that moves the vignetting centre when the
 * frame size changes. Each test runs once for each row added by the function of the same name
 * ending in _data, and the two share column names and types, so a renamed or retyped column has to
 * change in both. Plain values go in and come out, so no window or image is set up.
 */
#include <qovTestSupport.h>

#include <keys/undoActionNames.h>

#include <QCoreApplication>

using namespace UndoActionNames;

class CUndoActionNamesTest : public QObject
{
    Q_OBJECT
private slots:
    // Which undo texts the crop and vignetting tools treat as a change of the frame.
    void frameTests_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("crop");
        QTest::addColumn<bool>("vignetting");
        QTest::newRow("frame size slider") << QStringLiteral("Slider value changedFramingScaleFactor") << true << true;
        QTest::newRow("frame outside") << QStringLiteral("Frame outside picture changedFramingOutside") << true << true;
        QTest::newRow("other slider") << QStringLiteral("Slider value changedExposureBias") << false << false;
        // Text and key have to match as a pair. This marker goes with FramingOutside in the row
        // above, so joined to the scale factor key it counts for neither tool.
        QTest::newRow("marker with the wrong key")
            << QStringLiteral("Frame outside picture changedFramingScaleFactor") << false << false;
        // The one row where the answers differ: a preset text is a frame change for the crop tool
        // but not for vignetting.
        QTest::newRow("applied preset") << QStringLiteral("Apply preset{1234}") << true << false;
        QTest::newRow("letter case differs")
            << QStringLiteral("slider value changedFramingScaleFactor") << false << false;
        QTest::newRow("empty stack") << QString() << false << false;
    }
    void frameTests()
    {
        QFETCH(QString, text);
        QFETCH(bool, crop);
        QFETCH(bool, vignetting);
        QCOMPARE(isCropFrameChange(text), crop);
        QCOMPARE(isVignettingFrameChange(text), vignetting);
    }

    // The vignetting centre keeps its place on the picture when the frame grows or shrinks.
    void rescaleVignettingCenter_data()
    {
        QTest::addColumn<QPointF>("oldCenter");
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<QSizeF>("newSize");
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("centre stays centred")
            << QPointF(0.5, 0.5) << QSizeF(100, 50) << QSizeF(150, 80) << QPointF(0.5, 0.5);
        // The larger frame adds 50 on each side of the picture, so the corner (0, 100) lands at
        // (50, 150), which is 0.25 and 0.75 of 200.
        QTest::newRow("corner moves in") << QPointF(0, 1) << QSizeF(100, 100) << QSizeF(200, 200)
                                         << QPointF(0.25, 0.75);
        QTest::newRow("same size") << QPointF(0.2, 0.7) << QSizeF(80, 60) << QSizeF(80, 60) << QPointF(0.2, 0.7);
        // Unclamped, the corner would be (0 - 30) / 40 = -0.75 and (100 - 30) / 40 = 1.75, so both
        // are limited to the range 0 to 1.
        QTest::newRow("clamped when the frame shrinks")
            << QPointF(0, 1) << QSizeF(100, 100) << QSizeF(40, 40) << QPointF(0, 1);
        QTest::newRow("empty new size keeps the centre")
            << QPointF(0.3, 0.6) << QSizeF(100, 100) << QSizeF(0, 0) << QPointF(0.3, 0.6);
    }
    void rescaleVignettingCenter()
    {
        QFETCH(QPointF, oldCenter);
        QFETCH(QSizeF, picture);
        QFETCH(QSizeF, newSize);
        QFETCH(QPointF, expected);
        // The qualified name is needed because the test slot of the same name hides the function
        // inside this class.
        const QPointF center = UndoActionNames::rescaleVignettingCenter(oldCenter, picture, newSize);
        QVERIFY2(qAbs(center.x() - expected.x()) < 1e-12 && qAbs(center.y() - expected.y()) < 1e-12,
                 qPrintable(QStringLiteral("%1, %2").arg(center.x()).arg(center.y())));
    }

    // Snapshot actions are found inside longer texts, case-sensitively.
    void snapshotActions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("snapshot");
        QTest::newRow("apply with more words") << QStringLiteral("Apply snapshot now") << true;
        QTest::newRow("add with name") << QStringLiteral("Add snapshot Beach") << true;
        QTest::newRow("update") << QStringLiteral("Update snapshot") << true;
        QTest::newRow("letter case differs") << QStringLiteral("apply Snapshot") << false;
        QTest::newRow("other step") << QStringLiteral("Apply preset") << false;
    }
    void snapshotActions()
    {
        QFETCH(QString, text);
        QFETCH(bool, snapshot);
        QCOMPARE(isSnapshotAction(text), snapshot);
    }
};

QOV_TEST_GUILESS_MAIN(CUndoActionNamesTest)
#include "tst_undoActionNames.moc"
