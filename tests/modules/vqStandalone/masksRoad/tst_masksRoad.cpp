#include "maskBrushSteps.h"

#include <programWindow.h>

#include <keys/processingIds.h>
#include <luminosityMask/BrushSettingsWidget.h>
#include <luminosityMask/LiveStrokeItem.h>
#include <luminosityMask/LuminosityWidget.h>
#include <luminosityMask/MaskCorrection.h>
#include <luminosityMask/MaskOverlayItem.h>
#include <luminosityMask/MaskToolPane.h>
#include <vqCorrection/CorrectionHost.h>
#include <vqZoomController/ZoomController.h>
#include <settingWidget/MaskRangeWidget.h>
#include <settingWidget/SettingsWidget.h>
#include <settingWidget/TrapezoidWidget.h>
#include <pushButtons/ceSettingsPushButton.h>
#include <uiControls/AnimationManager.h>
#include <uiControls/Slider.h>
#include <undo/UndoController.h>
#include <toneCurves/ToneCurvesCorrection.h>

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QTemporaryDir>
#include <QToolButton>
#include <ui_SettingsWidget.h>

#include <Qov/Target.h>

#include <algorithm>
#include <cmath>

using namespace QovTest;

namespace {

// Mean level of the pixels of `picture` inside `area` (fractions of the
// picture) whose level in `reference` lies in [low, high]; -1 when none.
double meanIn(const QImage& picture, const QImage& reference, const QRectF& area, int low = 0, int high = 255)
{
    const QImage a = picture.convertToFormat(QImage::Format_RGB32);
    const QImage r = reference.convertToFormat(QImage::Format_RGB32).scaled(a.size());
    const QRect pixels(QPoint(int(area.left() * a.width()), int(area.top() * a.height())),
                       QPoint(int(area.right() * a.width()) - 1, int(area.bottom() * a.height()) - 1));
    double sum = 0;
    int count = 0;
    for (int y = std::max(0, pixels.top()); y <= std::min(a.height() - 1, pixels.bottom()); ++y) {
        for (int x = std::max(0, pixels.left()); x <= std::min(a.width() - 1, pixels.right()); ++x) {
            const int level = qGray(r.pixel(x, y));
            if (level < low || level > high)
                continue;
            sum += qGray(a.pixel(x, y));
            ++count;
        }
    }
    return count ? sum / count : -1;
}

// Mean level of the pixels whose level in `reference` lies in [low, high].
double meanWhere(const QImage& picture, const QImage& reference, int low, int high)
{
    return meanIn(picture, reference, QRectF(0, 0, 1, 1), low, high);
}

// Where `after` differs from `before` by more than `threshold` levels: the
// centre of those pixels as fractions of the picture; none when few differ.
std::optional<QPointF> changedCentre(const QImage& before, const QImage& after, int threshold = 20)
{
    const QImage a = after.convertToFormat(QImage::Format_RGB32);
    const QImage b = before.convertToFormat(QImage::Format_RGB32).scaled(a.size());
    double sx = 0, sy = 0;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) <= threshold)
                continue;
            sx += x + 0.5;
            sy += y + 0.5;
            ++count;
        }
    }
    if (count < 20)
        return std::nullopt;
    return QPointF(sx / count / a.width(), sy / count / a.height());
}

// A horizontal grey ramp, 0 at the left to 255 at the right.
QString writeRamp(const QTemporaryDir& dir)
{
    QImage ramp(512, 64, QImage::Format_RGB32);
    for (int y = 0; y < ramp.height(); ++y) {
        for (int x = 0; x < ramp.width(); ++x) {
            const int level = x / 2;
            ramp.setPixel(x, y, qRgb(level, level, level));
        }
    }
    const QString path = dir.filePath(QStringLiteral("ramp.jpg"));
    return ramp.save(path, "JPEG", 100) ? path : QString();
}

} // namespace

class CMasksRoadTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_session.start(); }
    void cleanupTestCase() { m_session.stop(); }

    void masterCurveDownDarkensMidTones();
    void savedRampFollowsTheCurve();
    void shadowsMaskBrightensDarkAreasOnly();
    void rangeNarrowedToHighlightsSparesShadows();
    void curvesSurviveColourSwitch();
    void masksSurviveColourSwitch();
    void brushStrokeBrightensThePaintedBandOnly();
    void dabStaysOnItsContent_data();
    void dabStaysOnItsContent();
    void overlayShowsWhileTheBrushIsCurrent();
    void brushBarLabelsLineUp();
    void maskButtonsShowWhenTheyCannotAct();
    void strokeShowsUnderTheCursorWhileDragging();
    void overlayFromFullResolutionAt100PercentAndAbove();
    void pickedGreyCentresTheRangeInOneStep();
    void applyingTheBrushEndsPicking();
    void cancelReachedForWhileTheBarSlidesInPaintsNothing();

private:
    bool saveTo(const QString& path)
    {
        QSignalSpy saved(m_session.window.get(), &CMainWindow::imageSaved);
        m_session.dialogs->saveAnswers.push_back(path);
        if (!m_session.window->saveAs())
            return false;
        if (saved.isEmpty() && !saved.wait(CProgramSession::kWaitMs))
            return false;
        return saved.constFirst().at(1).toBool();
    }
    // The test photo opened on the settings tab and saved as it is.
    bool openAndSave(const QString& path)
    {
        if (!m_session.open(CProgramSession::photoPath("fujifilm_finepix_f40fd.jpg")))
            return false;
        m_session.window->switchToSettingsTab();
        return saveTo(path);
    }
    CSettingsWidget& panel() { return *m_session.window->settingsWidget(); }
    // One mask through the palette: + button, shadows zone, Brightness +100;
    // the render that shows it.
    QImage addShadowsMask()
    {
        LuminosityWidget& masks = *panel().luminosityWidget();
        m_session.afterOf([&] { QTest::mouseClick(masks.addButton(), Qt::LeftButton); });
        if (masks.getMasksCount() != 1 || masks.getSelectedMask() != 0)
            return QImage();
        auto* shadows = panel().maskRangeWidget()->zoneButton(0);
        m_session.afterOf([&] { QTest::mouseClick(shadows, Qt::LeftButton); });
        if (masks.getMaskPoints(0) != MaskRangeWidget::zoneRange(0))
            return QImage();
        return m_session.afterOf([&] { panel().ui()->localExposure->slider()->setValue(100); });
    }
    // The photo with one mask, Brightness +100, whose range covers no
    // level: it acts only where it is painted.
    bool openWithPaintedOnlyMask()
    {
        if (!m_session.open(CProgramSession::photoPath("fujifilm_finepix_f40fd.jpg")))
            return false;
        m_session.window->switchToSettingsTab();
        if (addShadowsMask().isNull())
            return false;
        return !m_session
                    .afterOf([&] {
                        panel().luminosityWidget()->setMaskPoints(0, TrapezoidPoints(1.5, 1.5, 1.5, 1.5));
                        // The range goes to the engine with the next change.
                        panel().ui()->localExposure->slider()->setValue(99);
                        panel().ui()->localExposure->slider()->setValue(100);
                    })
                    .isNull();
    }
    void removeMasks()
    {
        LuminosityWidget& masks = *panel().luminosityWidget();
        while (masks.getMasksCount() > 0) {
            masks.selectMask(0);
            m_session.afterOf([&] { QTest::mouseClick(masks.deleteButton(), Qt::LeftButton); });
        }
    }
    // A left-button drag in the range editor's ramp from `from` to `to`,
    // delivered to the ramp itself wherever the palette is scrolled.
    void dragInRamp(QPointF from, QPointF to)
    {
        QWidget* ramp = panel().trapezoidWidget()->rampView();
        auto send = [ramp](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent event(type, at, ramp->mapToGlobal(at), button, held, Qt::NoModifier);
            QCoreApplication::sendEvent(ramp, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 4; ++step)
            send(QEvent::MouseMove, from + (to - from) * step / 4.0, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    // Where the ramp shows a corner's gripper: top row for the shoulders.
    QPointF gripperAt(int corner)
    {
        const TrapezoidWidget& editor = *panel().trapezoidWidget();
        const double x = editor.range().value(corner) * editor.rampView()->width();
        const bool top = corner == CTrapezoidRange::L2 || corner == CTrapezoidRange::R1;
        return QPointF(x, top ? 3 : editor.rampView()->height() - 4);
    }
    QGraphicsView& singleView() { return *m_session.window->findChild<QGraphicsView*>("graphicsViewSingle"); }
    CMaskCorrection& brushTool() { return *maskBrushTool(); }
    CMaskToolPane& brushPane() { return *qobject_cast<CMaskToolPane*>(brushTool().toolPanel()); }
    void setBrush(int size, int feather, int opacity) { setMaskBrush(size, feather, opacity); }
    bool startBrush() { return startMaskBrush(m_session, panel()); }
    void closeBrush() { closeMaskBrush(m_session, panel()); }
    QPointF scenePointOf(const QPointF& photoPoint) { return scenePointOfPhoto(m_session, photoPoint); }
    // A drag through the photo points (fractions of the stored photo) with
    // the mouse on the single view; the render that follows.
    QImage paint(const QList<QPointF>& photoPoints)
    {
        QGraphicsView& view = singleView();
        view.centerOn(scenePointOf(photoPoints.first()));
        QCoreApplication::processEvents();
        QList<QPoint> positions;
        for (const QPointF& point : photoPoints)
            positions << view.mapFromScene(scenePointOf(point));
        return m_session.afterOf([&] {
            QTest::mousePress(view.viewport(), Qt::LeftButton, {}, positions.first());
            for (const QPoint& position : positions.mid(1))
                QTest::mouseMove(view.viewport(), position);
            QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, positions.last());
        });
    }
    CToneCurvesCorrection& curves() { return *m_session.window->settingsWidget()->toneCurves(); }
    // The strokes being dragged that the picture's scene shows.
    QList<CLiveStrokeItem*> liveStrokes()
    {
        QList<CLiveStrokeItem*> found;
        for (QGraphicsItem* item : singleView().scene()->items()) {
            if (auto* stroke = dynamic_cast<CLiveStrokeItem*>(item))
                found << stroke;
        }
        return found;
    }

    CProgramSession m_session;
};

void CMasksRoadTest::masterCurveDownDarkensMidTones()
{
    // The master curve's middle pulled down: mid-tones darker, the black and
    // white ends where they were; undo and redo bring each render back.
    QVERIFY(m_session.open(CProgramSession::photoPath("fujifilm_finepix_f40fd.jpg")));
    m_session.window->switchToSettingsTab();
    CUndoController& undo = CUndoController::instance();
    const QImage opened = m_session.window->afterPixmap().toImage();
    const QImage added = m_session.afterOf([&] { QCOMPARE(curves().addNewAnchor(RGB, QPointF(128, 128)), 1); });
    const QImage darker = m_session.afterOf([&] { QVERIFY(curves().setAnchorPos(RGB, 1, 128, 80)); });
    QVERIFY(!added.isNull() && !darker.isNull());
    const double midBefore = meanWhere(opened, opened, 96, 160);
    const double midAfter = meanWhere(darker, opened, 96, 160);
    QVERIFY2(midAfter < midBefore - 15, qPrintable(QString("mid-tones %1 -> %2").arg(midBefore).arg(midAfter)));
    QCOMPARE(undo.lastActionText(), QString("RGB tone curve moved"));
    const QImage undone = m_session.afterOf([&] { undo.undo(); });
    QVERIFY(std::abs(meanWhere(undone, opened, 96, 160) - meanWhere(added, opened, 96, 160)) < 1.0);
    const QImage redone = m_session.afterOf([&] { undo.redo(); });
    QVERIFY(std::abs(meanWhere(redone, opened, 96, 160) - midAfter) < 1.0);
    curves().resetAnchorsNoParams();
    m_session.settle();
}

void CMasksRoadTest::savedRampFollowsTheCurve()
{
    // A grey ramp saved through a curve taking level 128 to 64: mid-grey
    // comes out at 64 within 4 levels and the ramp still rises.
    QTemporaryDir dir;
    const QString ramp = writeRamp(dir);
    QVERIFY(!ramp.isEmpty());
    QVERIFY(m_session.open(ramp));
    m_session.afterOf([&] { QCOMPARE(curves().addNewAnchor(RGB, QPointF(128, 64)), 1); });
    const QString saved = dir.filePath(QStringLiteral("ramp-curve.jpg"));
    QVERIFY(saveTo(saved));
    const QImage out = QImage(saved).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!out.isNull());
    QCOMPARE(out.width(), 512);
    const int row = out.height() / 2;
    const int mid = qGray(out.pixel(256, row));
    QVERIFY2(std::abs(mid - 64) <= 4, qPrintable(QString("level 128 became %1").arg(mid)));
    int previous = -1;
    for (int x = 0; x < out.width(); x += 2) {
        const int level = qGray(out.pixel(x, row));
        QVERIFY2(level >= previous - 1,
                 qPrintable(QString("falls at %1: %2 after %3").arg(x).arg(level).arg(previous)));
        previous = std::max(previous, level);
    }
    QVERIFY(previous > 240);
    curves().resetAnchorsNoParams();
    m_session.settle();
}

void CMasksRoadTest::shadowsMaskBrightensDarkAreasOnly()
{
    // Through the palette: a mask added with its + button, put on the
    // shadows zone, Brightness +100. The saved file is brighter in the dark
    // areas, the light ones stay within 2 levels; undo and redo restore
    // both renders.
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.jpg"));
    QVERIFY(openAndSave(plain));
    CUndoController& undo = CUndoController::instance();
    const QImage before = m_session.window->afterPixmap().toImage();
    const QImage masked = addShadowsMask();
    QVERIFY(!masked.isNull());
    QCOMPARE(undo.lastActionText(), QString("Mask Exposure changed"));
    const QString brightened = dir.filePath(QStringLiteral("shadows.jpg"));
    QVERIFY(saveTo(brightened));
    const QImage a = QImage(plain).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage(brightened).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(a.size(), b.size());
    const double darkBefore = meanWhere(a, a, 0, 50);
    const double darkAfter = meanWhere(b, a, 0, 50);
    QVERIFY2(darkAfter > darkBefore + 10, qPrintable(QString("dark %1 -> %2").arg(darkBefore).arg(darkAfter)));
    const double lightBefore = meanWhere(a, a, 200, 255);
    const double lightAfter = meanWhere(b, a, 200, 255);
    QVERIFY2(std::abs(lightAfter - lightBefore) <= 2.0,
             qPrintable(QString("light %1 -> %2").arg(lightBefore).arg(lightAfter)));
    // Back before Brightness: the mask is there, on the shadows, at 0.
    const QImage undone = m_session.afterOf([&] { undo.undo(); });
    QVERIFY(std::abs(meanWhere(undone, before, 0, 50) - meanWhere(before, before, 0, 50)) < 1.0);
    QCOMPARE(panel().ui()->localExposure->slider()->value(), 0);
    const QImage redone = m_session.afterOf([&] { undo.redo(); });
    QVERIFY(std::abs(meanWhere(redone, before, 0, 50) - meanWhere(masked, before, 0, 50)) < 1.0);
    QCOMPARE(panel().ui()->localExposure->slider()->value(), 100);
    removeMasks();
}

void CMasksRoadTest::rangeNarrowedToHighlightsSparesShadows()
{
    // A mask with Brightness +100 whose range is then dragged in the range
    // editor to the highlights (levels 191 to 255): the saved file is
    // brighter in the light areas and keeps its dark ones. Each drag is one
    // undo step, and undo puts the range back drag by drag.
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.jpg"));
    QVERIFY(openAndSave(plain));
    LuminosityWidget& masks = *panel().luminosityWidget();
    TrapezoidWidget& editor = *panel().trapezoidWidget();
    m_session.afterOf([&] { QTest::mouseClick(masks.addButton(), Qt::LeftButton); });
    QCOMPARE(masks.getSelectedMask(), 0);
    QVERIFY(editor.isTrapezoidVisible());
    QCOMPARE(editor.trapezoidState(), masks.getMaskPoints(0));
    m_session.afterOf([&] { panel().ui()->localExposure->slider()->setValue(100); });
    // The editor must be laid out to be dragged.
    QVERIFY(editor.rampView()->width() > 100);
    const double width = editor.rampView()->width();

    CUndoController& undo = CUndoController::instance();
    QList<TrapezoidPoints> ranges{masks.getMaskPoints(0)};
    const struct
    {
        int corner;
        double to;
    } drags[] = {
        {CTrapezoidRange::L1, 0.75 * width}, // l1 carries the others up
        {CTrapezoidRange::R2, width + 20},   // r2 out to white
        {CTrapezoidRange::R1, width + 20},   // r1 after it
    };
    for (const auto& drag : drags) {
        const int stepsBefore = undo.index();
        m_session.afterOf([&] { dragInRamp(gripperAt(drag.corner), QPointF(drag.to, gripperAt(drag.corner).y())); });
        QCOMPARE(undo.index(), stepsBefore + 1);
        QCOMPARE(undo.lastActionText(), QString("Mask range changed"));
        QCOMPARE(masks.getMaskPoints(0), editor.trapezoidState());
        ranges.append(masks.getMaskPoints(0));
    }
    const TrapezoidPoints highlights = ranges.constLast();
    QVERIFY2(std::abs(highlights.l1 - 0.75) < 0.01 && std::abs(highlights.l2 - 0.75) < 0.01,
             qPrintable(QString("left side at %1, %2").arg(highlights.l1).arg(highlights.l2)));
    QCOMPARE(highlights.r1, 1.0);
    QCOMPARE(highlights.r2, 1.0);

    const QString narrowed = dir.filePath(QStringLiteral("highlights.jpg"));
    QVERIFY(saveTo(narrowed));
    const QImage a = QImage(plain).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage(narrowed).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(a.size(), b.size());
    const double darkBefore = meanWhere(a, a, 0, 60);
    const double darkAfter = meanWhere(b, a, 0, 60);
    QVERIFY2(std::abs(darkAfter - darkBefore) <= 2.0,
             qPrintable(QString("dark %1 -> %2").arg(darkBefore).arg(darkAfter)));
    const double lightBefore = meanWhere(a, a, 205, 235);
    const double lightAfter = meanWhere(b, a, 205, 235);
    QVERIFY2(lightAfter > lightBefore + 5, qPrintable(QString("light %1 -> %2").arg(lightBefore).arg(lightAfter)));

    // Undo walks the drags back; the editor follows the mask.
    for (int step = ranges.size() - 2; step >= 0; --step) {
        m_session.afterOf([&] { undo.undo(); });
        QCOMPARE(masks.getMaskPoints(0), ranges.at(step));
        QCOMPARE(editor.trapezoidState(), ranges.at(step));
    }
    removeMasks();
}

void CMasksRoadTest::masksSurviveColourSwitch()
{
    // After a colour/B&W switch the engine still holds the mask and renders
    // it: the dark areas stay brightened.
    QVERIFY(m_session.open(CProgramSession::photoPath("fujifilm_finepix_f40fd.jpg")));
    m_session.window->switchToSettingsTab();
    const QImage before = m_session.window->afterPixmap().toImage();
    const QImage masked = addShadowsMask();
    QVERIFY(!masked.isNull());
    const double darkMasked = meanWhere(masked, before, 0, 50);
    QVERIFY(darkMasked > meanWhere(before, before, 0, 50) + 10);
    const QImage switched = m_session.afterOf([&] { panel().switchToColorTabAndApplyControls(false); });
    QCOMPARE(m_session.engine->getCurrentParameters().GetValueForKey("LocalParameters").AsValueArray().Count(), 1);
    const QImage back = m_session.afterOf([&] { panel().switchToColorTabAndApplyControls(true); });
    QVERIFY(!switched.isNull() && !back.isNull());
    QCOMPARE(m_session.engine->getCurrentParameters().GetValueForKey("LocalParameters").AsValueArray().Count(), 1);
    QVERIFY2(std::abs(meanWhere(back, before, 0, 50) - darkMasked) < 1.0,
             qPrintable(
                 QString("dark %1 after the switches, %2 before").arg(meanWhere(back, before, 0, 50)).arg(darkMasked)));
    removeMasks();
}

void CMasksRoadTest::curvesSurviveColourSwitch()
{
    // After a colour/B&W switch the engine still holds the curves and
    // renders them.
    QVERIFY(m_session.open(CProgramSession::photoPath("fujifilm_finepix_f40fd.jpg")));
    CSettingsWidget& panel = *m_session.window->settingsWidget();
    m_session.afterOf([&] { QCOMPARE(curves().addNewAnchor(RGB, QPointF(128, 60)), 1); });
    m_session.afterOf([&] { panel.switchToColorTabAndApplyControls(false); });
    const Qov::Dictionary params = m_session.engine->getCurrentParameters();
    const Qov::ValueArray master = params.GetValueForKey("ToneCurveMasterPoints").AsValueArray();
    QCOMPARE(master.Count(), 6);
    QVERIFY(std::abs(master[3].AsDouble() - 60 / 255.0) < 1e-6);
    bool active = true;
    const Qov::Value& switchValue = params.GetValueForKey("ToneCurveActive");
    if (switchValue.IsValid())
        active = switchValue.AsBool();
    QVERIFY2(active, "the switch turned the curves off");
    m_session.afterOf([&] { panel.switchToColorTabAndApplyControls(true); });
    QCOMPARE(m_session.engine->getCurrentParameters().GetValueForKey("ToneCurveMasterPoints").AsValueArray().Count(),
             6);
}

void CMasksRoadTest::brushStrokeBrightensThePaintedBandOnly()
{
    // On a shadows mask with Brightness +100, an add stroke across the
    // middle brightens the band it covers, light parts included, and leaves
    // the rest as it was (in the saved files); an erase stroke along the
    // same path removes the mask's effect there. Each stroke is one undo
    // step, and undo and redo bring each render back.
    QTemporaryDir dir;
    QVERIFY(m_session.open(CProgramSession::photoPath("fujifilm_finepix_f40fd.jpg")));
    m_session.window->switchToSettingsTab();
    CUndoController& undo = CUndoController::instance();
    const QString plain = dir.filePath(QStringLiteral("plain.jpg"));
    QVERIFY(saveTo(plain));
    const QImage masked = addShadowsMask();
    QVERIFY(!masked.isNull());
    const QString shadows = dir.filePath(QStringLiteral("shadows.jpg"));
    QVERIFY(saveTo(shadows));

    setBrush(55, 50, 100);
    QVERIFY(startBrush());
    const int steps = undo.index();
    const QImage added = paint({QPointF(0.15, 0.5), QPointF(0.3, 0.5), QPointF(0.45, 0.5)});
    QVERIFY(!added.isNull());
    QCOMPARE(undo.index(), steps + 1);
    QCOMPARE(undo.lastActionText(), QString("Brush stroke added to mask"));
    LuminosityWidget& masks = *panel().luminosityWidget();
    QCOMPARE(masks.itemAt(0)->strokes.size(), 1);
    const BrushStroke stroke = masks.itemAt(0)->strokes.first();
    QCOMPARE(stroke.type, Add);
    QVERIFY(std::abs(stroke.points.first().x() - 0.15) < 0.01 && std::abs(stroke.points.first().y() - 0.5) < 0.01);
    const QString painted = dir.filePath(QStringLiteral("painted.jpg"));
    QVERIFY(saveTo(painted));

    const QImage o = QImage(plain);
    const QImage a = QImage(shadows);
    const QImage b = QImage(painted);
    QCOMPARE(b.size(), a.size());
    // The band's core, away from the round ends and the feathered edge.
    const double radius = stroke.size / 2.0 / a.height();
    QVERIFY2(radius > 0.01 && radius < 0.2, qPrintable(QString("radius %1").arg(radius)));
    const QRectF core(0.17, 0.5 - radius * 0.3, 0.26, radius * 0.6);
    const double lightBefore = meanIn(a, o, core, 90, 255);
    const double lightAfter = meanIn(b, o, core, 90, 255);
    QVERIFY2(lightBefore >= 0 && lightAfter > lightBefore + 10,
             qPrintable(QString("band %1 -> %2").arg(lightBefore).arg(lightAfter)));
    // Far from the stroke nothing moved.
    const QRectF above(0.0, 0.0, 1.0, 0.5 - radius - 0.05);
    const QRectF right(0.45 + radius + 0.05, 0.0, 1.0, 1.0);
    for (const QRectF& far : {above, right}) {
        QVERIFY2(std::abs(meanIn(b, o, far) - meanIn(a, o, far)) <= 1.0,
                 qPrintable(QString("far %1 -> %2").arg(meanIn(a, o, far)).arg(meanIn(b, o, far))));
    }

    // Erase along the same path: the band is as without the mask.
    brushPane().eraseButton()->click();
    QCOMPARE(brushTool().currentBrushType(), std::optional<BrushType>(Erase));
    const QImage erased = paint({QPointF(0.15, 0.5), QPointF(0.3, 0.5), QPointF(0.45, 0.5)});
    QVERIFY(!erased.isNull());
    QCOMPARE(undo.index(), steps + 2);
    QCOMPARE(masks.itemAt(0)->strokes.last().type, Erase);
    const QString erasedFile = dir.filePath(QStringLiteral("erased.jpg"));
    QVERIFY(saveTo(erasedFile));
    const QImage c = QImage(erasedFile);
    QVERIFY2(std::abs(meanIn(c, o, core) - meanIn(o, o, core)) <= 2.0,
             qPrintable(QString("erased band %1, unmasked %2").arg(meanIn(c, o, core)).arg(meanIn(o, o, core))));
    QVERIFY(std::abs(meanIn(c, o, above) - meanIn(a, o, above)) <= 1.0);

    // Undo and redo, stroke by stroke, on the preview.
    const QImage undoneErase = m_session.afterOf([&] { undo.undo(); });
    QVERIFY(std::abs(meanIn(undoneErase, masked, core) - meanIn(added, masked, core)) < 1.0);
    const QImage undoneAdd = m_session.afterOf([&] { undo.undo(); });
    QVERIFY(std::abs(meanIn(undoneAdd, masked, core) - meanIn(masked, masked, core)) < 1.0);
    QCOMPARE(masks.itemAt(0)->strokes.size(), 0);
    // Undoing the first stroke leaves the brush open, ready for the next.
    QCOMPARE(CorrectionHost::instance().currentCorrectionUuid(), CorrectionToolIds::kMaskBrush);
    QVERIFY(masks.brushButton()->isChecked());
    const QImage redone = m_session.afterOf([&] { undo.redo(); });
    QVERIFY(std::abs(meanIn(redone, masked, core) - meanIn(added, masked, core)) < 1.0);
    QCOMPARE(masks.itemAt(0)->strokes.size(), 1);
    closeBrush();
    removeMasks();
}

void CMasksRoadTest::dabStaysOnItsContent_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("turned");
    QTest::addColumn<int>("brushSize");
    // Brush sizes that give the same dab on the photo at each zoom.
    QTest::newRow("50 %") << 50.0 << false << 10;
    QTest::newRow("200 %") << 200.0 << false << 42;
    QTest::newRow("turned, 100 %") << 100.0 << true << 21;
}

void CMasksRoadTest::dabStaysOnItsContent()
{
    // A mask that acts only where it is painted (its range covers no
    // level), Brightness +100. One dab on the same point of the photo, at
    // different zooms and on the turned photo, brightens the same content:
    // the centre of the change is at that point of the photo.
    QFETCH(double, zoom);
    QFETCH(bool, turned);
    QFETCH(int, brushSize);
    const QPointF target(0.35, 0.4);
    QVERIFY(openWithPaintedOnlyMask());
    LuminosityWidget& masks = *panel().luminosityWidget();
    if (turned)
        QVERIFY(!m_session.afterOf([&] { m_session.window->onRotateRight(); }).isNull());
    setBrush(brushSize, 0, 100);
    QVERIFY(startBrush());
    CZoomController::instance().setZoom(zoom / qApp->devicePixelRatio());
    m_session.settle();
    const QImage before = m_session.window->afterPixmap().toImage();
    const QImage after = paint({target});
    QVERIFY(!after.isNull());
    QCOMPARE(masks.itemAt(0)->strokes.size(), 1);
    const BrushStroke dab = masks.itemAt(0)->strokes.first();
    QVERIFY2(std::abs(dab.size - 42) <= 1, qPrintable(QString("dab of %1 px").arg(dab.size)));
    const std::optional<QPointF> centre = changedCentre(before, after);
    QVERIFY(centre);
    // A right turn takes the photo's (x, y) to (1 - y, x) of the picture.
    const QPointF expected = turned ? QPointF(1.0 - target.y(), target.x()) : target;
    QVERIFY2(std::abs(centre->x() - expected.x()) < 0.015 && std::abs(centre->y() - expected.y()) < 0.015,
             qPrintable(QString("centre (%1, %2), expected (%3, %4)")
                            .arg(centre->x())
                            .arg(centre->y())
                            .arg(expected.x())
                            .arg(expected.y())));
    closeBrush();
    CZoomController::instance().setZoom(100);
    removeMasks();
}

void CMasksRoadTest::overlayShowsWhileTheBrushIsCurrent()
{
    // With the brush tool current, the selected mask shows as a red overlay
    // over the picture where the mask acts, and not elsewhere; closing the
    // tool hides it.
    const QPointF target(0.6, 0.3);
    QVERIFY(openWithPaintedOnlyMask());
    setBrush(30, 0, 100);
    QVERIFY(startBrush());
    QVERIFY(!paint({target}).isNull());
    CMaskOverlayItem* overlay = brushTool().overlayItem();
    QVERIFY(overlay);
    // The mask picture that holds the dab arrives after the render.
    const auto alphaAt = [overlay](const QPointF& point) {
        const QImage shown = overlay->loResLayer()->pixmap().toImage();
        if (shown.isNull())
            return -1;
        return shown.pixelColor(int((shown.width() - 1) * point.x()), int((shown.height() - 1) * point.y())).alpha();
    };
    QTRY_VERIFY_WITH_TIMEOUT(alphaAt(target) > 200, CProgramSession::kWaitMs);
    QVERIFY(overlay->isVisible());
    QCOMPARE(alphaAt(QPointF(0.1, 0.8)), 0);
    const QImage shown = overlay->loResLayer()->pixmap().toImage();
    // The overlay covers the picture.
    const QRectF covered = overlay->loResLayer()->mapRectToScene(overlay->loResLayer()->boundingRect());
    QCOMPARE(covered.size().toSize(), singleView().sceneRect().size().toSize());
    const QColor atDab = shown.pixelColor(int((shown.width() - 1) * target.x()),
                                          int((shown.height() - 1) * target.y()));
    QCOMPARE(atDab.red(), 255);
    QCOMPARE(atDab.green(), 0);
    QCOMPARE(overlay->opacity(), brushPane().opacity() / 100.0);
    closeBrush();
    QVERIFY(!overlay->isVisible());
    removeMasks();
}

void CMasksRoadTest::brushBarLabelsLineUp()
{
    // The bar's opacity is a label and a slider of its own, the label on the
    // line of "Mask color" and as bright.
    QVERIFY(openWithPaintedOnlyMask());
    QVERIFY(startBrush());
    CMaskToolPane& pane = brushPane();
    const auto* opacityLabel = pane.findChild<QLabel*>(QStringLiteral("opacityLabel"));
    const auto* colorLabel = pane.findChild<QLabel*>(QStringLiteral("colorLabel"));
    const auto* slider = pane.findChild<QWidget*>(QStringLiteral("opacitySlider"));
    QVERIFY(opacityLabel && colorLabel && slider);
    QCOMPARE(opacityLabel->text(), QStringLiteral("Mask opacity"));
    QVERIFY(opacityLabel->isVisible() && slider->isVisible());
    QCOMPARE(slider->width(), 165);
    const QRect label(opacityLabel->mapTo(&pane, QPoint(0, 0)), opacityLabel->size());
    const QRect color(colorLabel->mapTo(&pane, QPoint(0, 0)), colorLabel->size());
    const QRect groove(slider->mapTo(&pane, QPoint(0, 0)), slider->size());
    QVERIFY(label.right() < groove.left());
    QVERIFY(!label.intersects(groove));
    QVERIFY2(std::abs(label.center().y() - color.center().y()) <= 1,
             qPrintable(QStringLiteral("%1 against %2").arg(label.center().y()).arg(color.center().y())));
    // The brightest pixel of each painted text.
    const auto brightest = [&pane](const QRect& area) {
        const QImage shown = pane.grab(area).toImage();
        int best = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                best = std::max(best, qGray(shown.pixel(x, y)));
        return best;
    };
    QVERIFY2(std::abs(brightest(label) - brightest(color)) <= 12,
             qPrintable(QStringLiteral("%1 against %2").arg(brightest(label)).arg(brightest(color))));
    closeBrush();
    removeMasks();
}

void CMasksRoadTest::maskButtonsShowWhenTheyCannotAct()
{
    // Without a selected mask the buttons that act on one are dimmed; with
    // one they are as bright as the add button.
    QVERIFY(m_session.open(CProgramSession::photoPath("fujifilm_finepix_f40fd.jpg")));
    m_session.window->switchToSettingsTab();
    removeMasks();
    LuminosityWidget& masks = *panel().luminosityWidget();
    const auto brightest = [](QToolButton* button) {
        const QImage shown = button->grab().toImage();
        int best = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                best = std::max(best, qGray(shown.pixel(x, y)));
        return best;
    };
    const QList<QToolButton*> acting = {masks.duplicateButton(), masks.deleteButton(), masks.brushButton()};
    const int add = brightest(masks.addButton());
    for (QToolButton* button : acting) {
        QVERIFY(!button->isEnabled());
        QVERIFY2(brightest(button) < add - 60,
                 qPrintable(QStringLiteral("%1: %2 against %3").arg(button->objectName()).arg(brightest(button)).arg(add)));
    }
    m_session.afterOf([&] { QTest::mouseClick(masks.addButton(), Qt::LeftButton); });
    for (QToolButton* button : acting) {
        QVERIFY(button->isEnabled());
        QVERIFY2(std::abs(brightest(button) - add) <= 20,
                 qPrintable(QStringLiteral("%1: %2 against %3").arg(button->objectName()).arg(brightest(button)).arg(add)));
    }
    removeMasks();
}

void CMasksRoadTest::strokeShowsUnderTheCursorWhileDragging()
{
    // While the button is held the path dragged so far shows over the
    // picture, as wide as the brush on screen and above the mask overlay;
    // the mask itself gets the stroke only on release, when the path goes.
    QVERIFY(openWithPaintedOnlyMask());
    setBrush(20, 0, 100);
    QVERIFY(startBrush());
    QGraphicsView& view = singleView();
    const QList<QPointF> photoPoints = {QPointF(0.3, 0.4), QPointF(0.4, 0.45), QPointF(0.5, 0.5)};
    view.centerOn(scenePointOf(photoPoints.at(1)));
    QCoreApplication::processEvents();
    QList<QPoint> positions;
    for (const QPointF& point : photoPoints)
        positions << view.mapFromScene(scenePointOf(point));
    QVERIFY(liveStrokes().isEmpty());
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, positions.at(0));
    QCOMPARE(liveStrokes().size(), 1);
    QTest::mouseMove(view.viewport(), positions.at(1));
    QTest::mouseMove(view.viewport(), positions.at(2));
    const CLiveStrokeItem* live = liveStrokes().constFirst();
    QVERIFY(live->isVisible());
    QVERIFY(live->zValue() > brushTool().overlayItem()->zValue());
    const double zoom = view.transform().m11();
    QVERIFY(std::abs(live->pen().widthF() * zoom - (2 * 20 + 1)) < 0.5);
    // Every point dragged through lies on the path, in scene units.
    for (const QPoint& position : positions) {
        const QPointF scene = view.mapToScene(position);
        const QPainterPath& path = live->path();
        bool onPath = false;
        for (int i = 0; i < path.elementCount(); ++i)
            onPath = onPath || QLineF(QPointF(path.elementAt(i)), scene).length() < 1.0 / zoom + 1;
        QVERIFY2(onPath, qPrintable(QString("%1,%2").arg(scene.x()).arg(scene.y())));
    }
    // Nothing reached the mask yet.
    LuminosityWidget& masks = *panel().luminosityWidget();
    QCOMPARE(masks.itemAt(0)->strokes.size(), 0);
    const QImage painted =
        m_session.afterOf([&] { QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, positions.at(2)); });
    QVERIFY(!painted.isNull());
    QVERIFY(liveStrokes().isEmpty());
    QCOMPARE(masks.itemAt(0)->strokes.size(), 1);
    QCOMPARE(masks.itemAt(0)->strokes.first().points.size(), photoPoints.size());
    // With the last mask deleted there is nothing to paint into: the tool closes.
    removeMasks();
    QTRY_VERIFY(CorrectionHost::instance().currentCorrectionUuid() != CorrectionToolIds::kMaskBrush);
    QVERIFY(!masks.brushButton()->isChecked());
}

void CMasksRoadTest::pickedGreyCentresTheRangeInOneStep()
{
    // The palette's pick button makes a click on the picture pick a grey:
    // the selected mask's range centres on the grey the engine reads there,
    // in one undo step, and the preview follows. The mode lasts until Escape,
    // which releases the button; clicks then pan again.
    QVERIFY(openWithPaintedOnlyMask());
    LuminosityWidget& masks = *panel().luminosityWidget();
    const TrapezoidPoints before = masks.getMaskPoints(0);
    // The picture as it is settled now (the mask acts nowhere yet).
    const QImage unmasked = m_session.window->afterPixmap().toImage();
    QVERIFY(!unmasked.isNull());
    masks.rangePicker()->checkButton(true);
    QVERIFY(masks.rangePicker()->isButtonChecked());
    QCOMPARE(m_session.window->pickerMode(), CMainWindow::PickerMode::Luminosity);

    QGraphicsView& view = singleView();
    const QPointF photoPoint(0.6, 0.3);
    view.centerOn(scenePointOf(photoPoint));
    QCoreApplication::processEvents();
    const QPoint position = view.mapFromScene(scenePointOf(photoPoint));
    // The grey the engine reads where the click lands, in its input picture.
    const QList<QPointF> input = m_session.engine->projectPointCoordinates({view.mapToScene(position)},
                                                                           Qov::kOutputImage, Qov::kInputImage, 0);
    QCOMPARE(input.size(), 1);
    const std::optional<float> grey = m_session.engine->getGrayLevelAtPoint(input.first());
    QVERIFY(grey && *grey > 0.f && *grey < 1.f);
    const TrapezoidPoints expected = MaskRangeWidget::rangeAroundGrey(*grey);

    CUndoController& undo = CUndoController::instance();
    const int steps = undo.index();
    const QImage picked = m_session.afterOf([&] { QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, position); });
    QVERIFY(!picked.isNull());
    const TrapezoidPoints range = masks.getMaskPoints(0);
    QVERIFY2(qFuzzyCompare(range.l1, expected.l1) && qFuzzyCompare(range.l2, expected.l2)
                 && qFuzzyCompare(range.r1, expected.r1) && qFuzzyCompare(range.r2, expected.r2),
             qPrintable(QString("%1 %2 %3 %4").arg(range.l1).arg(range.l2).arg(range.r1).arg(range.r2)));
    QCOMPARE(undo.index(), steps + 1);
    // The mask (Brightness +100) now acts on the picked tones: the picture changed.
    QVERIFY(changedCentre(unmasked, picked, 10).has_value());
    // Picking stays on for another try; Escape ends it and releases the button.
    QCOMPARE(m_session.window->pickerMode(), CMainWindow::PickerMode::Luminosity);
    QTest::keyClick(m_session.window.get(), Qt::Key_Escape);
    QCOMPARE(m_session.window->pickerMode(), CMainWindow::PickerMode::None);
    QVERIFY(!masks.rangePicker()->isButtonChecked());
    // A click now pans: the range stays.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, position + QPoint(20, 20));
    QVERIFY(qFuzzyCompare(masks.getMaskPoints(0).l2, expected.l2));
    // One undo brings the range from before the pick back.
    m_session.afterOf([&] { undo.undo(); });
    QCOMPARE(masks.getMaskPoints(0).l2, before.l2);
    QCOMPARE(masks.getMaskPoints(0).r1, before.r1);
    removeMasks();
}

void CMasksRoadTest::overlayFromFullResolutionAt100PercentAndAbove()
{
    // At 200 % the overlay over the visible part of the picture comes from
    // the full-resolution mask: one mask pixel per picture pixel, placed on
    // the region shown, red on the dab. Back at 50 % the preview-size mask
    // shows again over the whole picture.
    const QPointF target(0.5, 0.5);
    QVERIFY(openWithPaintedOnlyMask());
    setBrush(20, 0, 100);
    QVERIFY(startBrush());
    QVERIFY(!paint({target}).isNull());
    CMaskOverlayItem* overlay = brushTool().overlayItem();
    QVERIFY(overlay);
    QTRY_VERIFY_WITH_TIMEOUT(!overlay->loResLayer()->pixmap().isNull(), CProgramSession::kWaitMs);
    QVERIFY(overlay->hiResLayer()->pixmap().isNull());

    QGraphicsView& view = singleView();
    CZoomController::instance().setZoom(200 / qApp->devicePixelRatio());
    view.centerOn(scenePointOf(target));
    m_session.settle();
    QTRY_VERIFY_WITH_TIMEOUT(!overlay->hiResLayer()->pixmap().isNull(), CProgramSession::kWaitMs);
    QVERIFY(!overlay->loResLayer()->isVisible());
    QGraphicsPixmapItem& hiRes = *overlay->hiResLayer();
    QVERIFY2(std::abs(hiRes.scale() - 1.0) < 0.01, qPrintable(QString("scale %1").arg(hiRes.scale())));
    const QRectF covered = hiRes.mapRectToScene(hiRes.boundingRect());
    const QRectF sceneRect = singleView().sceneRect();
    // A region of the picture, not all of it, holding the dab.
    const QPointF dab = scenePointOf(target);
    QVERIFY(covered.contains(dab));
    QVERIFY(covered.width() < sceneRect.width() || covered.height() < sceneRect.height());
    const QImage shown = hiRes.pixmap().toImage();
    const QPointF local = hiRes.mapFromScene(dab);
    QVERIFY(shown.pixelColor(local.toPoint()).alpha() > 200);
    QCOMPARE(shown.pixelColor(local.toPoint()).red(), 255);
    // Just beyond the dab's edge nothing is tinted.
    const int radius = panel().luminosityWidget()->itemAt(0)->strokes.first().size / 2;
    const QPoint outside = local.toPoint() + QPoint(radius + 8, 0);
    QVERIFY(shown.rect().contains(outside));
    QCOMPARE(shown.pixelColor(outside).alpha(), 0);
    QVERIFY(shown.pixelColor(local.toPoint() + QPoint(radius - 8, 0)).alpha() > 200);

    CZoomController::instance().setZoom(50 / qApp->devicePixelRatio());
    m_session.settle();
    QTRY_VERIFY_WITH_TIMEOUT(overlay->hiResLayer()->pixmap().isNull(), CProgramSession::kWaitMs);
    QVERIFY(overlay->loResLayer()->isVisible());
    closeBrush();
    CZoomController::instance().setZoom(100);
    removeMasks();
}

void CMasksRoadTest::applyingTheBrushEndsPicking()
{
    // The pick button pressed while the brush is open; applying the brush
    // ends the picking and releases the button.
    QVERIFY(openWithPaintedOnlyMask());
    QVERIFY(startBrush());
    LuminosityWidget& masks = *panel().luminosityWidget();
    masks.rangePicker()->checkButton(true);
    QCOMPARE(m_session.window->pickerMode(), CMainWindow::PickerMode::Luminosity);
    CorrectionHost::instance().onApplyed();
    QVERIFY(CorrectionHost::instance().currentCorrectionUuid().isNull());
    QCOMPARE(m_session.window->pickerMode(), CMainWindow::PickerMode::None);
    QVERIFY(!masks.rangePicker()->isButtonChecked());
    m_session.settle();
}

void CMasksRoadTest::cancelReachedForWhileTheBarSlidesInPaintsNothing()
{
    // The brush opened and Cancel gone for at once: the tool bar still slides
    // in above the picture, so the press lands on the picture. It paints
    // nothing; Cancel then closes the tool, and the history holds no stroke.
    QVERIFY(openWithPaintedOnlyMask());
    LuminosityWidget& masks = *panel().luminosityWidget();
    CUndoController& undo = CUndoController::instance();
    m_session.settle();
    const int steps = undo.index();
    QWidget* bar = m_session.window->findChild<QWidget*>(QStringLiteral("canvasToolBar"));
    QVERIFY(bar);
    QSignalSpy opened(&CorrectionHost::instance(), &CorrectionHost::currentCorrectionActivated);

    QTest::mouseClick(masks.brushButton(), Qt::LeftButton);
    QCOMPARE(CorrectionHost::instance().currentCorrectionUuid(), CorrectionToolIds::kMaskBrush);
    QVERIFY(brushTool().currentBrushType());
    QVERIFY(CAnimationManager::isAnimationRunning(bar));
    QGraphicsView& view = singleView();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.viewport()->rect().center());
    QVERIFY(liveStrokes().isEmpty());

    QVERIFY(opened.size() > 0 || opened.wait(CProgramSession::kWaitMs));
    QTest::mouseClick(bar->findChild<QPushButton*>(QStringLiteral("canvasToolCancel")), Qt::LeftButton);
    QVERIFY(CorrectionHost::instance().currentCorrectionUuid().isNull());
    m_session.settle();
    QCOMPARE(masks.itemAt(0)->strokes.size(), 0);
    QCOMPARE(undo.index(), steps);
    QVERIFY(undo.lastActionText() != QStringLiteral("Brush stroke added to mask"));
    removeMasks();
}

QOV_TEST_MAIN(CMasksRoadTest)
#include "tst_masksRoad.moc"
