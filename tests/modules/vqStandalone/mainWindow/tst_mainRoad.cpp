// The whole road in the real window, on the real engine, catalogue and
// photos: open, apply a black-and-white film from the strip, brighten with
// the exposure slider, undo and redo, and Save As, for a JPEG and a raw.

#include "windowSession.h"

#include <settingWidget/SettingsWidget.h>
#include <uiControls/Slider.h>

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

    // Save As writes a grey file brighter than the look alone.
    const QString adjusted = out.filePath(QStringLiteral("adjusted.jpg"));
    m_session.dialogs->saveAnswers.push_back(adjusted);
    QVERIFY(window.saveAs());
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
