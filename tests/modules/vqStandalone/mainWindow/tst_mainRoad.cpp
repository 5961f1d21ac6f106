// The whole road in the real window, on the real engine, catalogue and
// photos: open, apply a black-and-white film from the strip, brighten with
// the exposure slider, undo and redo, compare with the photo as opened
// (held, side by side), keep the look as a snapshot, change it, undo with
// Ctrl+Z, recall the snapshot, and Save As with Ctrl+Alt+S, for a JPEG and
// a raw. What the views show is read from their pixels.

#include "windowSession.h"

#include <linkButtons/vq5ToolButton.h>
#include <settingWidget/SettingsWidget.h>
#include <snapshot/SnapshotButton.h>
#include <snapshot/SnapshotModel.h>
#include <snapshot/SnapshotView.h>
#include <snapshot/SnapshotWidget.h>
#include <uiControls/Slider.h>

#include <QApplication>
#include <QGraphicsView>

#include <QImageReader>
#include <QTemporaryDir>

namespace {

// A grey picture's channels are equal; a JPEG file may spread them by its
// rounding only.
constexpr int kPreviewGreySpread = 2;
constexpr int kJpegGreySpread = 8;

// The user drags the slider's handle to the right by `pixels`.
void dragRight(Slider* slider, int pixels)
{
    const QPoint start = slider->handleRect().center();
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, start);
    for (int dx = 3; dx <= pixels; dx += 3)
        QTest::mouseMove(slider, start + QPoint(dx, 0));
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, start + QPoint(pixels, 0));
}

// What a view shows in the middle of its picture area, where the fitted
// photo lies in every view mode.
QImage shownMiddle(const QWidget& window, const char* viewName)
{
    const auto* view = window.findChild<QGraphicsView*>(QLatin1String(viewName));
    if (!view)
        return QImage();
    const QImage shown = view->viewport()->grab().toImage();
    return shown.copy(shown.width() / 4, shown.height() / 4, shown.width() / 2, shown.height() / 2);
}

bool sameLevel(const WindowTest::SPictureFigures& a, const WindowTest::SPictureFigures& b, double tolerance)
{
    return std::abs(a.meanLevel - b.meanLevel) < tolerance;
}

QString levels(const WindowTest::SPictureFigures& expected, const WindowTest::SPictureFigures& shown)
{
    return QStringLiteral("expected level %1 spread %2, shown %3 spread %4")
        .arg(expected.meanLevel)
        .arg(expected.largestChannelSpread)
        .arg(shown.meanLevel)
        .arg(shown.largestChannelSpread);
}

// A view's picture and a render of the same look differ by the preview's
// scaling only.
constexpr double kShownLevelTolerance = 2.0;

} // namespace

class CMainRoadTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_session.start(); }
    void cleanupTestCase() { m_session.stop(); }
    void openLookAdjustSave_data();
    void openLookAdjustSave();

private:
    WindowTest::CWindowSession m_session;
};

void CMainRoadTest::openLookAdjustSave_data()
{
    QTest::addColumn<QString>("photo");
    QTest::newRow("JPEG") << QStringLiteral("fujifilm_finepix_f40fd.jpg");
    QTest::newRow("raw") << QStringLiteral("canon_eos_6d_linear.dng");
}

void CMainRoadTest::openLookAdjustSave()
{
    QFETCH(QString, photo);
    using namespace WindowTest;
    CMainWindow& window = *m_session.window;
    CUndoController& undo = CUndoController::instance();
    QTemporaryDir out;

    // Open.
    QVERIFY(m_session.open(CWindowSession::photo(photo.toLatin1().constData())));
    QVERIFY(!window.afterPixmap().isNull());
    QCOMPARE(window.windowTitle(), QStringLiteral("Qov Tintora 7 - ") + photo);
    const SPictureFigures opened = pictureFigures(window.afterPixmap().toImage());
    QVERIFY2(opened.largestChannelSpread > 20, "the test photo should have colours");
    // The single view shows the photo as opened: the reference of the comparison.
    const SPictureFigures openedShown = pictureFigures(shownMiddle(window, "graphicsViewSingle"));
    QVERIFY(openedShown.largestChannelSpread > 20);

    // A black-and-white film from the strip: one step, a grey picture.
    window.openPresets(true);
    const QModelIndex tile = m_session.firstBlackAndWhiteTile();
    QVERIFY2(tile.isValid(), "the strip shows no black-and-white film");
    const int stepsBefore = undo.index();
    const QImage grey = m_session.afterOf([&] { m_session.clickTile(tile); });
    QCOMPARE(undo.index(), stepsBefore + 1);
    QVERIFY2(undo.lastActionText().startsWith(QStringLiteral("Apply preset")), qPrintable(undo.lastActionText()));
    const SPictureFigures film = pictureFigures(grey);
    QVERIFY2(film.largestChannelSpread <= kPreviewGreySpread,
             qPrintable(QStringLiteral("channel spread %1").arg(film.largestChannelSpread)));
    QVERIFY(!window.settingsWidget()->isColorTab());

    // The user's save of the look alone, as the reference for the slider's.
    const QString lookOnly = out.filePath(QStringLiteral("look.jpg"));
    m_session.dialogs->saveAnswers.push_back(lookOnly);
    QSignalSpy saved(&window, &CMainWindow::imageSaved);
    QVERIFY(window.saveAs());

    // Exposure up: brighter, and still grey.
    window.switchToSettingsTab();
    QCoreApplication::processEvents();
    const int stepsBeforeSlider = undo.index();
    auto* exposureControl = window.settingsWidget()->findChild<CFloatSlider*>(QStringLiteral("brightnessSlider"));
    QVERIFY(exposureControl);
    Slider* exposure = exposureControl->innerSlider();
    const QImage brighter = m_session.afterOf([&] { dragRight(exposure, 40); });
    QCOMPARE(undo.index(), stepsBeforeSlider + 1);
    const SPictureFigures lifted = pictureFigures(brighter);
    QVERIFY2(lifted.meanLevel > film.meanLevel + 3,
             qPrintable(QStringLiteral("%1 -> %2").arg(film.meanLevel).arg(lifted.meanLevel)));
    QVERIFY(lifted.largestChannelSpread <= kPreviewGreySpread);

    // Undo gives the look back, redo the brighter picture.
    const QImage undone = m_session.afterOf([&] { undo.undo(); });
    QVERIFY(std::abs(pictureFigures(undone).meanLevel - film.meanLevel) < 1.0);
    const QImage redone = m_session.afterOf([&] { undo.redo(); });
    QVERIFY(std::abs(pictureFigures(redone).meanLevel - lifted.meanLevel) < 1.0);

    // Holding compare shows the photo as opened; releasing it the look.
    const SPictureFigures liftedShown = pictureFigures(shownMiddle(window, "graphicsViewSingle"));
    QVERIFY(liftedShown.largestChannelSpread <= kPreviewGreySpread + 2);
    CVQ5ToolButton* compare = window.snapshotButton()->compareButton();
    QTest::mousePress(compare, Qt::LeftButton);
    const SPictureFigures held = pictureFigures(shownMiddle(window, "graphicsViewSingle"));
    QVERIFY2(sameLevel(held, openedShown, kShownLevelTolerance) && held.largestChannelSpread > 20,
             qPrintable(levels(openedShown, held)));
    QTest::mouseRelease(compare, Qt::LeftButton);
    const SPictureFigures released = pictureFigures(shownMiddle(window, "graphicsViewSingle"));
    QVERIFY2(sameLevel(released, liftedShown, 0.5) && released.largestChannelSpread <= kPreviewGreySpread + 2,
             qPrintable(levels(liftedShown, released)));

    // Side by side (V): the photo as opened (in colour) on the left, the
    // black-and-white look on the right.
    QTest::keyClick(&window, Qt::Key_V);
    QCOMPARE(window.currentView(), int(CMainWindow::PageDoubled));
    QCoreApplication::processEvents();
    const SPictureFigures left = pictureFigures(shownMiddle(window, "graphicsViewDoubledBefore"));
    const SPictureFigures right = pictureFigures(shownMiddle(window, "graphicsViewDoubledAfter"));
    QVERIFY2(left.largestChannelSpread > 20, qPrintable(levels(openedShown, left)));
    QVERIFY2(right.largestChannelSpread <= kPreviewGreySpread + 2, qPrintable(levels(liftedShown, right)));
    QTest::keyClick(&window, Qt::Key_V);
    QTest::keyClick(&window, Qt::Key_V);
    QCOMPARE(window.currentView(), int(CMainWindow::PageSingle));

    // T keeps the look as a snapshot; its name is taken as offered.
    SnapshotWidget* strip = window.snapshotWidget();
    QTest::keyClick(&window, Qt::Key_T);
    QVERIFY(strip->isVisible());
    const QModelIndex kept = strip->model()->indexByName(QStringLiteral("Snapshot"));
    QVERIFY(kept.isValid());
    const QUuid keptId = strip->model()->snapshotId(kept);
    if (QWidget* editor = QApplication::focusWidget())
        QTest::keyClick(editor, Qt::Key_Return);
    QWidget* preview = window.findChild<QWidget*>(QStringLiteral("stackedWidget"));
    QTest::mouseClick(preview, Qt::LeftButton, Qt::NoModifier, preview->rect().center());
    QVERIFY(!strip->isVisible());

    // A brighter look, and Ctrl+Z takes it back.
    const QImage brighterStill = m_session.afterOf([&] { dragRight(exposure, 40); });
    QVERIFY(pictureFigures(brighterStill).meanLevel > lifted.meanLevel + 3);
    const QImage undoneByKey = m_session.afterOf([&] { QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier); });
    QVERIFY2(std::abs(pictureFigures(undoneByKey).meanLevel - lifted.meanLevel) < 1.0,
             qPrintable(QStringLiteral("%1 -> %2").arg(lifted.meanLevel).arg(pictureFigures(undoneByKey).meanLevel)));

    // Brighter again; recalling the snapshot brings the kept look back.
    const QImage changed = m_session.afterOf([&] { dragRight(exposure, 40); });
    QVERIFY(pictureFigures(changed).meanLevel > lifted.meanLevel + 3);
    const QImage recalled = m_session.afterOf([&] { strip->view()->onRecallSnapshot(keptId); });
    QVERIFY2(std::abs(pictureFigures(recalled).meanLevel - lifted.meanLevel) < 1.0,
             qPrintable(QStringLiteral("%1 -> %2").arg(lifted.meanLevel).arg(pictureFigures(recalled).meanLevel)));

    // Ctrl+Alt+S writes a grey file brighter than the look alone.
    const QString adjusted = out.filePath(QStringLiteral("adjusted.jpg"));
    m_session.dialogs->saveAnswers.push_back(adjusted);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    if (saved.count() < 2)
        QVERIFY(saved.wait(CWindowSession::kWaitMs));
    QCOMPARE(saved.count(), 2);
    QCOMPARE(saved.at(0).at(0).toString(), lookOnly);
    QCOMPARE(saved.at(1).at(0).toString(), adjusted);
    QVERIFY(saved.at(0).at(1).toBool() && saved.at(1).at(1).toBool());
    const QImage lookFile = QImageReader(lookOnly).read();
    const QImage adjustedFile = QImageReader(adjusted).read();
    QVERIFY(!lookFile.isNull() && !adjustedFile.isNull());
    QCOMPARE(adjustedFile.size(), lookFile.size());
    const SPictureFigures lookFigures = pictureFigures(lookFile);
    const SPictureFigures adjustedFigures = pictureFigures(adjustedFile);
    QVERIFY2(adjustedFigures.largestChannelSpread <= kJpegGreySpread,
             qPrintable(QStringLiteral("channel spread %1").arg(adjustedFigures.largestChannelSpread)));
    QVERIFY2(adjustedFigures.meanLevel > lookFigures.meanLevel + 3,
             qPrintable(QStringLiteral("%1 -> %2").arg(lookFigures.meanLevel).arg(adjustedFigures.meanLevel)));
}

QOV_TEST_MAIN(CMainRoadTest)
#include "tst_mainRoad.moc"
