// The preview under the mouse and the keyboard, on the real engine: the
// white-balance picker picks the colour under the cursor in every view state
// and the picked colour turns neutral; the space bar pans while picking;
// Escape ends picking; the wheel zooms around the cursor; a double click
// goes between the fitted picture and one's own zoom; dropped files open,
// import or say what is not available; a hidden tool bar comes out when the
// pointer reaches the top of the window and stays while it is needed.

#include <programWindow.h>

#include <modalAnswerer.h>

#include <actionableMenu/ActionableMenu.h>
#include <mainWindow/MainMenuButton.h>
#include <mainWindow/TopToolBarStates.h>
#include <previewViews/PopupWidgetToolButton.h>
#include <uiControls/WidgetAnimation.h>
#include <utilsWidgets/widgets/progressPainter.h>

#include <correctionEngine/CEEngine.h>
#include <graphicView/DescriptionGraphicsView.h>
#include <keys/correctionEngineKeys.h>
#include <previewViews/SplittedPicture.h>
#include <settingWidget/SettingsWidget.h>
#include <storageLocation/storageLocation.h>
#include <pushButtons/ceSettingsPushButton.h>
#include <vqZoomController/ZoomController.h>

#include <QGraphicsView>
#include <QMenu>
#include <QScopeGuard>
#include <QMimeData>
#include <QScrollBar>
#include <QUrl>

#include <cmath>

namespace {

using QovTest::CProgramSession;

constexpr int kBlock = 10;

QGraphicsView* viewNamed(const CMainWindow& window, const char* name)
{
    return window.findChild<QGraphicsView*>(QLatin1String(name));
}

CSplittedPicture* splitView(const CMainWindow& window)
{
    return window.findChild<CSplittedPicture*>(QStringLiteral("splittedPicture"));
}

// The view that shows the after picture in a mode, and the widget that
// takes the mouse over it.
struct SAfterPlace
{
    QGraphicsView* view = nullptr;
    QWidget* mouseTarget = nullptr;
};

SAfterPlace afterPlace(const CMainWindow& window, int mode)
{
    switch (mode) {
    case CMainWindow::PageSplit:
        return {splitView(window)->afterView(), splitView(window)->afterPane()};
    case CMainWindow::PageDoubled: {
        QGraphicsView* view = viewNamed(window, "graphicsViewDoubledAfter");
        return {view, view->viewport()};
    }
    default: {
        QGraphicsView* view = viewNamed(window, "graphicsViewSingle");
        return {view, view->viewport()};
    }
    }
}

// The mean colour of the block of the picture at a scene point (the picture
// is the low-resolution after picture of the scene).
struct SBlock
{
    double r = 0, g = 0, b = 0;
    double spread() const { return std::max({r, g, b}) - std::min({r, g, b}); }
    double level() const { return (r + g + b) / 3; }
};

SBlock blockAt(const QImage& picture, const QSizeF& sceneSize, const QPointF& scenePoint)
{
    const double scale = picture.width() / sceneSize.width();
    const int x0 = int(scenePoint.x() * scale) - kBlock / 2;
    const int y0 = int(scenePoint.y() * scale) - kBlock / 2;
    SBlock block;
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(picture.height(), y0 + kBlock); ++y) {
        for (int x = std::max(0, x0); x < std::min(picture.width(), x0 + kBlock); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            block.r += qRed(pixel);
            block.g += qGreen(pixel);
            block.b += qBlue(pixel);
            ++n;
        }
    }
    if (n > 0) {
        block.r /= n;
        block.g /= n;
        block.b /= n;
    }
    return block;
}

// The largest distance of a pixel of the block from the block's mean: small
// for an even patch.
double unevenness(const QImage& picture, int x0, int y0, const SBlock& mean)
{
    double worst = 0;
    for (int y = y0; y < y0 + kBlock; ++y) {
        for (int x = x0; x < x0 + kBlock; ++x) {
            const QRgb pixel = picture.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(pixel) - mean.r), std::abs(qGreen(pixel) - mean.g),
                              std::abs(qBlue(pixel) - mean.b)});
        }
    }
    return worst;
}

// An even, mid-grey patch with a colour cast, shown in `view`: its scene
// point, or none.
std::optional<QPointF> tintedPatch(const QImage& picture, const QGraphicsView* view)
{
    const QSizeF sceneSize = view->scene()->sceneRect().size();
    const double toScene = sceneSize.width() / picture.width();
    const QRect shown = view->viewport()->rect().adjusted(20, 20, -20, -20);
    std::optional<QPointF> best;
    double bestUnevenness = 12;
    for (int y0 = 0; y0 + kBlock <= picture.height(); y0 += kBlock) {
        for (int x0 = 0; x0 + kBlock <= picture.width(); x0 += kBlock) {
            const QPointF scenePoint((x0 + kBlock / 2) * toScene, (y0 + kBlock / 2) * toScene);
            if (!shown.contains(view->mapFromScene(scenePoint)))
                continue;
            const SBlock block = blockAt(picture, sceneSize, scenePoint);
            if (block.level() < 70 || block.level() > 200 || block.spread() < 15)
                continue;
            const double worst = unevenness(picture, x0, y0, block);
            if (worst < bestUnevenness) {
                bestUnevenness = worst;
                best = scenePoint;
            }
        }
    }
    return best;
}

bool cursorShows(const QWidget* widget, const QString& resource)
{
    return widget->cursor().pixmap().toImage() == QPixmap(resource).toImage();
}

} // namespace

class CMainWindowEventsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void pickingMakesThePickedColourNeutral_data();
    void pickingMakesThePickedColourNeutral();
    void spaceHeldPansWhilePickingAndEscapeEndsPicking();
    void wheelZoomKeepsThePointUnderTheCursor_data();
    void wheelZoomKeepsThePointUnderTheCursor();
    void doubleClickGoesBetweenFitAndOwnZoom_data();
    void doubleClickGoesBetweenFitAndOwnZoom();
    void drops_data();
    void drops();
    void hiddenBarComesOutNearTheTop_data();
    void hiddenBarComesOutNearTheTop();
    void togglingUnderThePointerNeverMovesTheBar();
    void zoomValueKeepsToTheBar();

private:
    void switchTo(int mode);
    // The pointer moved over the window, as the system delivers it.
    void movePointer(const QPoint& pos);
    // Neither of the top bar's runs is under way.
    bool waitForTheBar();
    // The user hides the top bar (Shift+P) with the pointer away from it.
    bool hideTheBar();
    CCESettingsPushButton* whiteBalancePicker() const;
    bool hasPickedWhiteBalance() const;
    QString m_photo;
    CProgramSession m_session;
};

void CMainWindowEventsTest::initTestCase()
{
    m_session.start();
    m_photo = CProgramSession::photoPath("fujifilm_finepix_f40fd.jpg");
    QVERIFY(m_session.open(m_photo));
    m_session.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_session.window.get()));
}

void CMainWindowEventsTest::cleanupTestCase()
{
    m_session.stop();
}

void CMainWindowEventsTest::init()
{
    switchTo(CMainWindow::PageSingle);
    CZoomController::instance().onFit();
}

void CMainWindowEventsTest::cleanup()
{
    CMainWindow& window = *m_session.window;
    if (window.pickerMode() != CMainWindow::PickerMode::None)
        whiteBalancePicker()->checkButton(false);
    if (window.isSpacePanActive())
        QTest::keyRelease(&window, Qt::Key_Space);
    window.mainMenu()->hideMenu();
    if (!window.toolBarStates()->isToolBarVisible()) {
        movePointer(QPoint(window.width() / 2, window.height() / 2));
        QVERIFY(waitForTheBar());
        QovTest::windowAction(window, "actionShowHideToolbar")->trigger();
        QVERIFY(waitForTheBar());
    }
    // The photo again, without changes: the next test starts from its look.
    if (window.openedPath() != m_photo || hasPickedWhiteBalance()
        || m_session.engine->getCurrentImageRotation() != m_session.engine->getInitialImageRotation())
        QVERIFY(m_session.open(m_photo));
}

void CMainWindowEventsTest::switchTo(int mode)
{
    CMainWindow& window = *m_session.window;
    for (int step = 0; step < 3 && window.currentView() != mode; ++step)
        QovTest::windowAction(window, "actionChangeView")->trigger();
    QCOMPARE(window.currentView(), mode);
    QCoreApplication::processEvents();
}

void CMainWindowEventsTest::movePointer(const QPoint& pos)
{
    // Where the system's pointer is (what QCursor tells), then its move.
    QCursor::setPos(m_session.window->mapToGlobal(pos));
    QTest::mouseMove(m_session.window->windowHandle(), pos);
}

bool CMainWindowEventsTest::waitForTheBar()
{
    const CTopToolBarStates& bar = *m_session.window->toolBarStates();
    return QTest::qWaitFor([&bar] { return !bar.isMoving(); });
}

bool CMainWindowEventsTest::hideTheBar()
{
    CMainWindow& window = *m_session.window;
    // The pointer acts on the window the user works in.
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return false;
    movePointer(QPoint(window.width() / 2, window.height() / 2));
    QovTest::windowAction(window, "actionShowHideToolbar")->trigger();
    return waitForTheBar() && window.toolBarStates()->situation() == CTopToolBarStates::Situation::Collapsed;
}

CCESettingsPushButton* CMainWindowEventsTest::whiteBalancePicker() const
{
    return m_session.window->settingsWidget()->findChild<CCESettingsPushButton*>(
        QStringLiteral("whiteBalanceColorPickerRGB"));
}

bool CMainWindowEventsTest::hasPickedWhiteBalance() const
{
    return m_session.engine->getAfterParameters()
        .GetValueForKey(CorrectionEngineKeys::kWhiteBalanceRGBColor.stdString())
        .IsValid();
}

void CMainWindowEventsTest::pickingMakesThePickedColourNeutral_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPoint>("scroll");
    // The engine reads the colour from the picture as it was taken: a turned
    // picture shows it elsewhere.
    QTest::addColumn<bool>("turned");
    QTest::newRow("single, fitted") << int(CMainWindow::PageSingle) << 0.0 << QPoint() << false;
    QTest::newRow("single, zoomed in and scrolled")
        << int(CMainWindow::PageSingle) << 50.0 << QPoint(-300, -200) << false;
    QTest::newRow("single, turned a quarter") << int(CMainWindow::PageSingle) << 0.0 << QPoint() << true;
    QTest::newRow("side by side") << int(CMainWindow::PageDoubled) << 0.0 << QPoint() << false;
    QTest::newRow("split, zoomed in, turned") << int(CMainWindow::PageSplit) << 40.0 << QPoint(200, 100) << true;
}

void CMainWindowEventsTest::pickingMakesThePickedColourNeutral()
{
    QFETCH(int, mode);
    QFETCH(double, zoom);
    QFETCH(QPoint, scroll);
    QFETCH(bool, turned);
    CMainWindow& window = *m_session.window;
    if (turned)
        m_session.afterOf([&window] { window.onRotateRight(); });
    switchTo(mode);
    if (zoom > 0) {
        CZoomController::instance().setZoom(zoom);
        m_session.settle();
    }
    const SAfterPlace place = afterPlace(window, mode);
    if (!scroll.isNull()) {
        // A drag with the left button pans while nothing is picked.
        const QPoint start = place.mouseTarget->rect().center();
        QTest::mousePress(place.mouseTarget, Qt::LeftButton, Qt::NoModifier, start);
        QTest::mouseMove(place.mouseTarget, start + scroll);
        QTest::mouseRelease(place.mouseTarget, Qt::LeftButton, Qt::NoModifier, start + scroll);
        m_session.settle();
    }
    QVERIFY(!hasPickedWhiteBalance());
    const QImage before = window.afterPixmap().toImage();
    const std::optional<QPointF> patch = tintedPatch(before, place.view);
    QVERIFY2(patch, "the photo shows no even tinted patch");
    const QSizeF sceneSize = place.view->scene()->sceneRect().size();
    const SBlock tinted = blockAt(before, sceneSize, *patch);

    whiteBalancePicker()->checkButton(true);
    QCOMPARE(window.pickerMode(), CMainWindow::PickerMode::WhiteBalance);
    const QPoint target =
        place.mouseTarget->mapFromGlobal(place.view->viewport()->mapToGlobal(place.view->mapFromScene(*patch)));
    const QImage after =
        m_session.afterOf([&] { QTest::mouseClick(place.mouseTarget, Qt::LeftButton, Qt::NoModifier, target); });
    QVERIFY(!after.isNull());
    QVERIFY(hasPickedWhiteBalance());
    // Picking stays on for the next click.
    QCOMPARE(window.pickerMode(), CMainWindow::PickerMode::WhiteBalance);
    const SBlock neutral = blockAt(after, sceneSize, *patch);
    QVERIFY2(neutral.spread() <= std::max(4.0, tinted.spread() / 3),
             qPrintable(QStringLiteral("spread %1 before, %2 after").arg(tinted.spread()).arg(neutral.spread())));
}

void CMainWindowEventsTest::spaceHeldPansWhilePickingAndEscapeEndsPicking()
{
    CMainWindow& window = *m_session.window;
    CZoomController::instance().setZoom(50);
    m_session.settle();
    QGraphicsView* view = viewNamed(window, "graphicsViewSingle");
    QWidget* viewport = view->viewport();
    const QString hand = QStringLiteral(":/icons/cursors/hand.png");
    QVERIFY(cursorShows(viewport, hand));

    whiteBalancePicker()->checkButton(true);
    QVERIFY(!cursorShows(viewport, hand));
    QTest::keyPress(&window, Qt::Key_Space);
    QVERIFY(window.isSpacePanActive());
    QVERIFY(cursorShows(viewport, hand));

    const int h = view->horizontalScrollBar()->value();
    const int v = view->verticalScrollBar()->value();
    const QPoint start = viewport->rect().center();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    QVERIFY(cursorShows(viewport, QStringLiteral(":/icons/cursors/draging.png")));
    QTest::mouseMove(viewport, start + QPoint(-40, -30));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, start + QPoint(-40, -30));
    QCOMPARE(view->horizontalScrollBar()->value(), h + 40);
    QCOMPARE(view->verticalScrollBar()->value(), v + 30);
    QVERIFY(!hasPickedWhiteBalance());

    QTest::keyRelease(&window, Qt::Key_Space);
    QVERIFY(!window.isSpacePanActive());
    QVERIFY(!cursorShows(viewport, hand));
    QCOMPARE(window.pickerMode(), CMainWindow::PickerMode::WhiteBalance);

    QTest::keyClick(&window, Qt::Key_Escape);
    QCOMPARE(window.pickerMode(), CMainWindow::PickerMode::None);
    QVERIFY(!whiteBalancePicker()->isButtonChecked());
    QVERIFY(cursorShows(viewport, hand));
    // A click now pans and picks nothing.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, start);
    QCoreApplication::processEvents();
    QVERIFY(!hasPickedWhiteBalance());
}

void CMainWindowEventsTest::wheelZoomKeepsThePointUnderTheCursor_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QPointF>("where"); // fraction of the mouse target
    QTest::addColumn<int>("delta");
    for (const auto& [name, mode] :
         {std::pair{"single", int(CMainWindow::PageSingle)}, std::pair{"side by side", int(CMainWindow::PageDoubled)},
          std::pair{"split", int(CMainWindow::PageSplit)}}) {
        QTest::addRow("%s, in, upper left", name) << mode << QPointF(0.2, 0.25) << 120;
        QTest::addRow("%s, in, lower right", name) << mode << QPointF(0.8, 0.7) << 120;
        QTest::addRow("%s, out, upper right", name) << mode << QPointF(0.85, 0.2) << -120;
    }
}

void CMainWindowEventsTest::wheelZoomKeepsThePointUnderTheCursor()
{
    QFETCH(int, mode);
    QFETCH(QPointF, where);
    QFETCH(int, delta);
    CMainWindow& window = *m_session.window;
    switchTo(mode);
    CZoomController& zoom = CZoomController::instance();
    zoom.setZoom(60);
    QCoreApplication::processEvents();
    const SAfterPlace place = afterPlace(window, mode);
    const QPoint mouse(int(place.mouseTarget->width() * where.x()), int(place.mouseTarget->height() * where.y()));
    const auto inView = [&] { return place.view->viewport()->mapFromGlobal(place.mouseTarget->mapToGlobal(mouse)); };
    const QPointF scenePoint = place.view->mapToScene(inView());

    QWheelEvent wheel(QPointF(mouse), QPointF(place.mouseTarget->mapToGlobal(mouse)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(place.mouseTarget, &wheel);
    QVERIFY(delta > 0 ? zoom.currentZoom() > 60 : zoom.currentZoom() < 60);
    const QPoint now = place.view->mapFromScene(scenePoint);
    QVERIFY2((now - inView()).manhattanLength() <= 3,
             qPrintable(QStringLiteral("the point moved from (%1, %2) to (%3, %4)")
                            .arg(inView().x())
                            .arg(inView().y())
                            .arg(now.x())
                            .arg(now.y())));
}

void CMainWindowEventsTest::doubleClickGoesBetweenFitAndOwnZoom_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QPointF>("where");
    // Points that the zoomed picture can bring to the middle of the view.
    QTest::newRow("single, left") << int(CMainWindow::PageSingle) << QPointF(0.3, 0.4);
    QTest::newRow("single, lower right") << int(CMainWindow::PageSingle) << QPointF(0.65, 0.6);
    QTest::newRow("side by side") << int(CMainWindow::PageDoubled) << QPointF(0.6, 0.45);
}

void CMainWindowEventsTest::doubleClickGoesBetweenFitAndOwnZoom()
{
    QFETCH(int, mode);
    QFETCH(QPointF, where);
    CMainWindow& window = *m_session.window;
    switchTo(mode);
    CZoomController& zoom = CZoomController::instance();
    // One's own zoom, then back to the fit.
    zoom.setZoom(70);
    zoom.onFit();
    QCoreApplication::processEvents();
    const double fit = zoom.currentZoom();
    const SAfterPlace place = afterPlace(window, mode);
    QWidget* target = place.mouseTarget;
    const QPoint click(int(target->width() * where.x()), int(target->height() * where.y()));
    const QPointF scenePoint = place.view->mapToScene(click);

    QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, click);
    QCOMPARE(zoom.currentZoom(), 70.0);
    QVERIFY(cursorShows(target, QStringLiteral(":/icons/cursors/zoom-in.png")));
    // The clicked point is in the middle of the view now, within a pixel of
    // the fitted picture (which the view centres to a pixel) at the new zoom.
    const int tolerance = 1 + int(std::ceil(70.0 / fit));
    const QPoint centre = place.view->viewport()->rect().center();
    const QPoint moved = place.view->mapFromScene(scenePoint) - centre;
    QVERIFY2(std::abs(moved.x()) <= tolerance && std::abs(moved.y()) <= tolerance,
             qPrintable(QStringLiteral("at (%1, %2)")
                            .arg(place.view->mapFromScene(scenePoint).x())
                            .arg(place.view->mapFromScene(scenePoint).y())));
    // The zoom cursor stays a moment, then the hand returns.
    QTRY_VERIFY(cursorShows(target, QStringLiteral(":/icons/cursors/hand.png")));

    QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, click);
    QVERIFY(zoom.isFitToView());
    QCOMPARE(zoom.currentZoom(), fit);
    QVERIFY(cursorShows(target, QStringLiteral(":/icons/cursors/zoom-out.png")));
}

void CMainWindowEventsTest::drops_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("imported");
    const QString other = CProgramSession::photoPath("canon_eos_6d_adobergb_small.jpg");
    const QString tiff = CProgramSession::photoPath("olympus_c7070wz_rgb8.tif");
    const QString notAvailable = QStringLiteral("not available in this version");
    const QString unsupported = QStringLiteral("this file type is not supported");
    QTest::newRow("one image opens") << QStringList{other} << QString() << other << QString();
    QTest::newRow("a preset file is imported")
        << QStringList{QStringLiteral("{home}/drop/Dropped.preset")}
        << QStringLiteral("1 preset was successfully imported") << QString() << QStringLiteral("Dropped");
    QTest::newRow("two images wait for batch processing")
        << QStringList{other, tiff} << notAvailable << QString() << QString();
    // The window has its file browser: a dropped folder is shown there.
    QTest::newRow("a folder is browsed") << QStringList{QStringLiteral("{home}/drop")} << QString() << QString()
                                         << QString();
    QTest::newRow("a folder and an image: the folder is browsed")
        << QStringList{QStringLiteral("{home}/drop"), other} << QString() << QString() << QString();
    QTest::newRow("a text file is refused")
        << QStringList{QStringLiteral("{home}/drop/notes.txt")} << unsupported << QString() << QString();
}

void CMainWindowEventsTest::drops()
{
    QFETCH(QStringList, files);
    QFETCH(QString, message);
    QFETCH(QString, opened);
    QFETCH(QString, imported);
    CMainWindow& window = *m_session.window;
    const QString home = QDir::homePath();
    QVERIFY(QDir().mkpath(home + QStringLiteral("/drop")));
    QVERIFY(QovTest::writeFile(home + QStringLiteral("/drop/notes.txt"), "just text"));
    QVERIFY(QovTest::writeFile(home + QStringLiteral("/drop/Dropped.preset"),
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE Qov_Preset>\n<Presets>\n"
                               "<Preset id=\"{dropped}\" name=\"Dropped\" version=\"6\" type=\"Custom\">\n"
                               "<Param name=\"Exposure\" value=\"0.3\"/>\n</Preset>\n</Presets>\n"));
    QList<QUrl> urls;
    for (QString file : files)
        urls << QUrl::fromLocalFile(file.replace(QStringLiteral("{home}"), home));

    QovTest::CModalAnswerer answerer;
    if (!message.isEmpty())
        answerer.press(QMessageBox::Ok, message);
    QWidget* target = viewNamed(window, "graphicsViewSingle")->viewport();
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    if (opened.isEmpty()) {
        QCoreApplication::sendEvent(target, &drop);
        QTRY_VERIFY(answerer.texts().size() == (message.isEmpty() ? 0 : 1));
    } else {
        QSignalSpy shown(&window, &CMainWindow::firstPreviewShown);
        QCoreApplication::sendEvent(target, &drop);
        QVERIFY(shown.wait(CProgramSession::kWaitMs));
        m_session.settle();
    }
    QVERIFY(drop.isAccepted());
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    const bool folder = QFileInfo(urls.constFirst().toLocalFile()).isDir();
    QTRY_COMPARE(window.isFileBrowserShown(), folder);
    if (folder) {
        // The photo was left for the browser; the next rows start from it again.
        QVERIFY(window.openedPath().isEmpty());
        QVERIFY(m_session.open(m_photo));
    }
    QCOMPARE(window.openedPath(), QDir::toNativeSeparators(opened.isEmpty() ? m_photo : opened));
    // Every file stays where it was.
    for (const QUrl& url : urls)
        QVERIFY(QFileInfo::exists(url.toLocalFile()));
    if (!imported.isEmpty()) {
        const QStringList presets = CPresetUtils::presetFilesInDir(QOV_ztnv7::CStorageLocation::getPresetDir(), false);
        QVERIFY2(presets.join(QLatin1Char(' ')).contains(imported), qPrintable(presets.join(QLatin1Char(' '))));
        QVERIFY(QovTest::windowAction(window, "actionExport_All_Presets")->isEnabled());
    }
}

Q_DECLARE_METATYPE(CTopToolBarStates::Situation)

void CMainWindowEventsTest::hiddenBarComesOutNearTheTop_data()
{
    // What holds the bar out once the pointer brought it: the pointer left
    // at `pointerY`, after the main menu or the pop-up histogram opened.
    QTest::addColumn<QString>("hold");
    QTest::addColumn<int>("pointerY");
    QTest::addColumn<CTopToolBarStates::Situation>("situation");
    using Situation = CTopToolBarStates::Situation;
    QTest::newRow("pointer gone down") << QString() << 300 << Situation::Collapsed;
    QTest::newRow("pointer within 60 pixels of the top") << QString() << 55 << Situation::PopUp;
    QTest::newRow("pointer 61 pixels down") << QString() << 61 << Situation::Collapsed;
    QTest::newRow("main menu open") << QStringLiteral("menu") << 300 << Situation::PopUp;
    QTest::newRow("over the pop-up histogram") << QStringLiteral("histogram") << 0 << Situation::PopUp;
}

// With the top bar hidden, the pointer in the top 16 pixels of the window
// brings it out (30 pixels down does not); it stays while the pointer is
// within 60 pixels of the top, while the main menu is open or while the
// pointer is over the pop-up histogram its button opened, and goes back
// in otherwise.
void CMainWindowEventsTest::hiddenBarComesOutNearTheTop()
{
    QFETCH(QString, hold);
    QFETCH(int, pointerY);
    QFETCH(CTopToolBarStates::Situation, situation);
    CMainWindow& window = *m_session.window;
    const CTopToolBarStates& bar = *window.toolBarStates();
    auto* toolBar = window.findChild<QWidget*>(QStringLiteral("widgetToolBar"));
    QVERIFY(toolBar);
    QVERIFY(hideTheBar());
    QVERIFY(!toolBar->isVisible());
    const int x = window.width() / 2;

    movePointer(QPoint(x, 30));
    QVERIFY(waitForTheBar());
    QCOMPARE(bar.situation(), CTopToolBarStates::Situation::Collapsed);
    movePointer(QPoint(x, 8));
    QVERIFY(waitForTheBar());
    QCOMPARE(bar.situation(), CTopToolBarStates::Situation::PopUp);
    QVERIFY(toolBar->isVisible());
    QCOMPARE(toolBar->height(), CTopToolBarStates::kOpenHeight);
    // Whole: what lies 40 pixels down is the bar, not what is under it.
    const QWidget* under = QApplication::widgetAt(window.mapToGlobal(QPoint(x, 40)));
    QVERIFY(under && (under == toolBar || toolBar->isAncestorOf(under)));

    if (hold == QLatin1String("menu")) {
        QMenu* menu = window.mainMenu()->menu();
        menu->popup(window.mapToGlobal(QPoint(x, 20)));
        QTRY_VERIFY(menu->isVisible());
        movePointer(QPoint(x, pointerY));
    } else if (hold == QLatin1String("histogram")) {
        auto* button = toolBar->findChild<CPopupWidgetToolButton*>(QStringLiteral("actionShowHideHistogramWidget"));
        QVERIFY(button && button->isVisible());
        const QPoint buttonCentre = button->mapTo(&window, button->rect().center());
        movePointer(buttonCentre);
        QTRY_VERIFY(window.isPopupHistogramVisible());
        // Down over the bridge into the histogram, well past the top strip.
        auto* histogram = window.findChild<QWidget*>(QStringLiteral("popupHistogram"));
        QVERIFY(histogram);
        const QRect area(histogram->mapTo(&window, QPoint(0, 0)), histogram->size());
        QVERIFY2(area.center().y() > CTopToolBarStates::kPopupStayZoneHeight, qPrintable(QString::number(area.top())));
        movePointer(QPoint(buttonCentre.x(), button->mapTo(&window, QPoint(0, button->height())).y() + 2));
        movePointer(QPoint(buttonCentre.x(), area.top() + 2));
        movePointer(area.center());
        QVERIFY(window.isPopupHistogramVisible());
    } else {
        movePointer(QPoint(x, pointerY));
    }
    QVERIFY(waitForTheBar());
    QCOMPARE(bar.situation(), situation);
    QCOMPARE(toolBar->isVisible(), situation == CTopToolBarStates::Situation::PopUp);
}

// Shift+P with the pointer over the bar: a pinned bar becomes the pop-up and
// a popped-out bar becomes the pinned one, neither moving; the choice is stored.
void CMainWindowEventsTest::togglingUnderThePointerNeverMovesTheBar()
{
    CMainWindow& window = *m_session.window;
    const CTopToolBarStates& bar = *window.toolBarStates();
    QAction* toggle = QovTest::windowAction(window, "actionShowHideToolbar");
    const QString key = QString::fromLatin1(MainWindowSettingsKeys::kToolBarVisible);
    QVERIFY(hideTheBar());
    movePointer(QPoint(window.width() / 2, 8));
    QVERIFY(waitForTheBar());
    QCOMPARE(bar.situation(), CTopToolBarStates::Situation::PopUp);

    toggle->trigger();
    QCOMPARE(bar.situation(), CTopToolBarStates::Situation::Pinned);
    QVERIFY(!bar.toolBarAnimation()->isRunning());
    QCOMPARE(QOV_ztnv7::CSettings().value(key).toBool(), true);
    QCOMPARE(toggle->text(), QStringLiteral("Hide toolbar"));

    toggle->trigger();
    QCOMPARE(bar.situation(), CTopToolBarStates::Situation::PopUp);
    QVERIFY(!bar.toolBarAnimation()->isRunning());
    QCOMPARE(QOV_ztnv7::CSettings().value(key).toBool(), false);
    QCOMPARE(toggle->text(), QStringLiteral("Show toolbar"));
}

// The zoom value on show stays just under the bar while the bar folds away
// and comes back.
void CMainWindowEventsTest::zoomValueKeepsToTheBar()
{
    CMainWindow& window = *m_session.window;
    auto* zoomValue = window.findChild<QOV_ztnv7::ZoomPainter*>();
    QVERIFY(zoomValue);
    zoomValue->setDisplayTime(std::chrono::minutes(1));
    const auto shortAgain = qScopeGuard([zoomValue] { zoomValue->setDisplayTime(std::chrono::seconds(1)); });
    window.showZoomValue();
    QVERIFY(zoomValue->isVisible());
    const int underPinnedBar = zoomValue->y();
    const int fold = CTopToolBarStates::kOpenHeight - CTopToolBarStates::kCollapsedMenuHeight;
    QVERIFY(hideTheBar());
    QCOMPARE(zoomValue->y(), underPinnedBar - fold);
    QovTest::windowAction(window, "actionShowHideToolbar")->trigger();
    QVERIFY(waitForTheBar());
    QCOMPARE(zoomValue->y(), underPinnedBar);
}

QOV_TEST_MAIN(CMainWindowEventsTest)
#include "tst_mainWindowEvents.moc"
