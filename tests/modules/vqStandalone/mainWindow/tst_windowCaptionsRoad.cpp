// What the window says, on the road in the real window, engine and photos: the top bar's captions
// at every width and the crop bar's at 1400 pixels; commands that cannot act are disabled or say
// why (the save commands while a tool is open, Save on a raw, the exports with no preset, the
// online help with no browser) and their menu entries stay dark; the view button names where it
// leads; the strip's tiles hover and name themselves only under the pointer, and an empty
// Favorites strip says why; the preferences' tabs show their whole names; and none of it logs a
// bug line.

#include "windowRoad.h"

#include <actionableMenu/ActionableMenu.h>
#include <FilmStrip/FilmModel.h>
#include <FilmStrip/FilmsUniversalFilter.h>
#include <FilmStrip/FilmsUniversalFilterSelection.h>
#include <keys/processingIds.h>
#include <mainWindow/MainMenuButton.h>
#include <modalAnswerer.h>
#include <uiControls/TabWidget.h>
#include <vqCorrection/CorrectionHost.h>
#include <vqCrop/CropCorrection.h>
#include <vqCrop/CropGraphicsRect.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGraphicsView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

using namespace WindowRoad;

namespace {

// A tile that is not selected, well down the strip, scrolled to the middle
// of the shown presets tab.
QModelIndex tileInTheMiddleOfTheStrip(CMainWindow& window)
{
    window.openPresets(true);
    const QModelIndex tile = unselectedTile(*window.filmWidget(), 12);
    window.filmWidget()->filmView()->scrollTo(tile, QAbstractItemView::PositionAtCenter);
    QCoreApplication::processEvents();
    return tile;
}

} // namespace

class CWindowCaptionsRoadTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void stripTileHoversOnlyUnderThePointer_data();
    void stripTileHoversOnlyUnderThePointer();
    void stripToolTipNamesTheTileUnderThePointer_data();
    void stripToolTipNamesTheTileUnderThePointer();
    void favoritesWithNoneSayWhyTheStripIsEmpty();
    void commandsThatCannotActSayWhy();
    void saveIsDisabledOnARaw();
    void topBarCaptionsFollowTheWidth_data();
    void topBarCaptionsFollowTheWidth();
    // The run's first crop: the rows after it open the crop tool again.
    void cropBarKeepsItsSwitchesAt1400Pixels();
    void anOpenToolAlternatesSingleAndSideBySide();
    void saveCommandsSayWhyWhileAToolIsOpen();
    void menuEntriesLightUpOnlyWhenTheyAct_data();
    void menuEntriesLightUpOnlyWhenTheyAct();
    void preferencesTabsShowTheirWholeNames();
    void theRoadLogsNoBugLine();

private:
    CWindowRoad m_road{QStringLiteral("tst_windowCaptionsRoad")};
    QovTest::CProgramSession& m_session = m_road.session;
};

void CWindowCaptionsRoadTest::initTestCase()
{
    QVERIFY(m_road.start());
}

void CWindowCaptionsRoadTest::cleanupTestCase()
{
    m_road.stop();
}

void CWindowCaptionsRoadTest::stripTileHoversOnlyUnderThePointer_data()
{
    // Where the pointer rests while a tile lies half under the strip's top
    // edge, right below it; whether that tile shows its hover frame.
    QTest::addColumn<QString>("under");
    QTest::addColumn<bool>("hovered");
    QTest::newRow("on the tile") << QString() << true;
    QTest::newRow("on the filter bar") << QStringLiteral("wUniversalFilter") << false;
    QTest::newRow("on the Presets tab") << QStringLiteral("controlsTab") << false;
}

void CWindowCaptionsRoadTest::stripTileHoversOnlyUnderThePointer()
{
    QFETCH(QString, under);
    QFETCH(bool, hovered);
    CMainWindow& window = *m_session.window;
    FilmView* view = window.filmWidget()->filmView();
    QWidget* viewport = view->viewport();
    const QModelIndex tile = tileInTheMiddleOfTheStrip(window);
    QVERIFY(tile.isValid());

    // The pointer above the strip (or on the tile's visible part), straight
    // over the tile's middle; the tile then scrolls under it with its lower
    // part showing, so that its frame band shows what it paints.
    const int x = viewport->mapToGlobal(view->visualRect(tile).center()).x();
    QPoint pointer(x, viewport->mapToGlobal(QPoint(0, 20)).y());
    if (!under.isEmpty()) {
        auto* above = window.findChild<QWidget*>(under);
        QVERIFY(above && above->isVisible());
        const QRect onScreen(above->mapToGlobal(QPoint(0, 0)), above->size());
        pointer.setY(onScreen.top() + qMin(onScreen.height() / 2, 12));
        QVERIFY(onScreen.contains(pointer));
    }
    QScrollBar* bar = view->verticalScrollBar();
    const int pointerY = viewport->mapFromGlobal(pointer).y();
    bar->setValue(bar->value() + view->visualRect(tile).top() - (pointerY - 10));
    QCoreApplication::processEvents();
    QRect shown = view->visualRect(tile);
    QVERIFY2(shown.contains(viewport->mapFromGlobal(pointer)) && shown.bottom() > 30,
             qPrintable(QStringLiteral("tile at %1..%2, pointer at %3")
                            .arg(shown.top())
                            .arg(shown.bottom())
                            .arg(viewport->mapFromGlobal(pointer).y())));
    QCursor::setPos(pointer);
    QCoreApplication::processEvents();
    // The strip moves by a pixel under the resting pointer, as the wheel or
    // the keys move it.
    bar->setValue(bar->value() + 1);
    QTest::qWait(50);
    shown = view->visualRect(tile);

    // The frame band left of the thumbnail, on the part that shows.
    const QImage strip = viewport->grab().toImage();
    const QPoint band(shown.left() + 2, shown.bottom() - 25);
    const int fromHighlight = colourDistance(strip.pixelColor(band), QColor(0xa3, 0x3f, 0x12));
    QVERIFY2((fromHighlight < 40) == hovered,
             qPrintable(QStringLiteral("frame band %1").arg(strip.pixelColor(band).name())));
    QCursor::setPos(window.mapToGlobal(QPoint(5, window.height() - 5)));
    QCoreApplication::processEvents();
}

void CWindowCaptionsRoadTest::stripToolTipNamesTheTileUnderThePointer_data()
{
    QTest::addColumn<bool>("switchColumns");
    QTest::newRow("strip scrolled") << false;
    QTest::newRow("columns switched") << true;
}

void CWindowCaptionsRoadTest::stripToolTipNamesTheTileUnderThePointer()
{
    // A tile's tool tip shows; the tiles move under the resting pointer; the
    // tip names the tile (or section) now under it, or goes where there is none.
    QFETCH(bool, switchColumns);
    CMainWindow& window = *m_session.window;
    FilmView* view = window.filmWidget()->filmView();
    QWidget* viewport = view->viewport();
    const QModelIndex tile = tileInTheMiddleOfTheStrip(window);
    QVERIFY(tile.isValid());
    const QPoint local = view->visualRect(tile).center();
    const QPoint pointer = viewport->mapToGlobal(local);
    QCursor::setPos(pointer);
    QCoreApplication::processEvents();
    // What the application sends when the pointer rests.
    QHelpEvent rest(QEvent::ToolTip, local, pointer);
    QCoreApplication::sendEvent(viewport, &rest);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), tile.data(Qt::ToolTipRole).toString());

    const auto restoreColumns = qScopeGuard([&] {
        if (switchColumns)
            window.triggerSideBarColumns();
    });
    if (switchColumns) {
        window.triggerSideBarColumns();
    } else {
        QScrollBar* bar = view->verticalScrollBar();
        bar->setValue(bar->value() + view->visualRect(tile).height() * 3 / 2);
    }
    QTest::qWait(100);
    const QModelIndex now = view->indexAt(viewport->mapFromGlobal(pointer));
    QVERIFY2(now != tile, "the tiles should have moved under the pointer");
    if (now.isValid()) {
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), now.data(Qt::ToolTipRole).toString());
    } else {
        // A tip fades out.
        QTRY_VERIFY2(!QToolTip::isVisible(), qPrintable(QToolTip::text()));
    }
    QToolTip::hideText();
    QCursor::setPos(window.mapToGlobal(QPoint(5, window.height() - 5)));
    QCoreApplication::processEvents();
}

void CWindowCaptionsRoadTest::favoritesWithNoneSayWhyTheStripIsEmpty()
{
    // No favourite yet, and the Favorites filter on: the bubble counts no
    // preset of all the presets (section titles are no presets), and the
    // strip draws the star and the text that say what to do.
    CMainWindow& window = *m_session.window;
    window.openPresets(true);
    FilmWidget& strip = *window.filmWidget();
    QAbstractItemModel* shown = strip.filmView()->model();
    for (int row = 0; row < shown->rowCount(); ++row) {
        const QModelIndex index = shown->index(row, 0);
        if (index.data(FilmRoles::kFavorite).toBool())
            QVERIFY(shown->setData(index, false, FilmRoles::kFavorite));
    }
    int presets = 0;
    const QAbstractItemModel* all = strip.filmModel();
    for (int row = 0; row < all->rowCount(); ++row)
        presets += all->index(row, 0).data(FilmRoles::kHeaderMarker).isValid() ? 0 : 1;
    QVERIFY(presets > 100);
    const CFilmsUniversalFilterSelection* bubble = strip.universalFilter()->selection();
    QCOMPARE(bubble->countText(), QStringLiteral("%1 of %1").arg(presets));

    auto* favorites = strip.findChild<QAbstractButton*>(QStringLiteral("favoritesButton"));
    QVERIFY(favorites);
    const auto favoritesOff = qScopeGuard([favorites] {
        if (favorites->isChecked())
            favorites->click();
    });
    favorites->click();
    QTRY_COMPARE(shown->rowCount(), 0);
    QCOMPARE(bubble->countText(), QStringLiteral("0 of %1").arg(presets));
    QTest::qWait(800); // the fade after a filter change
    const QImage empty = strip.filmView()->viewport()->grab().toImage();
    // The text below the middle, the star above it: both lighter than the ground.
    const QRect text = drawnArea(empty.copy(0, empty.height() / 2 - 6, empty.width(), empty.height() / 2));
    const QRect star = drawnArea(empty.copy(0, 0, empty.width(), empty.height() / 2 - 6));
    QVERIFY2(!text.isEmpty(), "no text under the middle");
    QVERIFY2(star.width() > 20 && star.height() > 20,
             qPrintable(QStringLiteral("nothing drawn above the text: %1x%2").arg(star.width()).arg(star.height())));
}

void CWindowCaptionsRoadTest::commandsThatCannotActSayWhy()
{
    CMainWindow& window = *m_session.window;
    // Without a user preset there is nothing to export: a file that is no
    // preset (damaged, or of another program) is none.
    const QString presets = QOV_ztnv7::CStorageLocation::getPresetDir();
    for (const QString& file : CPresetUtils::presetFilesInDir(presets, true))
        CPresetController::instance().onDeletePreset(CPresetUtils::customPreset(file).id, false, false);
    QVERIFY(QovTest::writeFile(presets + QStringLiteral("Damaged.preset"), "<Presets><Preset"));
    emit CPresetController::instance().customPresetCountChanged();
    QVERIFY(!QovTest::windowAction(window, "actionExport_All_Presets")->isEnabled());
    QFile::remove(presets + QStringLiteral("Damaged.preset"));

    // Without a web browser the online help says so, with its address.
    QovTest::CModalAnswerer answerer;
    answerer.press(QMessageBox::Ok, QStringLiteral("no web browser"));
    QovTest::windowAction(window, "actionOnlineHelp")->trigger();
    // (Given while the engine renders, the command runs once it is over.)
    QTRY_VERIFY2_WITH_TIMEOUT(answerer.done(), qPrintable(answerer.problems()), QovTest::CProgramSession::kWaitMs);
    QVERIFY2(answerer.texts().value(0).contains(QLatin1String("https://")), qPrintable(answerer.texts().value(0)));
}

void CWindowCaptionsRoadTest::saveIsDisabledOnARaw()
{
    // A camera raw is never written over: Save says so, Save As stays.
    CMainWindow& window = *m_session.window;
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath("canon_eos_6d_linear.dng")));
    QAction* save = QovTest::windowAction(window, "actionSave");
    QVERIFY(!save->isEnabled());
    QVERIFY2(save->toolTip().contains(QLatin1String("Save As")), qPrintable(save->toolTip()));
    QVERIFY(QovTest::windowAction(window, "actionSaveAs")->isEnabled());
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath(QovTest::CProgramSession::kSmallPhoto)));
    QVERIFY(save->isEnabled());
}

void CWindowCaptionsRoadTest::topBarCaptionsFollowTheWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("shown");
    QTest::newRow("1200: none") << 1200 << false;
    QTest::newRow("1201: all") << 1201 << true;
    QTest::newRow("1920: all, clear of their buttons") << 1920 << true;
}

void CWindowCaptionsRoadTest::topBarCaptionsFollowTheWidth()
{
    // The six areas' captions (Compare's among them) all show on a wide
    // window and all go on a narrow one; shown, each ends clear of the
    // button beside it.
    QFETCH(int, width);
    QFETCH(bool, shown);
    CMainWindow& window = *m_session.window;
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath(QovTest::CProgramSession::kSmallPhoto)));
    window.resize(width, 900);
    QTRY_COMPARE(window.width(), width);
    QCoreApplication::processEvents();
    auto* bar = window.findChild<QWidget*>(QStringLiteral("widgetToolBar"));
    QVERIFY(bar);
    QStringList captions;
    QList<QRect> buttons;
    for (const QAbstractButton* button : bar->findChildren<QAbstractButton*>())
        if (button->isVisible())
            buttons << QRect(button->mapTo(bar, QPoint(0, 0)), button->size());
    for (const QLabel* label : bar->findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        captions << label->text();
        QVERIFY2(label->isVisible() == shown, qPrintable(label->text()));
        if (!shown)
            continue;
        const int textStart = label->mapTo(bar, label->contentsRect().topLeft()).x();
        const int textEnd = textStart + label->fontMetrics().horizontalAdvance(label->text());
        int next = bar->width();
        for (const QRect& button : buttons)
            if (button.left() > textStart)
                next = std::min(next, button.left());
        QVERIFY2(next - textEnd >= 4,
                 qPrintable(QStringLiteral("%1 ends %2 px before its button").arg(label->text()).arg(next - textEnd)));
    }
    captions.sort();
    QCOMPARE(captions, (QStringList{"Browse", "Compare", "Display", "Modify", "Save", "Zoom"}));
    window.resize(1600, 1000);
    m_session.settle();
}

void CWindowCaptionsRoadTest::cropBarKeepsItsSwitchesAt1400Pixels()
{
    // At a window 1400 pixels wide the crop bar still offers the grid switch
    // and names the ratio; the opacity slider gives way first.
    CMainWindow& window = *m_session.window;
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath(QovTest::CProgramSession::kSmallPhoto)));
    window.resize(1400, 900);
    m_session.settle();
    QAction* cropAction = QovTest::windowAction(window, "actionCrop");
    cropAction->trigger();
    auto* crop = dynamic_cast<CCropCorrection*>(CorrectionHost::instance().getCorrection(CorrectionToolIds::kCrop));
    QVERIFY(crop && crop->toolPanel());
    QTRY_VERIFY(crop->toolPanel()->isVisible());
    // The pane as narrow as it is in such a window beside the opened panel
    // (the test screen's panel may be narrower than a real one).
    for (int width = 1400; width > 1000 && crop->toolPanel()->width() > 800; width -= 20) {
        window.resize(width, 900);
        QCoreApplication::processEvents();
    }
    QVERIFY2(crop->toolPanel()->width() > 460 && crop->toolPanel()->width() <= 800,
             qPrintable(QString::number(crop->toolPanel()->width())));
    auto* grid = crop->toolPanel()->findChild<QCheckBox*>(QStringLiteral("showGridCheckBox"));
    QVERIFY(grid);
    QTRY_VERIFY(grid->isVisible());
    QStringList labels;
    for (const QLabel* label : crop->toolPanel()->findChildren<QLabel*>())
        if (label->isVisible())
            labels << label->text();
    QVERIFY2(labels.contains(QStringLiteral("Show grid")) && labels.contains(QStringLiteral("Aspect ratio")),
             qPrintable(labels.join(QStringLiteral(", "))));
    // Nothing of the pane lies under the buttons that end the tool.
    for (const char* name : {"canvasToolApply", "canvasToolCancel"}) {
        auto* button = window.findChild<QPushButton*>(QLatin1String(name));
        QVERIFY2(button, name);
        QTRY_VERIFY(button->isVisible());
        const QRect ends(button->mapTo(&window, QPoint(0, 0)), button->size());
        for (const QWidget* part : crop->toolPanel()->findChildren<QWidget*>()) {
            if (part->isVisible())
                QVERIFY2(!QRect(part->mapTo(&window, QPoint(0, 0)), part->size()).intersects(ends),
                         qPrintable(QStringLiteral("%1 under %2").arg(part->objectName(), QLatin1String(name))));
        }
    }
    QVERIFY(closeToolWithEscape(window));
    window.resize(1600, 1000);
    m_session.settle();
}

void CWindowCaptionsRoadTest::anOpenToolAlternatesSingleAndSideBySide()
{
    // With a tool open, V leads from one picture to two side by side and
    // back; the split picture (where the tool would cover both halves) comes
    // again when the tool is closed. The button names where it leads.
    CMainWindow& window = *m_session.window;
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath(QovTest::CProgramSession::kSmallPhoto)));
    QAction* change = QovTest::windowAction(window, "actionChangeView");
    QCOMPARE(window.currentView(), int(CMainWindow::PageSingle));
    QovTest::windowAction(window, "actionCrop")->trigger();
    QTRY_COMPARE(CorrectionHost::instance().currentCorrectionUuid(), CorrectionToolIds::kCrop);
    const auto leadsTo = [change](const char* text) { return change->toolTip().startsWith(QLatin1String(text)); };
    QVERIFY2(leadsTo("Show Doubled"), qPrintable(change->toolTip()));
    change->trigger();
    QTRY_COMPARE(window.currentView(), int(CMainWindow::PageDoubled));
    QVERIFY2(leadsTo("Show Single"), qPrintable(change->toolTip()));
    change->trigger();
    QTRY_COMPARE(window.currentView(), int(CMainWindow::PageSingle));
    change->trigger();
    QTRY_COMPARE(window.currentView(), int(CMainWindow::PageDoubled));
    // The tool closed, side by side leads to the split picture again.
    QVERIFY(closeToolWithEscape(window));
    QVERIFY2(leadsTo("Show Splitted"), qPrintable(change->toolTip()));
    change->trigger();
    QTRY_COMPARE(window.currentView(), int(CMainWindow::PageSplit));
    change->trigger();
    QTRY_COMPARE(window.currentView(), int(CMainWindow::PageSingle));
    m_session.settle();
}

void CWindowCaptionsRoadTest::saveCommandsSayWhyWhileAToolIsOpen()
{
    // While the crop tool holds the picture, the save commands (the top
    // bar's first button is Save As) are off and say why; closed, they act
    // and name themselves again.
    CMainWindow& window = *m_session.window;
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath(QovTest::CProgramSession::kSmallPhoto)));
    QAction* save = QovTest::windowAction(window, "actionSave");
    QAction* saveAs = QovTest::windowAction(window, "actionSaveAs");
    QAction* preset = QovTest::windowAction(window, "actionCreatePreset");
    QovTest::windowAction(window, "actionCrop")->trigger();
    QTRY_COMPARE(CorrectionHost::instance().currentCorrectionUuid(), CorrectionToolIds::kCrop);
    for (QAction* action : {save, saveAs}) {
        QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
        QCOMPARE(action->toolTip(), QStringLiteral("You cannot save an image in this mode"));
    }
    QVERIFY(!preset->isEnabled());
    QCOMPARE(preset->toolTip(), QStringLiteral("You cannot save a preset in this mode"));

    QVERIFY(closeToolWithEscape(window));
    QVERIFY(save->isEnabled() && saveAs->isEnabled() && preset->isEnabled());
    QCOMPARE(saveAs->toolTip(),
             QStringLiteral("Save image as (%1)").arg(saveAs->shortcut().toString(QKeySequence::NativeText)));
    m_session.settle();
}

void CWindowCaptionsRoadTest::menuEntriesLightUpOnlyWhenTheyAct_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("lightsUp");
    // On a raw Save cannot act; Save As can.
    QTest::newRow("Save on a raw") << QByteArray("actionSave") << false;
    QTest::newRow("Save As") << QByteArray("actionSaveAs") << true;
}

void CWindowCaptionsRoadTest::menuEntriesLightUpOnlyWhenTheyAct()
{
    // The pointer over a menu entry lights it up only when a click would act.
    QFETCH(QByteArray, entry);
    QFETCH(bool, lightsUp);
    CMainWindow& window = *m_session.window;
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath("canon_eos_6d_linear.dng")));
    QAction* action = QovTest::windowAction(window, entry.constData());
    QVERIFY(action && action->isEnabled() == lightsUp);
    QMenu* menu = window.mainMenu()->menu();
    menu->popup(window.mapToGlobal(QPoint(40, 40)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    const auto closeMenu = qScopeGuard([menu] { menu->hide(); });
    const QRect entryRect = menu->actionGeometry(action);
    QVERIFY(entryRect.isValid());
    // The pointer comes in from the menu's top edge, as a hand moves it.
    for (int step = 0; step <= 8; ++step)
        QTest::mouseMove(menu, QPoint(entryRect.center().x(), entryRect.center().y() * step / 8));
    QTRY_COMPARE(menu->activeAction(), action);
    const QImage shot = menu->grab().toImage();
    // The ground beside the text, left of it.
    const QColor ground = shot.pixelColor(entryRect.left() + 3, entryRect.center().y());
    const QColor highlight(QStringLiteral("#a33f12"));
    QVERIFY2((colourDistance(ground, highlight) < 40) == lightsUp, qPrintable(ground.name()));
    m_session.open(QovTest::CProgramSession::photoPath(QovTest::CProgramSession::kSmallPhoto));
}

void CWindowCaptionsRoadTest::preferencesTabsShowTheirWholeNames()
{
    // Every tab of the preferences names its page whole, inside its ground.
    CMainWindow& window = *m_session.window;
    QStringList cut;
    QovTest::CModalAnswerer answerer;
    answerer.handle([&cut](QDialog* dialog) {
        for (const TabBar* bar : dialog->findChildren<TabBar*>()) {
            const QFontMetrics metrics(bar->labelFont());
            for (int i = 0; i < bar->count(); ++i)
                if (metrics.horizontalAdvance(bar->tabText(i)) + 8 > bar->paintRect(i).width())
                    cut << bar->tabText(i);
        }
        if (!dialog->findChild<TabBar*>())
            cut << QStringLiteral("(no tab bar)");
        dialog->reject();
    });
    QovTest::windowAction(window, "actionView_Settings")->trigger();
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
}

void CWindowCaptionsRoadTest::theRoadLogsNoBugLine()
{
    // Nothing on the road above logged a fault of the program.
    const QStringList faults = m_road.faultLines();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QOV_TEST_MAIN(CWindowCaptionsRoadTest)
#include "tst_windowCaptionsRoad.moc"
