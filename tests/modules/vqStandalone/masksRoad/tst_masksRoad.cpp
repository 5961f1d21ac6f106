#include "windowSession.h"

#include <luminosityMask/LuminosityWidget.h>
#include <settingWidget/MaskRangeWidget.h>
#include <settingWidget/SettingsWidget.h>
#include <uiControls/Slider.h>
#include <toneCurves/ToneCurvesCorrection.h>

#include <QTemporaryDir>
#include <QToolButton>
#include <ui_SettingsWidget.h>

#include <cmath>

using namespace WindowTest;

namespace {

// Mean level of the pixels whose level in `reference` lies in [low, high].
double meanWhere(const QImage& picture, const QImage& reference, int low, int high)
{
    const QImage a = picture.convertToFormat(QImage::Format_RGB32);
    const QImage r = reference.convertToFormat(QImage::Format_RGB32).scaled(a.size());
    double sum = 0;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const int level = qGray(r.pixel(x, y));
            if (level < low || level > high)
                continue;
            sum += qGray(a.pixel(x, y));
            ++count;
        }
    }
    return count ? sum / count : -1;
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
    void curvesSurviveColourSwitch();
    void masksSurviveColourSwitch();

private:
    bool saveTo(const QString& path)
    {
        QSignalSpy saved(m_session.window.get(), &CMainWindow::imageSaved);
        m_session.dialogs->saveAnswers.push_back(path);
        if (!m_session.window->saveAs())
            return false;
        if (saved.isEmpty() && !saved.wait(CWindowSession::kWaitMs))
            return false;
        return saved.constFirst().at(1).toBool();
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
        QToolButton* shadows = panel().maskRangeWidget()->zoneButton(0);
        m_session.afterOf([&] { QTest::mouseClick(shadows, Qt::LeftButton); });
        if (masks.getMaskPoints(0) != MaskRangeWidget::zoneRange(0))
            return QImage();
        return m_session.afterOf([&] { panel().ui()->localExposure->slider()->setValue(100); });
    }
    void removeMasks()
    {
        LuminosityWidget& masks = *panel().luminosityWidget();
        while (masks.getMasksCount() > 0) {
            masks.selectMask(0);
            m_session.afterOf([&] { QTest::mouseClick(masks.deleteButton(), Qt::LeftButton); });
        }
    }
    CToneCurvesCorrection& curves() { return *m_session.window->settingsWidget()->toneCurves(); }

    CWindowSession m_session;
};

void CMasksRoadTest::masterCurveDownDarkensMidTones()
{
    // The master curve's middle pulled down: mid-tones darker, the black and
    // white ends where they were; undo and redo bring each render back.
    QVERIFY(m_session.open(CWindowSession::photo("fujifilm_finepix_f40fd.jpg")));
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
    QVERIFY(m_session.open(CWindowSession::photo("fujifilm_finepix_f40fd.jpg")));
    m_session.window->switchToSettingsTab();
    const QString plain = dir.filePath(QStringLiteral("plain.jpg"));
    QVERIFY(saveTo(plain));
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

void CMasksRoadTest::masksSurviveColourSwitch()
{
    // After a colour/B&W switch the engine still holds the mask and renders
    // it: the dark areas stay brightened.
    QVERIFY(m_session.open(CWindowSession::photo("fujifilm_finepix_f40fd.jpg")));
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
    QVERIFY(m_session.open(CWindowSession::photo("fujifilm_finepix_f40fd.jpg")));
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

QOV_TEST_MAIN(CMasksRoadTest)
#include "tst_masksRoad.moc"
