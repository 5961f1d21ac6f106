/*
 * Checks the progress panel, the zoom panel and the animated label: when they show and hide, where
 * they sit, what they display and how the style sheet changes them. Timing tests use real delays
 * and an event filter that stamps each show and hide on one clock. Tests that must act within a
 * delay compare their own time stamp with it and skip if the machine was too slow.
 */
#include <qovTestSupport.h>

#include <utilsDll/appSetup/sharedUtils.h>
#include <utilsDll/widgets/animatedLabel.h>
#include <utilsDll/widgets/progressPainter.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>

using namespace QOV_ztnv7;

namespace {

// Records when a widget is shown and hidden, in ms since the log was made.
class CVisibilityLog : public QObject
{
public:
    // Changes made before the log is created are not recorded, so where a test creates it decides
    // what the lists contain.
    explicit CVisibilityLog(QWidget* widget)
    {
        widget->installEventFilter(this);
        clock.start();
    }
    // Public so that tests can stamp their own actions on the same time scale.
    QElapsedTimer clock;
    QList<qint64> shows;
    QList<qint64> hides;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            shows.append(clock.elapsed());
        else if (event->type() == QEvent::Hide)
            hides.append(clock.elapsed());
        // Lets the event go on, so that watching does not change the widget's behaviour.
        return false;
    }
};

// Delays of 300 ms; Qt's coarse timers may fire up to 5 % early.
const int kEarliestDelayMs = 280;

// A shown 400 x 300 window that serves as parent and target.
struct CScene
{
    QWidget window;
    CScene()
    {
        window.resize(400, 300);
        window.show();
    }
};

QString captionOf(const QWidget& panel, const QString& name)
{
    const auto* label = panel.findChild<QLabel*>(name);
    // The marker text keeps a missing label apart from one whose caption is empty.
    return label ? label->text() : QStringLiteral("<no caption>");
}

} // namespace

class CProgressPainterTest : public QObject
{
    Q_OBJECT
private slots:
    // A delayed start stopped within 300 ms never shows the panel.
    void shortWorkNeverShows()
    {
        CScene scene;
        ProgressPainter painter(&scene.window, &scene.window);
        CVisibilityLog log(&painter);
        painter.onStartProgress(true);
        QTest::qWait(100);
        painter.onStopProgress(false);
        // Taken after the stop call has returned, so a value below the limit proves that the stop
        // came in time.
        const qint64 stoppedAt = log.clock.elapsed();
        // About 600 ms after the start in total, well past the 300 ms delay, so a show still
        // pending would have happened by now.
        QTest::qWait(500);
        if (stoppedAt >= kEarliestDelayMs)
            QSKIP("the machine was too slow to stop within the delay");
        QVERIFY(log.shows.isEmpty());
        QVERIFY(painter.isHidden());
    }

    // Shown at once, hidden 300 ms after a delayed stop.
    void delayedHide()
    {
        CScene scene;
        ProgressPainter painter(&scene.window, &scene.window);
        CVisibilityLog log(&painter);
        painter.onStartProgress(false);
        QVERIFY(painter.isVisible());
        // Taken before the stop call, so the measured gap cannot come out shorter than the real
        // delay. The 280 ms limit allows for a timer firing 5 % early, at 285 ms.
        const qint64 stoppedAt = log.clock.elapsed();
        painter.onStopProgress(true);
        QVERIFY(painter.isVisible());
        // Processes events while it waits, which the hide timer needs in order to fire.
        QTRY_VERIFY_WITH_TIMEOUT(painter.isHidden(), 1000);
        QCOMPARE(log.hides.size(), 1);
        QVERIFY(log.hides.at(0) - stoppedAt >= kEarliestDelayMs);
    }

    // A delayed start soon after a delayed stop cancels the pending hide.
    void restartKeepsPanelUp()
    {
        CScene scene;
        ProgressPainter painter(&scene.window, &scene.window);
        painter.onStartProgress(false);
        // Created after the panel is already up, because this test is about hides alone.
        CVisibilityLog log(&painter);
        painter.onStopProgress(true);
        QTest::qWait(100);
        // About 100 ms into the 300 ms hide delay, so the hide is still pending.
        painter.onStartProgress(true);
        const qint64 restartedAt = log.clock.elapsed();
        // Runs to about 800 ms after the stop; a hide that had not been cancelled would have been
        // recorded by then.
        QTest::qWait(700);
        if (restartedAt >= kEarliestDelayMs)
            QSKIP("the machine was too slow to restart within the delay");
        QVERIFY(log.hides.isEmpty());
        QVERIFY(painter.isVisible());
    }

    // Caption, names and placement at three quarters of the free height.
    void captionAndPlacement()
    {
        QWidget window;
        window.resize(500, 400);
        // The target is offset within the window, so the positions checked below must include its
        // 50 and 20.
        auto* target = new QWidget(&window);
        target->setGeometry(50, 20, 300, 300);
        window.show();
        ProgressPainter painter(&window, target);
        QCOMPARE(painter.objectName(), QStringLiteral("processingWidget"));
        QCOMPARE(captionOf(painter, QStringLiteral("processLabel")), QStringLiteral("Processing"));
        QVERIFY(painter.findChild<AnimatedLabel*>(QStringLiteral("AnimatedLabel")));
        painter.setText(QStringLiteral("Saving"));
        QCOMPARE(captionOf(painter, QStringLiteral("processLabel")), QStringLiteral("Saving"));
        // An empty text brings back the default caption.
        painter.setText(QString());
        QCOMPARE(captionOf(painter, QStringLiteral("processLabel")), QStringLiteral("Processing"));

        painter.onStartProgress(false);
        QCOMPARE(painter.height(), 65);
        const QLabel* caption = painter.findChild<QLabel*>(QStringLiteral("processLabel"));
        // The width follows the caption: text 70 pixels wide gives a panel of 170.
        QCOMPARE(painter.width(), caption->fontMetrics().horizontalAdvance(QStringLiteral("Processing")) + 100);
        // Measured from the target's top at 20, which gives y = 194; with a height of 65 the panel
        // ends at 259, inside the target's 320.
        QCOMPARE(painter.y(), 20 + 174);
        // Centred in the target's width of 300: a panel 170 wide has x = 50 + 130 / 2 = 115.
        QCOMPARE(painter.x(), 50 + (300 - painter.width()) / 2);
    }

    // The zoom panel shows "<text> %" below the given y for one second; a second call restarts the time.
    void zoomIndicator()
    {
        CScene scene;
        ZoomPainter zoom(&scene.window, &scene.window);
        QCOMPARE(zoom.objectName(), QStringLiteral("zoomWidget"));
        // An empty text must not bring up the panel.
        zoom.showZoom(QString(), 20);
        QVERIFY(zoom.isHidden());

        CVisibilityLog log(&zoom);
        zoom.showZoom(QStringLiteral("150"), 20);
        QVERIFY(zoom.isVisible());
        QCOMPARE(captionOf(zoom, QStringLiteral("zoomLabel")), QStringLiteral("150 %"));
        // Centred in the 400 wide target, (400 - 100) / 2 = 150, and 10 below the given y of 20.
        QCOMPARE(zoom.geometry(), QRect(150, 30, 100, 41));

        // Roughly half of the one-second display, so the second call finds the panel still up.
        QTest::qWait(500);
        const qint64 restartedAt = log.clock.elapsed();
        zoom.showZoom(QStringLiteral("200"), 40);
        // Moves the visible panel to 60 + 10 = 70, replacing the position from the second
        // showZoom().
        zoom.updateZoomPos(60);
        QCOMPARE(zoom.y(), 70);
        QTRY_VERIFY_WITH_TIMEOUT(zoom.isHidden(), 2500);
        // One display of about a second, counted from the second call.
        QCOMPARE(log.hides.size(), restartedAt < 950 ? 1 : 2);
        // Had the first timer gone on, the hide would have come about 500 ms after the restart
        // instead of a full second.
        QVERIFY(log.hides.last() - restartedAt >= 950);
        // The panel is hidden now, so the new position is ignored: y stays 70 and does not become
        // 15.
        zoom.updateZoomPos(5);
        QCOMPARE(zoom.y(), 70);
    }

    // The animation cycles its frames while shown and resumes where it stopped.
    void animationFrames()
    {
        QList<QImage> frames;
        for (int i = 1; i <= 3; ++i) {
            // Converted to one fixed format, as the label's pixmap is below, because QImage
            // comparison also takes the format into account.
            frames.append(QImage(QStringLiteral(":/icons/processing/processing%1.png").arg(i))
                              .convertToFormat(QImage::Format_ARGB32));
            // Also proves that the picture was loaded, since a failed load gives an empty image.
            QCOMPARE(frames.last().size(), QSize(24, 8));
        }
        // If these two were equal, waiting for the second frame would prove nothing.
        QVERIFY(frames.at(0) != frames.at(1));
        const auto shown = [](const QLabel& label) {
            return label.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        };
        CScene scene;
        AnimatedLabel label({QStringLiteral(":/icons/processing/processing1.png"),
                             QStringLiteral(":/icons/processing/processing2.png"),
                             QStringLiteral(":/icons/processing/processing3.png")},
                            &scene.window);
        // The first frame is set before the label is ever shown.
        QCOMPARE(shown(label), frames.at(0));
        label.show();
        QTRY_COMPARE_WITH_TIMEOUT(shown(label), frames.at(1), 1000);
        QTRY_COMPARE_WITH_TIMEOUT(shown(label), frames.at(2), 1000);
        label.hide();
        // Hidden for half a second, the label must keep its frame; an animation still running
        // would move on.
        QTest::qWait(500);
        QCOMPARE(shown(label), frames.at(2));
        label.show();
        // After the third frame the cycle wraps round, so the next one is the first.
        QTRY_COMPARE_WITH_TIMEOUT(shown(label), frames.at(0), 1000);
    }

    // The application style sheet gives both panels their backgrounds and the captions their fonts and colour.
    void styleSheetLooks()
    {
        CScene scene;
        // Set on the window before the panels are created; as its children they take their styles
        // from it.
        setCustomStyleSheet(&scene.window, QssLoadOptions());
        ProgressPainter progress(&scene.window, &scene.window);
        ZoomPainter zoom(&scene.window, &scene.window);
        // Both panels have to be shown first, because showing polishes a widget and brings the
        // style sheet's fonts and colours into effect.
        progress.onStartProgress(false);
        zoom.showZoom(QStringLiteral("150"), 20);

        auto* processCaption = progress.findChild<QLabel*>(QStringLiteral("processLabel"));
        auto* zoomCaption = zoom.findChild<QLabel*>(QStringLiteral("zoomLabel"));
        QCOMPARE(processCaption->font().pixelSize(), 14);
        QCOMPARE(zoomCaption->font().pixelSize(), 14);
        QCOMPARE(zoomCaption->palette().color(QPalette::WindowText), QColor(QStringLiteral("#A33F12")));

        // Backgrounds: translucent black behind the processing caption, #1b1b1b behind the zoom caption.
        const QImage processing = progress.grab().toImage();
        // Two pixels below the top edge, in the middle, to sample the background and not the
        // caption. As this one is translucent, just an upper limit for red is checked, 0x2b or 43,
        // while the zoom panel's colour is compared exactly.
        const QColor processingBackground = processing.pixelColor(processing.width() / 2, 2);
        QVERIFY2(processingBackground.red() < 0x2b, qPrintable(processingBackground.name()));
        const QImage zoomImage = zoom.grab().toImage();
        QCOMPARE(zoomImage.pixelColor(zoomImage.width() / 2, 2).name(), QStringLiteral("#1b1b1b"));
        // QMargins takes left, top, right, bottom, so this means 7 above and 11 to the right of
        // the animation.
        QCOMPARE(progress.findChild<QLabel*>(QStringLiteral("AnimatedLabel"))->contentsMargins(),
                 QMargins(0, 7, 11, 0));
    }
};

QOV_TEST_MAIN(CProgressPainterTest)
#include "tst_progressPainter.moc"
