// The settings panel's details, on the road in the real window, engine and photos: the white
// balance palette of the photo's kind; the controls' looks at rest (pictures and list arrows, no
// reset arrow left behind by an open or the wheel, the control worked on in white, the gaps
// between sliders empty); the masks (the zone under the pointer tinted, a slider switching its
// groups on, the white balance sliders in their colours); the palette in view staying put when
// the mode or the kind of photo changes; and none of it logs a bug line.

#include "windowRoad.h"

#include <comboWrappers/treeComboBoxWrapper.h>
#include <luminosityMask/LuminosityWidget.h>
#include <pushButtons/randomizePushButton.h>
#include <settingWidget/settingsScrollArea.h>
#include <treeCombo/treeComboBox.h>
#include <treeCombo/treeView.h>
#include <uiControls/ResetButton.h>

#include <QComboBox>
#include <QGraphicsView>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

using namespace WindowRoad;

class CWindowPanelRoadTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void controlsShowTheirPicturesAtRest();
    void openLeavesNoResetArrowBehind();
    void wheelLeavesNoResetArrowBehind();
    void photoShowsTheWhiteBalanceOfItsKind();
    void theControlWorkedOnIsWhite();
    void maskZoneUnderThePointerIsTinted();
    void maskSliderSwitchesItsGroupsOn();
    void maskWhiteBalanceSlidersShowTheirColours();
    void paletteInViewStaysPut();
    void emptyRowsShowThePalette();
    void theRoadLogsNoBugLine();

private:
    CWindowRoad m_road{QStringLiteral("tst_windowPanelRoad")};
    QovTest::CProgramSession& m_session = m_road.session;
};

void CWindowPanelRoadTest::initTestCase()
{
    QVERIFY(m_road.start());
}

void CWindowPanelRoadTest::cleanupTestCase()
{
    m_road.stop();
}

void CWindowPanelRoadTest::controlsShowTheirPicturesAtRest()
{
    // Before the pointer comes near them: the frame's Rotate and the
    // texture's and light leak's Randomize show their picture, and a closed
    // list shows the arrow that says it opens.
    CSettingsWidget* panel = m_road.unfoldedPanel();
    QVERIFY(panel);
    Ui_SettingsWidget& ui = *panel->ui();
    ui.frameName->setValue(QStringLiteral("17"), true);
    ui.textureName->setValue(QStringLiteral("texture11"), true);
    ui.defectName->setValue(QStringLiteral("lightleak10"), true);
    m_session.settle();
    QTest::mouseMove(panel, QPoint(1, 1));
    // Each control with the part of it where its picture lies.
    QList<QPair<QWidget*, QRect>> pictures;
    for (CRandomizePushButton* step : {ui.frameRandomize, ui.textureRandomize, ui.defectRandomize}) {
        auto* button = step->findChild<QToolButton*>();
        QVERIFY(button);
        pictures.append({button, button->rect()});
    }
    for (CTreeComboBoxWrapper* list : {ui.frameName, ui.colorRenderingType}) {
        auto* combo = list->findChild<QComboBox*>();
        QVERIFY(combo);
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.subControls = QStyle::SC_All;
        pictures.append(
            {combo, combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo)});
    }
    for (const auto& [control, area] : pictures) {
        const QString name = control->parentWidget()->objectName();
        QTRY_VERIFY2(control->isVisible(), qPrintable(name));
        QVERIFY(!control->underMouse());
        const QImage shot = control->grab(area).toImage();
        const QColor ground = shot.pixelColor(0, 0);
        int drawn = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                drawn += colourDistance(shot.pixelColor(x, y), ground) > 60 ? 1 : 0;
        // The smallest of them, the list's arrow, covers a dozen pixels.
        QVERIFY2(drawn >= 8, qPrintable(QStringLiteral("%1: %2 pixels drawn").arg(name).arg(drawn)));
    }
    ui.frameName->reset();
    ui.textureName->reset();
    ui.defectName->reset();
}

void CWindowPanelRoadTest::openLeavesNoResetArrowBehind()
{
    // A palette shows its reset arrow while the pointer is over it; a new
    // photo that sets the palettes leaves no arrow where the pointer is not.
    CMainWindow& window = *m_session.window;
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath(QovTest::CProgramSession::kSmallPhoto)));
    window.openPresets(true);
    const QModelIndex tile = m_session.firstBlackAndWhiteTile();
    QVERIFY(tile.isValid());
    m_session.afterOf([&] { m_session.clickTile(tile); });
    window.switchToSettingsTab();
    QovTest::unfoldPalettes(*window.settingsWidget());
    QTest::mouseMove(window.settingsWidget(), QPoint(1, 1));
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath("fujifilm_finepix_f40fd.jpg")));
    m_session.settle();
    QStringList marked;
    for (const GroupBox* palette : window.settingsWidget()->findChildren<GroupBox*>())
        if (palette->resetButton()->isPainted() && !palette->underMouse())
            marked << palette->objectName();
    QVERIFY2(marked.isEmpty(), qPrintable(marked.join(QStringLiteral(", "))));
}

void CWindowPanelRoadTest::wheelLeavesNoResetArrowBehind()
{
    // The wheel brings another palette under a still pointer, which then
    // goes to the picture: no palette keeps its reset arrow or its hover
    // marker.
    CMainWindow& window = *m_session.window;
    CSettingsWidget* panel = m_road.unfoldedPanel();
    QVERIFY(panel);
    Ui_SettingsWidget& ui = *panel->ui();
    SettingsScrollArea& area = *ui.colorEffectsScrollArea;
    area.verticalScrollBar()->setValue(0);
    QWidget& viewport = *area.viewport();
    const QPoint at = ui.lightGroup->mapTo(&viewport, QPoint(150, 60));
    QTest::mouseMove(&viewport, at);
    QTRY_VERIFY(ui.lightGroup->underMouse());
    QTRY_VERIFY(ui.lightGroup->resetButton()->isPainted());
    for (int notch = 0; notch < 6; ++notch) {
        QWheelEvent wheel(at, viewport.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&viewport, &wheel);
    }
    const QPoint cursor = viewport.mapToGlobal(at);
    GroupBox* under = nullptr;
    for (GroupBox* palette : ui.categoryDevelopment->findChildren<GroupBox*>()) {
        if (palette->isVisible() && palette->rect().contains(palette->mapFromGlobal(cursor))
            && palette != ui.lightGroup)
            under = palette;
    }
    QVERIFY2(under, "the wheel brought no other palette under the pointer");
    QTRY_VERIFY(under->resetButton()->isPainted());
    auto* picture = window.findChild<QGraphicsView*>(QStringLiteral("graphicsViewSingle"));
    QVERIFY(picture);
    QTest::mouseMove(picture->viewport(), picture->viewport()->rect().center());
    QStringList marked;
    for (const GroupBox* palette : panel->findChildren<GroupBox*>())
        if (palette->resetButton()->isPainted() && palette->resetButton()->isVisible())
            marked << palette->objectName();
    QVERIFY2(marked.isEmpty(), qPrintable(marked.join(QStringLiteral(", "))));
}

void CWindowPanelRoadTest::photoShowsTheWhiteBalanceOfItsKind()
{
    // A JPEG, the first photo too, has "White Balance (RGB)"; a raw has
    // "White Balance (RAW)".
    CSettingsWidget* panel = m_road.unfoldedPanel();
    QVERIFY(panel);
    Ui_SettingsWidget& ui = *panel->ui();
    QVERIFY(ui.whiteBalanceRGBGroup->isVisible());
    QVERIFY(ui.whiteBalanceRawGroup->isHidden());
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath("canon_eos_6d_linear.dng")));
    QVERIFY(ui.whiteBalanceRawGroup->isVisible());
    QVERIFY(ui.whiteBalanceRGBGroup->isHidden());
    QVERIFY(m_road.unfoldedPanel());
    QVERIFY(ui.whiteBalanceRGBGroup->isVisible());
    QVERIFY(ui.whiteBalanceRawGroup->isHidden());
}

void CWindowPanelRoadTest::theControlWorkedOnIsWhite()
{
    // The palette holding the slider the user moved last draws its title
    // white, and the list the user picked from last its text; the others
    // stay grey.
    CSettingsWidget* panel = m_road.unfoldedPanel();
    QVERIFY(panel);
    Ui_SettingsWidget& ui = *panel->ui();
    auto* exposure = panel->findChild<CFloatSlider*>(QStringLiteral("brightnessSlider"));
    QVERIFY(exposure);
    GroupBox* worked = GroupBox::parentGroupBox(exposure);
    GroupBox* other = ui.filmGrainGroup;
    QVERIFY(worked && worked != other);
    // The brightest pixel of a part of a control: its text.
    const auto level = [](QWidget* control, const QRect& part) {
        const QImage shot = control->grab(part).toImage();
        int brightest = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                brightest = std::max(brightest, qGray(shot.pixel(x, y)));
        return brightest;
    };
    // A palette's title lies in the header band right of its switch; a
    // list's text left of its arrow.
    const auto title = [&level](GroupBox* palette) { return level(palette, QRect(60, 0, palette->width() - 100, 38)); };
    const auto text = [&level](CTreeComboBoxWrapper* list) {
        QComboBox* combo = list->comboBox();
        return level(combo, QRect(0, 0, combo->width() - 20, combo->height()));
    };

    ui.colorEffectsScrollArea->ensureWidgetVisible(exposure);
    m_session.afterOf([&] { QovTest::dragSlider(exposure->innerSlider(), 30); });
    QTest::mouseMove(panel, QPoint(1, 1));
    QTRY_VERIFY2(title(worked) > 240, qPrintable(QString::number(title(worked))));
    QVERIFY2(title(other) < 180, qPrintable(QString::number(title(other))));

    CTreeComboBox* films = ui.colorRenderingType->treeComboBox();
    ui.colorEffectsScrollArea->ensureWidgetVisible(films);
    QTest::mouseClick(films, Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowExposed(films->popupContainer()));
    CTreeView* tree = films->treeView();
    const QModelIndex film = CTreeComboBoxWrapper::findValue(films->model(), QStringLiteral("FujiVelvia50"), 0);
    QVERIFY(film.isValid());
    tree->expand(film.parent());
    // The popup ignores a release this soon after opening; meanwhile it
    // takes the height of the opened category.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    tree->scrollTo(film);
    QTRY_VERIFY(tree->viewport()->rect().contains(tree->visualRect(film).center()));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(film).center());
    QTRY_VERIFY(!films->popupContainer()->isVisible());
    m_session.settle();
    QCOMPARE(ui.colorRenderingType->getValue(), QStringLiteral("FujiVelvia50"));
    QTRY_VERIFY2(text(ui.colorRenderingType) > 240, qPrintable(QString::number(text(ui.colorRenderingType))));
    QVERIFY2(text(ui.filmGrainType) < 180, qPrintable(QString::number(text(ui.filmGrainType))));
    QTRY_VERIFY2(title(worked) < 180, qPrintable(QString::number(title(worked))));
    CUndoController::instance().undo();
    CUndoController::instance().undo();
    m_session.settle();
}

void CWindowPanelRoadTest::maskZoneUnderThePointerIsTinted()
{
    // With a mask to give a range to, the zone of the mask range under the
    // pointer turns reddish; it is grey again when the pointer leaves.
    CSettingsWidget* panel = m_road.unfoldedPanel();
    QVERIFY(panel);
    const auto masks = m_road.addMask();
    auto* zone = panel->findChild<QWidget*>(QStringLiteral("maskZone4"));
    QVERIFY(zone);
    // In the middle of the view, clear of the pinned category headers.
    SettingsScrollArea& area = *panel->ui()->colorEffectsScrollArea;
    area.ensureWidgetVisible(zone, 0, area.viewport()->height() / 2 - zone->height());
    QTRY_VERIFY(zone->isVisible() && zone->isEnabled());
    const auto corner = [zone] { return zone->grab().toImage().pixelColor(2, 2); };
    QTest::mouseMove(panel, QPoint(1, 1));
    const QColor rest = corner();
    QCOMPARE(rest.red(), rest.blue());
    QTest::mouseMove(zone, zone->rect().center());
    QTRY_VERIFY(zone->underMouse());
    QTRY_COMPARE(corner(), QColor(rest.red() + 20, rest.green(), rest.blue()));
    QTest::mouseMove(panel, QPoint(1, 1));
    QTRY_COMPARE(corner(), rest);
}

void CWindowPanelRoadTest::maskSliderSwitchesItsGroupsOn()
{
    // After the palette's reset switched everything in it off, a mask's
    // slider moved switches on its own group and the palette around it.
    CSettingsWidget* panel = m_road.unfoldedPanel();
    QVERIFY(panel);
    Ui_SettingsWidget& ui = *panel->ui();
    const auto masks = m_road.addMask();
    m_session.afterOf([&] { ui.luminosityMasksGroup->resetSubControls(); });
    QVERIFY(!ui.localLightGroup->isEnableButtonPressed());
    const auto secondMask = m_road.addMask();
    m_session.afterOf([&] { ui.localExposure->slider()->setValue(30); });
    QVERIFY(ui.localLightGroup->isEnableButtonPressed());
    QVERIFY(ui.luminosityMasksGroup->isEnableButtonPressed());
}

void CWindowPanelRoadTest::maskWhiteBalanceSlidersShowTheirColours()
{
    // A mask's Temperature and Tint run over the colours they give, as the
    // picture's own do: blue to yellow, green to magenta.
    CSettingsWidget* panel = m_road.unfoldedPanel();
    QVERIFY(panel);
    Ui_SettingsWidget& ui = *panel->ui();
    const auto masks = m_road.addMask();
    QTRY_VERIFY(ui.maskTemperature->isVisible() && ui.maskTemperature->isEnabled());
    // Near the groove's right end, clear of the handles at rest.
    const auto rightEnd = [](LabeledSlider* slider) {
        QWidget* groove = slider->slider();
        return groove->grab().toImage().pixelColor(groove->width() - 10, groove->height() / 2);
    };
    const QColor yellow = rightEnd(ui.maskTemperature);
    QVERIFY2(yellow.red() > yellow.blue() + 100 && yellow.green() > yellow.blue() + 100, qPrintable(yellow.name()));
    const QColor magenta = rightEnd(ui.maskTint);
    QVERIFY2(magenta.red() > magenta.green() + 100 && magenta.blue() > magenta.green() + 100,
             qPrintable(magenta.name()));
}

void CWindowPanelRoadTest::paletteInViewStaysPut()
{
    // Palettes come and go above the one the user looks at: the film
    // rendering and colour palettes with the mode, the white balance
    // palettes with a raw after a JPEG. The palette in view stays where it
    // stands, and the palette that appears starts no scroll.
    CSettingsWidget* panel = m_road.unfoldedPanel();
    QVERIFY(panel);
    Ui_SettingsWidget& ui = *panel->ui();
    SettingsScrollArea& area = *ui.colorEffectsScrollArea;
    const auto place = [&area](const QWidget* palette) { return palette->mapTo(area.viewport(), QPoint(0, 0)).y(); };
    const auto putAt100 = [&](const QWidget* palette) {
        QTRY_VERIFY(palette->height() > 100);
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->value() + place(palette) - 100);
        QCOMPARE(place(palette), 100);
    };
    AnimatedSwitchButton& modes = *ui.colorBWwidget;
    const auto switchMode = [&](bool toColor) {
        QTest::mouseClick(&modes, Qt::LeftButton, {}, QPoint(toColor ? 20 : modes.width() - 20, modes.height() / 2));
        QTRY_COMPARE(panel->isColorTab(), toColor);
        m_session.settle();
        QTest::qWait(600);
    };
    // At the top the view stays at the top, the film rendering palette
    // whole under the Film header.
    area.verticalScrollBar()->setValue(0);
    switchMode(false);
    QCOMPARE(area.verticalScrollBar()->value(), 0);
    switchMode(true);
    QCOMPARE(area.verticalScrollBar()->value(), 0);
    putAt100(ui.contrastGroup);
    for (const bool toColor : {false, true}) {
        switchMode(toColor);
        QCOMPARE(place(ui.contrastGroup), 100);
    }
    QVERIFY(ui.whiteBalanceRawGroup->isHidden());
    putAt100(ui.toneCurve);
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath("canon_eos_6d_linear.dng")));
    m_session.settle();
    QVERIFY(ui.whiteBalanceRawGroup->isVisible());
    QTest::qWait(600);
    QCOMPARE(place(ui.toneCurve), 100);
}

void CWindowPanelRoadTest::emptyRowsShowThePalette()
{
    // The gaps between the contrast palette's groups of sliders and around
    // the toning balance are empty: they show the palette, not a bar.
    CSettingsWidget* panel = m_road.unfoldedPanel();
    QVERIFY(panel);
    Ui_SettingsWidget& ui = *panel->ui();
    ui.toningHiType->setValue(QStringLiteral("Sepia"), true);
    m_session.settle();
    for (QWidget* gap :
         std::initializer_list<QWidget*>{ui.verticalSpacer_2, ui.toningSplitTopSpacer, ui.toningSplitBottomSpacer}) {
        QTRY_VERIFY2(gap->isVisible(), qPrintable(gap->objectName()));
        QWidget& palette = *GroupBox::parentGroupBox(gap);
        const QPoint middle = gap->mapTo(&palette, gap->rect().center());
        const QImage shot = palette.grab().toImage();
        // The palette's ground at the gap's height, left of the controls.
        QCOMPARE(shot.pixelColor(middle), shot.pixelColor(4, middle.y()));
    }
    ui.toningHiType->reset();
}

void CWindowPanelRoadTest::theRoadLogsNoBugLine()
{
    // Nothing on the road above logged a fault of the program.
    const QStringList faults = m_road.faultLines();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QOV_TEST_MAIN(CWindowPanelRoadTest)
#include "tst_windowPanelRoad.moc"
