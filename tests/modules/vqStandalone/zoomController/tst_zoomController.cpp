/*
 * Checks the zoom controller's limits, stepping, fit-to-view calculation and signals by driving a
 * real CZoomController and comparing zoom percentages, return values and emission counts. Most fit
 * tests go through Fixture, which registers sized widgets as the current group and then feeds the
 * scene rects in before/after order; the fit follows from those two inputs. Tests that count
 * emissions create their QSignalSpy only after the setup calls, so the setup's own changes are not
 * counted. The limits and the default zoom depend on the device pixel ratio, so expectations tied
 * to them are computed at run time.
 */
#include <logCapture.h>
#include <qovTestSupport.h>
#include <vqZoomController/ZoomController.h>

#include <QGuiApplication>
#include <QSignalSpy>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
using Group = CZoomController::ViewGroup;

double dpr()
{
    return qApp->devicePixelRatio();
}

// A controller with one registered, current group of views of the given sizes.
struct Fixture
{
    // Registers the group under id 0 and makes it current while no picture is known yet, so the
    // fit stays 0 until setPicture runs. The default mode FitSizeAfter fits the after picture.
    explicit Fixture(const QList<QSize>& viewSizes, CZoomController::FitSizeMode mode = CZoomController::FitSizeAfter)
    {
        Group group;
        group.sizeMode = mode;
        for (const QSize& size : viewSizes) {
            views.push_back(std::make_unique<QWidget>());
            views.back()->resize(size);
            // The group holds raw pointers. They stay valid when the vector grows, because only
            // the unique_ptr moves and not the widget it owns.
            group.views.append(views.back().get());
        }
        zoom.addViewGroup(0, group);
        zoom.setCurrentViewGroup(0);
    }
    // Sends the before rect first and the after rect second. Code that waits for new geometry
    // reacts to the second call, so the order matters to the tests built on it.
    void setPicture(const QSize& before, const QSize& after)
    {
        zoom.onBeforeSceneRectChanged(QRectF(QPointF(0, 0), QSizeF(before)));
        zoom.onAfterSceneRectChanged(QRectF(QPointF(0, 0), QSizeF(after)));
    }
    // Declared ahead of zoom so that it is destroyed later: the controller goes away while the
    // widgets its group points to still exist.
    std::vector<std::unique_ptr<QWidget>> views;
    CZoomController zoom;
};
} // namespace

class TestZoomController : public QObject
{
    Q_OBJECT
    QovTest::CLogCapture m_log{QStringLiteral("tst_zoomController")};

private slots:
    void initTestCase()
    {
        m_log.start();
        // The second run sets QT_SCALE_FACTOR=2; make sure it took effect.
        const QString expected = qEnvironmentVariable("QOV_EXPECTED_DPR", QStringLiteral("1"));
        // An unset variable means ratio 1. A mismatch fails initTestCase, and Qt Test then runs
        // none of the test functions, so no test works with the wrong limits.
        QCOMPARE(dpr(), expected.toDouble());
    }

    // The run at ratio 1 and the run with QT_SCALE_FACTOR=2 each check their row.
    void limitsFollowThePixelRatio()
    {
        struct Limits
        {
            double ratio, minimum, maximum, standard;
        };
        // Every limit is its value at ratio 1 divided by the ratio, e.g. a maximum of 1600 / 2 =
        // 800 and a default of 100 / 2 = 50.
        const Limits table[] = {{1.0, 1.0, 1600.0, 100.0}, {2.0, 0.5, 800.0, 50.0}};
        const auto row = std::find_if(std::begin(table), std::end(table),
                                      [](const Limits& l) { return qFuzzyCompare(l.ratio, dpr()); });
        // A ratio without a row fails here, and QVERIFY returns from the function, so the end
        // iterator is not dereferenced below.
        QVERIFY(row != std::end(table));
        CZoomController zoom;
        QCOMPARE(CZoomController::minZoom(), row->minimum);
        QCOMPARE(CZoomController::maxZoom(), row->maximum);
        QCOMPARE(zoom.defaultZoom(), row->standard);
        QCOMPARE(zoom.currentZoom(), row->standard);
    }

    void setZoomClamps_data()
    {
        QTest::addColumn<double>("requested");
        QTest::addColumn<double>("expected");
        QTest::addRow("far above") << 5000.0 << CZoomController::maxZoom();
        QTest::addRow("zero") << 0.0 << CZoomController::minZoom();
        QTest::addRow("negative") << -3.0 << CZoomController::minZoom();
        // NaN compares false with everything, so a plain min/max clamp could let it through; this
        // row pins it to the minimum.
        QTest::addRow("not a number") << std::nan("") << CZoomController::minZoom();
        QTest::addRow("infinite") << HUGE_VAL << CZoomController::maxZoom();
        QTest::addRow("inside") << 37.5 << 37.5;
    }
    void setZoomClamps()
    {
        QFETCH(double, requested);
        QFETCH(double, expected);
        CZoomController zoom;
        QSignalSpy changed(&zoom, &CZoomController::zoomChanged);
        // Returns true only if the zoom changes. That holds for every row because no clamped value
        // equals the starting default of 100 (or 50 at ratio 2).
        QVERIFY(zoom.setZoom(requested));
        QCOMPARE(zoom.currentZoom(), expected);
        QCOMPARE(changed.size(), 1);
        // The signal carries the clamped factor, not the requested one: a request for 5000 reports
        // 1600 at ratio 1.
        QCOMPARE(changed.at(0).at(0).toDouble(), expected);
        // The same factor again: nothing changes, nothing is emitted.
        QVERIFY(!zoom.setZoom(requested));
        QCOMPARE(changed.size(), 1);
    }

    void plusAndMinusSteps()
    {
        CZoomController zoom;
        zoom.setZoom(100);
        zoom.onZoomPlus();
        // Plus divides by 0.905 and minus multiplies by it, so one undoes the other: 100 goes up
        // to about 110.5 or down to 90.5.
        QCOMPARE(zoom.currentZoom(), 100.0 * 100.0 / 90.5);
        zoom.setZoom(100);
        zoom.onZoomMinus();
        QCOMPARE(zoom.currentZoom(), 90.5);
    }

    void wheelSteps_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("fit");
        QTest::addColumn<int>("delta");
        QTest::addColumn<double>("expected");
        QTest::addRow("up from a step") << 100.0 << 0.0 << 120 << 120.0;
        QTest::addRow("up from between steps") << 104.0 << 0.0 << 120 << 120.0;
        QTest::addRow("down from between steps") << 104.0 << 0.0 << -120 << 100.0;
        QTest::addRow("only the sign counts") << 100.0 << 0.0 << 1 << 120.0;
        QTest::addRow("up at the top stays") << 1600.0 << 0.0 << 120 << 1600.0;
        // The fit acts as an extra step among the fixed ones. From 40 down it is reached at 37.4,
        // ahead of the fixed step 35.
        QTest::addRow("down to the inserted fit") << 40.0 << 37.4 << -120 << 37.4;
        QTest::addRow("down past the inserted fit") << 37.4 << 37.4 << -120 << 35.0;
        // 59.6 rounds to 60, so it takes the place of step 60 instead of sitting beside it. Going
        // down from 70 lands on 59.6, and going up from 59.6 goes straight to 70.
        QTest::addRow("fit replaces the step it rounds to") << 70.0 << 59.6 << -120 << 59.6;
        QTest::addRow("replaced step is gone going up") << 59.6 << 59.6 << 120 << 70.0;
        // Here the zoom is on the replaced step itself. Down still goes to 59.6 and does not skip
        // to the next lower step.
        QTest::addRow("fit rounding to the zoom keeps it") << 60.0 << 59.6 << -120 << 59.6;
        // A fit further up does not attract the zoom: from 20 the next step is 22, and only from
        // 22 does the wheel reach 23.333.
        QTest::addRow("fit above the zoom") << 20.0 << 23.333 << 120 << 22.0;
        QTest::addRow("fit between two steps") << 22.0 << 23.333 << 120 << 23.333;
        QTest::addRow("no delta") << 100.0 << 37.4 << 0 << 100.0;
    }
    void wheelSteps()
    {
        QFETCH(double, zoom);
        QFETCH(double, fit);
        QFETCH(int, delta);
        QFETCH(double, expected);
        // nextWheelZoom is called on the class, so the result depends on these three arguments and
        // not on a controller's state.
        QCOMPARE(CZoomController::nextWheelZoom(zoom, fit, delta), expected);
    }

    void wheelAtTheBottomEmitsNothing()
    {
        CZoomController zoom;
        zoom.setZoom(CZoomController::minZoom());
        QSignalSpy changed(&zoom, &CZoomController::zoomChanged);
        QVERIFY(!zoom.onScrollEvent(-120));
        QVERIFY(!zoom.onScrollEvent(0));
        QCOMPARE(changed.size(), 0);
    }

    void fitUsesTheSmallestViewAndAMargin_data()
    {
        QTest::addColumn<QList<QSize>>("views");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<double>("fit");
        // Ten pixels come off each view dimension. Width gives 1000 * 100 / 4000 = 25 and height
        // gives 700 * 100 / 3000 = 23.33; the smaller one wins, so the whole picture fits.
        QTest::addRow("height limits") << QList<QSize>{{1010, 710}} << QSize(4000, 3000) << 70000.0 / 3000.0;
        QTest::addRow("width limits") << QList<QSize>{{510, 2000}} << QSize(4000, 3000) << 12.5;
        // The larger view alone would give 1990 * 100 / 4000 = 49.75. The limiting view comes
        // second, so looking only at the first one would fail.
        QTest::addRow("smallest of two") << QList<QSize>{{2000, 2000}, {1010, 710}} << QSize(4000, 3000)
                                         << 70000.0 / 3000.0;
        // The raw fit would be 700 * 100 / 10 = 7000, which is above the maximum at either ratio.
        QTest::addRow("tiny picture is capped")
            << QList<QSize>{{1010, 710}} << QSize(10, 10) << CZoomController::maxZoom();
    }
    void fitUsesTheSmallestViewAndAMargin()
    {
        QFETCH(QList<QSize>, views);
        QFETCH(QSize, picture);
        QFETCH(double, fit);
        Fixture f(views);
        f.setPicture(picture, picture);
        QCOMPARE(f.zoom.currentFitToViewZoom(), fit);
    }

    void fitSizeModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("after");
        QTest::addColumn<bool>("fitToBefore");
        QTest::addColumn<QSize>("expected");
        // Narrower but taller than the 4000 x 3000 before picture. Max and min work on width and
        // height separately, so they give 4000 x 4500 and 3000 x 3000, sizes that neither picture
        // has.
        const QSize after(3000, 4500);
        QTest::addRow("max") << int(CZoomController::FitSizeMax) << after << false << QSize(4000, 4500);
        QTest::addRow("min") << int(CZoomController::FitSizeMin) << after << false << QSize(3000, 3000);
        QTest::addRow("before") << int(CZoomController::FitSizeBefore) << after << false << QSize(4000, 3000);
        QTest::addRow("after") << int(CZoomController::FitSizeAfter) << after << false << after;
        // An invalid after size counts as unknown, and the before picture is used in its place.
        QTest::addRow("after unknown") << int(CZoomController::FitSizeAfter) << QSize(-1, -1) << false
                                       << QSize(4000, 3000);
        QTest::addRow("comparing with before")
            << int(CZoomController::FitSizeAfter) << after << true << QSize(4000, 3000);
    }
    void fitSizeModes()
    {
        QFETCH(int, mode);
        QFETCH(QSize, after);
        QFETCH(bool, fitToBefore);
        QFETCH(QSize, expected);
        Fixture f({{1010, 710}});
        f.setPicture(QSize(4000, 3000), after);
        if (fitToBefore) {
            f.zoom.onMin(); // at fit, so the before picture may be fitted
            QVERIFY(f.zoom.setFitToBeforePicture(true));
        }
        QCOMPARE(f.zoom.calculateMaxPictureSizeForFitToViewZoom(CZoomController::FitSizeMode(mode)), expected);
    }

    // The first picture gets the fit, but never more than the default zoom.
    void firstPictureFitIsLimited_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<double>("expected");
        QTest::addRow("large picture") << QSize(4000, 3000) << 70000.0 / 3000.0;
        // The raw fit is 1000 * 100 / 200 = 500, so the default zoom takes over: 100 at ratio 1,
        // 50 at ratio 2.
        QTest::addRow("small picture") << QSize(200, 100) << 100.0 / qApp->devicePixelRatio();
    }
    void firstPictureFitIsLimited()
    {
        QFETCH(QSize, picture);
        QFETCH(double, expected);
        Fixture f({{1010, 710}});
        // Starts at a zoom that neither row expects, so the test passes only if the arriving
        // picture really sets the zoom.
        f.zoom.setZoom(300);
        f.zoom.setFitEnabled(false);
        f.setPicture(picture, picture);
        QCOMPARE(f.zoom.currentZoom(), expected);
        QVERIFY(f.zoom.isFitEnabled());
    }

    // After setFitEnabled(false) the fit waits for the after picture's new
    // geometry; then it applies once and follows size changes again.
    void fitWaitsForTheNewGeometry()
    {
        Fixture f({{1010, 710}});
        f.setPicture(QSize(4000, 3000), QSize(4000, 3000));
        f.zoom.onMin();
        QVERIFY(f.zoom.isFitToView());
        f.zoom.setZoom(200);
        f.zoom.setFitEnabled(false);
        QSignalSpy changed(&f.zoom, &CZoomController::zoomChanged);
        // While the fit is disabled, even an explicit request is refused and leaves the zoom at
        // 200.
        QVERIFY(!f.zoom.onFit());
        f.zoom.onBeforeSceneRectChanged(QRectF(0, 0, 2000, 1500));
        QCOMPARE(changed.size(), 0);
        QVERIFY(!f.zoom.isFitToView());
        f.zoom.onAfterSceneRectChanged(QRectF(0, 0, 2000, 1500));
        QCOMPARE(changed.size(), 1);
        // The height limits again: 700 * 100 / 1500 is about 46.67, against 50 for the width.
        QCOMPARE(f.zoom.currentZoom(), 70000.0 / 1500.0);
        QVERIFY(f.zoom.isFitToView());
        // At fit: a later size change re-fits.
        f.setPicture(QSize(4000, 3000), QSize(4000, 3000));
        QCOMPARE(f.zoom.currentZoom(), 70000.0 / 3000.0);
    }

    // A first fit equal to the current zoom emits nothing and leaves free zoom.
    void fitEqualToTheZoomStaysFree()
    {
        Fixture f({{1010, 710}});
        f.setPicture(QSize(4000, 3000), QSize(4000, 3000));
        // Set by hand to exactly the value the fit will compute, so applying the fit changes
        // nothing.
        f.zoom.setZoom(70000.0 / 3000.0);
        f.zoom.setFitEnabled(false);
        QSignalSpy changed(&f.zoom, &CZoomController::zoomChanged);
        f.zoom.onAfterSceneRectChanged(QRectF(0, 0, 4000, 3000));
        QCOMPARE(changed.size(), 0);
        QVERIFY(!f.zoom.isFitToView());
        QVERIFY(f.zoom.isFitEnabled());
    }

    void previousReturnsToTheLastFreeZoom()
    {
        Fixture f({{1010, 710}});
        f.setPicture(QSize(4000, 3000), QSize(4000, 3000));
        f.zoom.setZoom(300);
        f.zoom.onMin();
        QVERIFY(f.zoom.isFitToView());
        // Fitting through onMin keeps 300 as the previous zoom. The second onPrev returns false
        // because the zoom is already there.
        QVERIFY(f.zoom.onPrev());
        QCOMPARE(f.zoom.currentZoom(), 300.0);
        QSignalSpy changed(&f.zoom, &CZoomController::zoomChanged);
        QVERIFY(!f.zoom.onPrev());
        QCOMPARE(changed.size(), 0);
    }

    void groupSwitchRefitsAtFit()
    {
        Fixture f({{1010, 710}});
        QWidget wide;
        wide.resize(2010, 1510);
        f.zoom.addViewGroup(1, Group{{&wide}, CZoomController::FitSizeMax});
        f.setPicture(QSize(4000, 3000), QSize(4000, 3000));
        f.zoom.onMin();
        f.zoom.setCurrentViewGroup(1);
        // The wide view gives 2000 * 100 / 4000 = 50 and 1500 * 100 / 3000 = 50. No new picture
        // arrives, so the group switch alone triggers the new fit.
        QCOMPARE(f.zoom.currentZoom(), 50.0);
    }

    // Without usable views the fit is "unknown" (0, logged): the zoom falls
    // to the minimum and no view ever gets a NaN or an infinite factor.
    void unusableGroupGivesUnknownFit_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::addRow("unregistered group") << false;
        QTest::addRow("empty group") << true;
    }
    void unusableGroupGivesUnknownFit()
    {
        QFETCH(bool, registered);
        CZoomController zoom;
        if (registered) {
            zoom.addViewGroup(3, Group{{}, CZoomController::FitSizeMax});
        }
        zoom.setCurrentViewGroup(3);
        QSignalSpy changed(&zoom, &CZoomController::zoomChanged);
        // The result is dropped. The call stands ahead of the scene rects so that countNew below
        // looks at lines logged from here on.
        m_log.newLines();
        zoom.onBeforeSceneRectChanged(QRectF(0, 0, 4000, 3000));
        zoom.onAfterSceneRectChanged(QRectF(0, 0, 4000, 3000));
        QCOMPARE(zoom.currentFitToViewZoom(), 0.0);
        QVERIFY(m_log.countNew(QStringLiteral("zoom view group")) > 0);
        zoom.onFit();
        zoom.onScrollEvent(120);
        zoom.onScrollEvent(-120);
        zoom.setFitToZoomLimited();
        for (const QList<QVariant>& args : changed) {
            const double z = args.at(0).toDouble();
            QVERIFY(std::isfinite(z));
            QVERIFY(z >= CZoomController::minZoom() && z <= CZoomController::maxZoom());
        }
        // Checked after setFitToZoomLimited, so the wheel steps before it may move the zoom, but
        // an unknown fit brings it back to the minimum.
        QCOMPARE(zoom.currentZoom(), CZoomController::minZoom());
    }

    void unknownPictureGivesMinimum()
    {
        Fixture f({{1010, 710}});
        // The view is usable here, but no scene rect was sent. An unknown picture gives the same
        // fit of 0 as an unusable group, and onMin then falls back to the minimum zoom.
        QCOMPARE(f.zoom.currentFitToViewZoom(), 0.0);
        f.zoom.onMin();
        QCOMPARE(f.zoom.currentZoom(), CZoomController::minZoom());
    }

    void resetZoomIsSilent()
    {
        CZoomController zoom;
        zoom.setZoom(400);
        QSignalSpy changed(&zoom, &CZoomController::zoomChanged);
        zoom.resetZoom();
        QCOMPARE(zoom.currentZoom(), zoom.defaultZoom());
        // The previous zoom is reset as well, so 400 does not survive as a value to return to.
        QCOMPARE(zoom.previousZoom(), zoom.defaultZoom());
        QCOMPARE(changed.size(), 0);
    }
};

// The moc include has to follow because a class with Q_OBJECT is defined in this .cpp file, and
// the generated code needs its full definition.
QOV_TEST_MAIN(TestZoomController)
#include "tst_zoomController.moc"
