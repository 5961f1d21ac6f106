#include <imageComparison.h>
#include <qovTestSupport.h>
#include <referenceTimer.h>

#include <utilsWidgets/appSetup/sharedUtils.h>
#include <utilsWidgets/widgets/animatedLabel.h>
#include <utilsWidgets/widgets/noticePainter.h>
#include <utilsWidgets/widgets/progressPainter.h>

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>

#include <optional>

using namespace QOV_ztnv7;
using namespace std::chrono_literals;

namespace {

// The delays the tests set: short, so that they run quickly. The tests check the order of events
// against reference timers (referenceTimer.h), never the time that passed.
constexpr std::chrono::milliseconds kDelay = 20ms;
constexpr std::chrono::milliseconds kZoomTime = 40ms;
constexpr std::chrono::milliseconds kFrameInterval = 20ms;

// Records the order in which a widget is shown and hidden.
class CVisibilityLog : public QObject
{
public:
    explicit CVisibilityLog(QWidget* widget) { widget->installEventFilter(this); }
    QStringList events;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            events << QStringLiteral("show");
        else if (event->type() == QEvent::Hide)
            events << QStringLiteral("hide");
        return false;
    }
};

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
    return label ? label->text() : QStringLiteral("<no caption>");
}

} // namespace

class CProgressPainterTest : public QObject
{
    Q_OBJECT
private slots:
    // A delayed start shows the panel after the delay, not before.
    void delayedStartShowsAfterTheDelay()
    {
        CScene scene;
        ProgressPainter painter(&scene.window, &scene.window);
        painter.setDelay(kDelay);
        CVisibilityLog log(&painter);
        bool shownEarly = true;
        QovTest::CReferenceTimer halfTheDelay(kDelay / 2, [&] { shownEarly = painter.isVisible(); });
        painter.onStartProgress(true);
        QVERIFY(painter.isHidden());
        QVERIFY(halfTheDelay.wait());
        QVERIFY(!shownEarly);
        QovTest::waitPastTimersOf(kDelay);
        QVERIFY(painter.isVisible());
        QCOMPARE(log.events, QStringList{QStringLiteral("show")});
    }

    // A delayed start stopped before its delay never shows the panel.
    void shortWorkNeverShows()
    {
        CScene scene;
        ProgressPainter painter(&scene.window, &scene.window);
        painter.setDelay(kDelay);
        CVisibilityLog log(&painter);
        QovTest::CReferenceTimer halfTheDelay(kDelay / 2, [&] { painter.onStopProgress(false); });
        painter.onStartProgress(true);
        QVERIFY(halfTheDelay.wait());
        QovTest::waitPastTimersOf(kDelay);
        QVERIFY(log.events.isEmpty());
        QVERIFY(painter.isHidden());
    }

    // Shown at once, hidden the delay after a delayed stop.
    void delayedHide()
    {
        CScene scene;
        ProgressPainter painter(&scene.window, &scene.window);
        painter.setDelay(kDelay);
        painter.onStartProgress(false);
        QVERIFY(painter.isVisible());
        CVisibilityLog log(&painter);
        bool visibleHalfway = false;
        QovTest::CReferenceTimer halfTheDelay(kDelay / 2, [&] { visibleHalfway = painter.isVisible(); });
        painter.onStopProgress(true);
        QVERIFY(painter.isVisible());
        QVERIFY(halfTheDelay.wait());
        QVERIFY(visibleHalfway);
        QovTest::waitPastTimersOf(kDelay);
        QVERIFY(painter.isHidden());
        QCOMPARE(log.events, QStringList{QStringLiteral("hide")});
    }

    // A delayed start before a delayed stop has hidden the panel cancels the pending hide.
    void restartKeepsPanelUp()
    {
        CScene scene;
        ProgressPainter painter(&scene.window, &scene.window);
        painter.setDelay(kDelay);
        painter.onStartProgress(false);
        CVisibilityLog log(&painter);
        QovTest::CReferenceTimer halfTheDelay(kDelay / 2, [&] { painter.onStartProgress(true); });
        painter.onStopProgress(true);
        QVERIFY(halfTheDelay.wait());
        QovTest::waitPastTimersOf(kDelay);
        QVERIFY(log.events.isEmpty());
        QVERIFY(painter.isVisible());
    }

    // Caption, names and placement at three quarters of the free height.
    void captionAndPlacement()
    {
        QWidget window;
        window.resize(500, 400);
        auto* target = new QWidget(&window);
        target->setGeometry(50, 20, 300, 300);
        window.show();
        ProgressPainter painter(&window, target);
        QCOMPARE(painter.objectName(), QStringLiteral("processingWidget"));
        QCOMPARE(captionOf(painter, QStringLiteral("processLabel")), QStringLiteral("Processing"));
        QVERIFY(painter.findChild<AnimatedLabel*>(QStringLiteral("AnimatedLabel")));
        painter.setText(QStringLiteral("Saving"));
        QCOMPARE(captionOf(painter, QStringLiteral("processLabel")), QStringLiteral("Saving"));
        painter.setText(QString());
        QCOMPARE(captionOf(painter, QStringLiteral("processLabel")), QStringLiteral("Processing"));

        painter.onStartProgress(false);
        QCOMPARE(painter.height(), 65);
        const QLabel* caption = painter.findChild<QLabel*>(QStringLiteral("processLabel"));
        QCOMPARE(painter.width(), caption->fontMetrics().horizontalAdvance(QStringLiteral("Processing")) + 100);
        QCOMPARE(painter.y(), 20 + 174);
        QCOMPARE(painter.x(), 50 + (300 - painter.width()) / 2);
    }

    // The zoom panel shows "<text> %" below the given y for its display time; a second call restarts the time.
    void zoomIndicator()
    {
        CScene scene;
        ZoomPainter zoom(&scene.window, &scene.window);
        zoom.setDisplayTime(kZoomTime);
        QCOMPARE(zoom.objectName(), QStringLiteral("zoomWidget"));
        zoom.showZoom(QString(), 20);
        QVERIFY(zoom.isHidden());

        CVisibilityLog log(&zoom);
        // The second call comes halfway through the first display; a reference started with it
        // ends after the first display would have, and before the second does.
        bool visiblePastTheFirst = false;
        std::optional<QovTest::CReferenceTimer> pastTheFirst;
        QovTest::CReferenceTimer halfTheFirst(kZoomTime / 2, [&] {
            pastTheFirst.emplace(kZoomTime * 9 / 10, [&] { visiblePastTheFirst = zoom.isVisible(); });
            zoom.showZoom(QStringLiteral("200"), 40);
            zoom.updateZoomPos(60);
        });
        zoom.showZoom(QStringLiteral("150"), 20);
        QVERIFY(zoom.isVisible());
        QCOMPARE(captionOf(zoom, QStringLiteral("zoomLabel")), QStringLiteral("150 %"));
        QCOMPARE(zoom.geometry(), QRect(150, 30, 100, 41));
        QVERIFY(halfTheFirst.wait());
        QCOMPARE(zoom.y(), 70);
        QVERIFY(pastTheFirst && pastTheFirst->wait());
        QVERIFY(visiblePastTheFirst);
        QovTest::waitPastTimersOf(kZoomTime);
        QVERIFY(zoom.isHidden());
        QCOMPARE(log.events, (QStringList{QStringLiteral("show"), QStringLiteral("hide")}));
        zoom.updateZoomPos(5);
        QCOMPARE(zoom.y(), 70);
    }

    // A notice shows its whole text centred below the given y, stays where it
    // was put when shown again, and goes after its display time; an empty
    // text shows nothing.
    void noticeShowsItsTextAWhile()
    {
        CScene scene;
        NoticePainter notice(&scene.window, &scene.window);
        notice.setDisplayTime(kZoomTime);
        QCOMPARE(notice.objectName(), QStringLiteral("noticeWidget"));
        notice.showNotice(QString(), 20);
        QVERIFY(notice.isHidden());

        CVisibilityLog log(&notice);
        const QString text = QStringLiteral("No changes to save: the file is left as it is.");
        notice.showNotice(text, 20);
        QVERIFY(notice.isVisible());
        QCOMPARE(captionOf(notice, QStringLiteral("noticeLabel")), text);
        const QLabel* caption = notice.findChild<QLabel*>(QStringLiteral("noticeLabel"));
        QCOMPARE(notice.width(), caption->fontMetrics().horizontalAdvance(text) + 100);
        QCOMPARE(notice.y(), 30);
        QCOMPARE(notice.x(), (400 - notice.width()) / 2);
        notice.hide();
        notice.show();
        QCOMPARE(notice.y(), 30);
        notice.showNotice(text, 20);
        QovTest::waitPastTimersOf(kZoomTime);
        QVERIFY(notice.isHidden());
        QCOMPARE(log.events.last(), QStringLiteral("hide"));
    }

    // The processing frames are three distinct pictures; a label steps through its frames in
    // order while shown, stands still while hidden and resumes where it stopped.
    void animationFrames()
    {
        QList<QImage> processing;
        QList<QString> paths;
        for (int i = 1; i <= 3; ++i) {
            paths << QStringLiteral(":/icons/processing/processing%1.png").arg(i);
            processing.append(QImage(paths.last()));
            QCOMPARE(processing.last().size(), QSize(24, 8));
        }
        QVERIFY(processing.at(0) != processing.at(1) && processing.at(1) != processing.at(2));

        CScene scene;
        AnimatedLabel label(paths, &scene.window);
        label.setFrameInterval(kFrameInterval);
        QOV_COMPARE_IMAGES(label.pixmap().toImage(), processing.at(0), 0, 0);
        QSignalSpy frames(&label, &AnimatedLabel::frameShown);
        label.show();
        QVERIFY(frames.wait()); // returns on the first tick: one turn of the event loop has one
        label.hide();
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames.at(0).at(0).toInt(), 1);
        QOV_COMPARE_IMAGES(label.pixmap().toImage(), processing.at(1), 0, 0);
        QovTest::waitPastTimersOf(kFrameInterval);
        QCOMPARE(frames.size(), 1); // stood still while hidden
        label.show();
        QVERIFY(frames.wait());
        QCOMPARE(frames.at(1).at(0).toInt(), 2); // resumed where it stopped
        QVERIFY(frames.wait());
        QCOMPARE(frames.at(2).at(0).toInt(), 0); // after the last comes the first
    }

    // The application style sheet gives both panels their backgrounds and the captions their fonts and colour.
    void styleSheetLooks()
    {
        CScene scene;
        setCustomStyleSheet(&scene.window, QssLoadOptions());
        ProgressPainter progress(&scene.window, &scene.window);
        ZoomPainter zoom(&scene.window, &scene.window);
        progress.onStartProgress(false);
        zoom.showZoom(QStringLiteral("150"), 20);

        auto* processCaption = progress.findChild<QLabel*>(QStringLiteral("processLabel"));
        auto* zoomCaption = zoom.findChild<QLabel*>(QStringLiteral("zoomLabel"));
        QCOMPARE(processCaption->font().pixelSize(), 14);
        QCOMPARE(zoomCaption->font().pixelSize(), 14);
        QCOMPARE(zoomCaption->palette().color(QPalette::WindowText), QColor(QStringLiteral("#A33F12")));

        // Backgrounds: translucent black behind the processing caption, #1b1b1b behind the zoom caption.
        const QImage processing = progress.grab().toImage();
        const QColor processingBackground = processing.pixelColor(processing.width() / 2, 2);
        QVERIFY2(processingBackground.red() < 0x2b, qPrintable(processingBackground.name()));
        const QImage zoomImage = zoom.grab().toImage();
        QCOMPARE(zoomImage.pixelColor(zoomImage.width() / 2, 2).name(), QStringLiteral("#1b1b1b"));
        QCOMPARE(progress.findChild<QLabel*>(QStringLiteral("AnimatedLabel"))->contentsMargins(),
                 QMargins(0, 7, 11, 0));
    }
};

QOV_TEST_MAIN(CProgressPainterTest)
#include "tst_progressPainter.moc"
