/*
 * Pins the arithmetic of the main window's layout and of its scroll positions while zooming,
 * mostly with tables of boundary values run by Qt Test. A _data slot fills the rows and the slot
 * of the same name without _data fetches one row at a time, so column names and types must agree
 * between the two. The window geometry cases pass through the settings store, which init() clears
 * of the two geometry keys before each run; the zoom cases work on plain numbers. Scroll positions
 * are fractions: 0 is the start of the scroll range, 1 its end.
 */
#include <qovTestSupport.h>

#include <mainWindow/mainWindowGeometry.h>
#include <mainWindow/viewMath.h>

#include <keys/settingsKeys.h>
#include <utilsDll/settings/settings.h>

#include <QDataStream>
#include <QGuiApplication>
#include <QIODevice>
#include <QScreen>
#include <QVariantMap>
#include <QWidget>
#include <QtTest>

using namespace MainWindowGeometry;

namespace {

// The picture column under a view position, in picture coordinates, for a
// scroll fraction of a picture of `picture` pixels in a view of `view`.
double pictureColumnUnder(double viewPosition, double fraction, double picture, double view)
{
    // The scrollable distance is the picture minus the view, so fraction 1 puts the picture's
    // right edge at the view's right edge. With 0.5, 2000, 800 and position 0 the result is 600.
    // Callers divide by the picture width to compare columns across zoom levels.
    return fraction * (picture - view) + viewPosition;
}

} // namespace

// Qt Test finds the cases through the private slots, so a table must carry the exact name of its
// test plus _data. init() is a reserved name that is called before each test function and before
// each row of a table.
class CMainWindowGeometryTest : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void settingsPaneLimitsFollowTheWindowWidth_data();
    void settingsPaneLimitsFollowTheWindowWidth();
    void paneAtItsMaximumTakesTheNewMaximum_data();
    void paneAtItsMaximumTakesTheNewMaximum();
    void captionsNeedAWideToolBar_data();
    void captionsNeedAWideToolBar();
    void minimumSizeShrinksOnSmallScreens_data();
    void minimumSizeShrinksOnSmallScreens();
    void storedGeometryIsRestoredCentredOrMaximized_data();
    void storedGeometryIsRestoredCentredOrMaximized();
    void savedGeometryComesBack();
    void uiStateKeepsTheControlTab();
    void titleNamesTheFile();

    void zoomStepsAreInverse();
    void displayedZoomIsTruncated_data();
    void displayedZoomIsTruncated();
    void pictureThatFitsIsCentred_data();
    void pictureThatFitsIsCentred();
    void unchangedScaleAtTheViewCentreKeepsThePosition_data();
    void unchangedScaleAtTheViewCentreKeepsThePosition();
    void zoomKeepsThePictureColumnUnderTheCursor_data();
    void zoomKeepsThePictureColumnUnderTheCursor();
    void pointToRangeCentresTheClickedPoint();
    void fractionsStayWithinTheScrollRange_data();
    void fractionsStayWithinTheScrollRange();
    void orientationTurnsByItsAngle_data();
    void orientationTurnsByItsAngle();
};

void CMainWindowGeometryTest::init()
{
    // Stored geometry outlives a single case and would otherwise decide the next one. The row with
    // nothing stored depends on both keys being absent.
    QOV_ztnv7::CSettings settings;
    settings.remove(QString::fromLatin1(MainWindowSettingsKeys::kMainWindowRect));
    settings.remove(QString::fromLatin1(MainWindowSettingsKeys::kMainWindowIsMaximized));
}

void CMainWindowGeometryTest::settingsPaneLimitsFollowTheWindowWidth_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<bool>("fixed");
    // The maximum is a third of the window width in whole pixels, held between 459 and 648. 1200 /
    // 3 = 400 is raised to 459, 1380 / 3 = 460 is the first row where the pane is no longer fixed,
    // and 2400 / 3 = 800 is cut to 648.
    QTest::newRow("1200") << 1200 << 459 << true;
    QTest::newRow("1379") << 1379 << 459 << true;
    QTest::newRow("1380") << 1380 << 460 << false;
    QTest::newRow("1500") << 1500 << 500 << false;
    QTest::newRow("1944") << 1944 << 648 << false;
    QTest::newRow("2400") << 2400 << 648 << false;
}

void CMainWindowGeometryTest::settingsPaneLimitsFollowTheWindowWidth()
{
    QFETCH(int, windowWidth);
    QFETCH(int, maximum);
    QFETCH(bool, fixed);
    QCOMPARE(settingsPaneMaxWidth(windowWidth), maximum);
    QCOMPARE(isSettingsPaneWidthFixed(windowWidth), fixed);
}

void CMainWindowGeometryTest::paneAtItsMaximumTakesTheNewMaximum_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("atMaximum");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<int>("newWindowWidth");
    QTest::addColumn<int>("restored");
    // 500 is the maximum of a 1500 wide window, so the pane counts as fully opened and follows the
    // new maximum, which is 648 for 2400.
    QTest::newRow("at maximum, wider window") << 500 << true << false << 2400 << 648;
    QTest::newRow("at maximum, narrower window") << 648 << true << false << 1500 << 500;
    QTest::newRow("below maximum keeps its width") << 480 << false << false << 2400 << 480;
    // The fixed flag outranks the at-maximum flag: 459 stays although the wider window would allow
    // 648.
    QTest::newRow("fixed panel keeps its width") << 459 << true << true << 2400 << 459;
}

void CMainWindowGeometryTest::paneAtItsMaximumTakesTheNewMaximum()
{
    QFETCH(int, width);
    QFETCH(bool, atMaximum);
    QFETCH(bool, fixed);
    QFETCH(int, newWindowWidth);
    QFETCH(int, restored);
    QCOMPARE(restoredSettingsPaneWidth(width, atMaximum, fixed, newWindowWidth), restored);
}

void CMainWindowGeometryTest::captionsNeedAWideToolBar_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("shown");
    // The limit is exclusive: 1200 pixels still hide the captions, 1201 show them.
    QTest::newRow("1200") << 1200 << false;
    QTest::newRow("1201") << 1201 << true;
    QTest::newRow("800") << 800 << false;
    QTest::newRow("2400") << 2400 << true;
}

void CMainWindowGeometryTest::captionsNeedAWideToolBar()
{
    QFETCH(int, width);
    QFETCH(bool, shown);
    QCOMPARE(showToolBarCaptions(width), shown);
}

void CMainWindowGeometryTest::minimumSizeShrinksOnSmallScreens_data()
{
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("titleBar");
    QTest::addColumn<QSize>("expected");
    // Each direction shrinks only when the screen is smaller than the minimum there: the width
    // becomes 990 - 24 = 966, while 700 fits into 1080 and stays. In the next row the sizes are
    // equal, which counts as fitting, so nothing is taken off.
    QTest::newRow("990 wide") << QSize(1000, 700) << QSize(990, 1080) << 30 << QSize(966, 700);
    QTest::newRow("1000 wide") << QSize(1000, 700) << QSize(1000, 1080) << 30 << QSize(1000, 700);
    // The height also loses the title bar: 650 - 30 - 68 = 552. With a title bar of 20 the next
    // row gets 562.
    QTest::newRow("650 high") << QSize(1000, 700) << QSize(1920, 650) << 30 << QSize(1000, 552);
    QTest::newRow("both") << QSize(1000, 700) << QSize(990, 650) << 20 << QSize(966, 562);
}

void CMainWindowGeometryTest::minimumSizeShrinksOnSmallScreens()
{
    QFETCH(QSize, minimum);
    QFETCH(QSize, screen);
    QFETCH(int, titleBar);
    QFETCH(QSize, expected);
    QCOMPARE(minimumSizeForScreen(minimum, screen, titleBar), expected);
}

void CMainWindowGeometryTest::storedGeometryIsRestoredCentredOrMaximized_data()
{
    // Read from the running screen, so that the last row is one pixel too wide on whatever display
    // the test runs.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::addColumn<QVariant>("storedRect");
    QTest::addColumn<QVariant>("storedMaximized");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<QSize>("size");
    // An invalid QVariant stands for a key that is not stored, and the empty QSize of the
    // maximized rows is not compared. A normal window needs both a rectangle that fits and a
    // stored false; a missing flag counts as maximized.
    QTest::newRow("nothing stored") << QVariant() << QVariant() << true << QSize();
    QTest::newRow("fits, normal") << QVariant(QRect(7, 9, 301, 203)) << QVariant(false) << false << QSize(301, 203);
    QTest::newRow("fits, maximized") << QVariant(QRect(7, 9, 301, 203)) << QVariant(true) << true << QSize();
    QTest::newRow("fits, no flag stored") << QVariant(QRect(7, 9, 301, 203)) << QVariant() << true << QSize();
    QTest::newRow("wider than the screen")
        << QVariant(QRect(0, 0, available.width() + 1, 200)) << QVariant(false) << true << QSize();
}

void CMainWindowGeometryTest::storedGeometryIsRestoredCentredOrMaximized()
{
    QFETCH(QVariant, storedRect);
    QFETCH(QVariant, storedMaximized);
    QFETCH(bool, maximized);
    QFETCH(QSize, size);
    QOV_ztnv7::CSettings settings;
    if (storedRect.isValid())
        settings.setValue(QString::fromLatin1(MainWindowSettingsKeys::kMainWindowRect), storedRect);
    if (storedMaximized.isValid())
        settings.setValue(QString::fromLatin1(MainWindowSettingsKeys::kMainWindowIsMaximized), storedMaximized);

    QWidget window;
    restoreWindowGeometry(&window);
    QCOMPARE(window.windowState().testFlag(Qt::WindowMaximized), maximized);
    if (maximized)
        return;
    QCOMPARE(window.size(), size);
    // Centred on the available area, whatever position was stored.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::center() rounds to whole pixels, so with odd and even sizes the two centres can
    // differ by one.
    QVERIFY(std::abs(window.geometry().center().x() - available.center().x()) <= 1);
    QVERIFY(std::abs(window.geometry().center().y() - available.center().y()) <= 1);
}

void CMainWindowGeometryTest::savedGeometryComesBack()
{
    // Two separate widgets make the settings the only link between saving and restoring. Saving
    // must store an explicit false, since a missing flag would restore the second window
    // maximized.
    QWidget window;
    window.setGeometry(20, 30, 333, 222);
    saveWindowGeometry(&window);
    QWidget next;
    restoreWindowGeometry(&next);
    QVERIFY(!next.windowState().testFlag(Qt::WindowMaximized));
    QCOMPARE(next.size(), QSize(333, 222));
}

void CMainWindowGeometryTest::uiStateKeepsTheControlTab()
{
    // Tab 0 is included because it must come back as a present value, distinct from the nullopt
    // that empty bytes give.
    for (const int tab : {0, 1})
        QCOMPARE(controlTabFromUiState(serializeUiState(tab)), std::optional<int>(tab));
    QCOMPARE(controlTabFromUiState(QByteArray()), std::nullopt);

    // Another key only: the tab stays where it is.
    QVariantMap other;
    other.insert(QStringLiteral("unknown"), 1);
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << other;
    QCOMPARE(controlTabFromUiState(bytes), std::nullopt);
}

void CMainWindowGeometryTest::titleNamesTheFile()
{
    QCOMPARE(windowTitleForFile(QStringLiteral("IMG_0001.jpg")), QStringLiteral("Qov Tintora 7 - IMG_0001.jpg"));
}

void CMainWindowGeometryTest::zoomStepsAreInverse()
{
    // The numbers fit a factor of 0.905: a step in divides by it, 100 / 0.905 = 110.497, and a
    // step out multiplies by it. A limit applied inside either step could break the round trip
    // below.
    QVERIFY(qAbs(ViewMath::zoomInStep(100.0) - 110.497) < 0.001);
    QCOMPARE(ViewMath::zoomOutStep(100.0), 90.5);
    for (const double zoom : {1.0, 33.3, 100.0, 1600.0})
        QVERIFY(qFuzzyCompare(ViewMath::zoomOutStep(ViewMath::zoomInStep(zoom)), zoom));
}

void CMainWindowGeometryTest::displayedZoomIsTruncated_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("shown");
    // The shown number is zoom times ratio with the fraction cut off, not rounded: 33.4 * 1.5 =
    // 50.1 gives 50, and 90.99 gives 90 where rounding would give 91.
    QTest::newRow("110.497 at 1") << 110.497 << 1.0 << 110;
    QTest::newRow("50 at 2") << 50.0 << 2.0 << 100;
    QTest::newRow("33.4 at 1.5") << 33.4 << 1.5 << 50;
    QTest::newRow("90.99 at 1") << 90.99 << 1.0 << 90;
}

void CMainWindowGeometryTest::displayedZoomIsTruncated()
{
    QFETCH(double, zoom);
    QFETCH(double, ratio);
    QFETCH(int, shown);
    QCOMPARE(ViewMath::displayedZoom(zoom, ratio), shown);
}

void CMainWindowGeometryTest::pictureThatFitsIsCentred_data()
{
    QTest::addColumn<QSizeF>("oldPicture");
    QTest::addColumn<QSizeF>("newPicture");
    QTest::addColumn<QPointF>("point");
    QTest::newRow("smaller than the view") << QSizeF(2000, 1500) << QSizeF(500, 300) << QPointF(10, 590);
    // An exact fit has a scroll range of 800 - 800 = 0, and dividing by that would give no usable
    // fraction, so it has to be treated like a smaller picture.
    QTest::newRow("exactly the view") << QSizeF(2000, 1500) << QSizeF(800, 600) << QPointF(700, 20);
}

void CMainWindowGeometryTest::pictureThatFitsIsCentred()
{
    QFETCH(QSizeF, oldPicture);
    QFETCH(QSizeF, newPicture);
    QFETCH(QPointF, point);
    const QSizeF view(800, 600);
    // Neither coordinate is 0.5, so a function that just handed back the old position would fail.
    const QPointF oldCentre(0.2, 0.9);
    QCOMPARE(ViewMath::pointToRange(point, oldPicture, view, oldCentre, newPicture), QPointF(0.5, 0.5));
    QCOMPARE(ViewMath::oldRangeToNewRange(point, oldPicture, view, oldCentre, newPicture), QPointF(0.5, 0.5));
    QCOMPARE(ViewMath::wheelZoomProportion(point, oldPicture, view, oldCentre, newPicture), QPointF(0.5, 0.5));
}

void CMainWindowGeometryTest::unchangedScaleAtTheViewCentreKeepsThePosition_data()
{
    QTest::addColumn<QSizeF>("picture");
    QTest::addColumn<QPointF>("oldCentre");
    QTest::newRow("scrolled") << QSizeF(2000, 1500) << QPointF(0.3, 0.7);
    QTest::newRow("top left") << QSizeF(2000, 1500) << QPointF(0.0, 0.0);
    QTest::newRow("bottom right") << QSizeF(4000, 900) << QPointF(1.0, 1.0);
}

void CMainWindowGeometryTest::unchangedScaleAtTheViewCentreKeepsThePosition()
{
    QFETCH(QSizeF, picture);
    QFETCH(QPointF, oldCentre);
    const QSizeF view(800, 600);
    // Half of the 800 by 600 view. At this point, centring it and keeping it under the cursor ask
    // for the same scroll position, so the three functions have to agree.
    const QPointF centre(400, 300);
    const QPointF toRange = ViewMath::pointToRange(centre, picture, view, oldCentre, picture);
    const QPointF kept = ViewMath::oldRangeToNewRange(centre, picture, view, oldCentre, picture);
    const QPointF wheel = ViewMath::wheelZoomProportion(centre, picture, view, oldCentre, picture);
    for (const QPointF& result : {toRange, kept, wheel}) {
        // The tolerance is absolute because the expected value can be 0, where a relative
        // comparison is of no use.
        QVERIFY(qAbs(result.x() - oldCentre.x()) < 1e-9);
        QVERIFY(qAbs(result.y() - oldCentre.y()) < 1e-9);
    }
}

void CMainWindowGeometryTest::zoomKeepsThePictureColumnUnderTheCursor_data()
{
    QTest::addColumn<double>("oldPicture");
    QTest::addColumn<double>("newPicture");
    QTest::addColumn<double>("cursor");
    QTest::addColumn<double>("oldFraction");
    // The cursor is over column 0.5 * 1200 + 0 = 600, or 0.3 of the picture. In the 4000 wide
    // picture that is column 1200, which needs the fraction 1200 / 3200 = 0.375.
    QTest::newRow("zoom in at the left edge") << 2000.0 << 4000.0 << 0.0 << 0.5;
    QTest::newRow("zoom in at the right edge") << 2000.0 << 4000.0 << 800.0 << 0.25;
    // The last two rows come to about 0.574 and 0.389, well inside the scroll range, so no
    // limiting disturbs the comparison.
    QTest::newRow("zoom in off centre") << 2000.0 << 2210.0 << 130.0 << 0.6;
    QTest::newRow("zoom out off centre") << 4000.0 << 3620.0 << 650.0 << 0.4;
}

void CMainWindowGeometryTest::zoomKeepsThePictureColumnUnderTheCursor()
{
    QFETCH(double, oldPicture);
    QFETCH(double, newPicture);
    QFETCH(double, cursor);
    QFETCH(double, oldFraction);
    const double view = 800;
    const double before = pictureColumnUnder(cursor, oldFraction, oldPicture, view) / oldPicture;
    // The same fractions in both directions: the vertical one follows too.
    const QPointF point(cursor, cursor * 0.75);
    const QSizeF views(view, view * 0.75);
    // pointToRange is left out because it moves the point to the middle of the view instead of
    // holding it under the cursor.
    for (const QPointF& result :
         {ViewMath::oldRangeToNewRange(point, QSizeF(oldPicture, oldPicture * 0.75), views,
                                       QPointF(oldFraction, oldFraction), QSizeF(newPicture, newPicture * 0.75)),
          ViewMath::wheelZoomProportion(point, QSizeF(oldPicture, oldPicture * 0.75), views,
                                        QPointF(oldFraction, oldFraction), QSizeF(newPicture, newPicture * 0.75))}) {
        const double after = pictureColumnUnder(cursor, result.x(), newPicture, view) / newPicture;
        QVERIFY2(qAbs(after - before) < 1e-9, qPrintable(QStringLiteral("%1 became %2").arg(before).arg(after)));
        // Picture, view and point all have heights of 0.75 times their widths, so the factor
        // cancels out and both directions must give one fraction.
        QVERIFY(qAbs(result.y() - result.x()) < 1e-9);
    }
}

void CMainWindowGeometryTest::pointToRangeCentresTheClickedPoint()
{
    const double oldPicture = 2000;
    const double newPicture = 3000;
    const double view = 800;
    const double oldFraction = 0.25;
    const QPointF click(200, 150);
    const double clicked = pictureColumnUnder(click.x(), oldFraction, oldPicture, view) / oldPicture;
    const QPointF result = ViewMath::pointToRange(click, QSizeF(oldPicture, oldPicture * 0.75),
                                                  QSizeF(view, view * 0.75), QPointF(oldFraction, oldFraction),
                                                  QSizeF(newPicture, newPicture * 0.75));
    // The click was on column 0.25 * 1200 + 200 = 500, a quarter of the old picture. A quarter of
    // 3000 is 750; with 400 of that left of the middle, 350 of 2200 scrollable pixels remain, a
    // fraction of about 0.159.
    const double atCentre = pictureColumnUnder(view / 2, result.x(), newPicture, view) / newPicture;
    QVERIFY(qAbs(atCentre - clicked) < 1e-9);
}

void CMainWindowGeometryTest::fractionsStayWithinTheScrollRange_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QPointF>("oldCentre");
    QTest::addColumn<QSizeF>("newPicture");
    QTest::addColumn<QPointF>("expected");
    // Zooming out at the left edge of a picture scrolled to its start
    // would scroll before it; at the right edge of one scrolled to its end
    // past it.
    QTest::newRow("before the start") << QPointF(0, 0) << QPointF(0, 0) << QSizeF(1000, 1000) << QPointF(0, 0);
    QTest::newRow("past the end") << QPointF(800, 600) << QPointF(1, 1) << QSizeF(1000, 1000) << QPointF(1, 1);
}

void CMainWindowGeometryTest::fractionsStayWithinTheScrollRange()
{
    QFETCH(QPointF, point);
    QFETCH(QPointF, oldCentre);
    QFETCH(QSizeF, newPicture);
    QFETCH(QPointF, expected);
    const QSizeF oldPicture(4000, 3000);
    const QSizeF view(800, 600);
    QCOMPARE(ViewMath::pointToRange(point, oldPicture, view, oldCentre, newPicture), expected);
    QCOMPARE(ViewMath::wheelZoomProportion(point, oldPicture, view, oldCentre, newPicture), expected);
}

void CMainWindowGeometryTest::orientationTurnsByItsAngle_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("angle");
    // Indexed by orientation: 3, 5, 6, 7 and 8 turn the picture, the others give 0 degrees. The
    // loop bound must move with the length of this table.
    const int angles[] = {0, 0, 0, 180, 0, 90, 90, 270, 270, 0};
    for (int orientation = 0; orientation <= 9; ++orientation)
        QTest::addRow("%d", orientation) << orientation << angles[orientation];
}

void CMainWindowGeometryTest::orientationTurnsByItsAngle()
{
    QFETCH(int, orientation);
    QFETCH(int, angle);
    QCOMPARE(ViewMath::orientationAngle(orientation), angle);
}

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included after it.
QOV_TEST_MAIN(CMainWindowGeometryTest)
#include "tst_mainWindowGeometry.moc"
