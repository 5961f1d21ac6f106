/*
 * Drives the composed main window and the bare settings panel the way a user would, for tests. The
 * window methods work on `window`, so a successful showWindow() has to come before open(),
 * firstBlackAndWhiteTile() or clickTile(); the panel methods likewise need showPanel() first.
 * Where the awaited signal may come during the action itself, the spy is made before the action
 * and checked for emptiness before waiting. The free functions at the end gather a window's
 * commands, measure a picture and drag a slider.
 */
#include "programWindow.h"

#include <actionableMenu/ActionableMenu.h>
#include <mainWindow/MainMenuButton.h>
#include <undo/UndoController.h>
#include <vqPresets/presetUtils.h>

#include <QCoreApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>

namespace QovTest {

bool CProgramSession::showWindow()
{
    return showWindow(CMainWindowOptions());
}

bool CProgramSession::showWindow(const CMainWindowOptions& options)
{
    if (!engine)
        return false;
    // The old window goes before the new one is composed, so the two never use the engine
    // together, and a failed composition leaves `window` null.
    window.reset();
    // Answers supplied by the test are kept. The object is shared with the window's dialogs, so a
    // test can still queue answers and read the requests while the window is open.
    if (!dialogs)
        dialogs = std::make_shared<SDialogAnswers>();
    CMainWindowParts::SOptions parts;
    parts.window = options;
    parts.launchMode = launchMode;
    parts.saveInBackground = saveInBackground;
    parts.saverProgram = saverProgram;
    parts.crashMenu = crashMenu;
    if (scriptedDialogs)
        parts.dialogs = std::make_unique<CScriptedDialogs>(dialogs);
    // Moved out of the session: set the page again before another showWindow().
    parts.fileBrowserPage = std::move(fileBrowserPage);
    window.reset(CMainWindowParts::compose(engine.get(), std::move(parts)));
    if (!window)
        return false;
    window->resize(1600, 1000);
    window->show();
    return QTest::qWaitForWindowExposed(window.get());
}

bool CProgramSession::open(const QString& path)
{
    // wait() counts only emissions that come after it is called. A first preview shown inside
    // openFile() is caught by the isEmpty() check instead; without it the wait would run to its
    // timeout.
    QSignalSpy shown(window.get(), &CMainWindow::firstPreviewShown);
    if (!window->openFile(path, true))
        return false;
    if (shown.isEmpty() && !shown.wait(kWaitMs))
        return false;
    return settle();
}

bool CProgramSession::open(const QString& path, const OpenFileExInfo& info)
{
    QSignalSpy shown(window.get(), &CMainWindow::firstPreviewShown);
    if (!window->openFileEx(path, info, false))
        return false;
    if (shown.isEmpty() && !shown.wait(kWaitMs))
        return false;
    return settle();
}

// Returns an invalid index when the view has no model or no tile qualifies.
QModelIndex CProgramSession::firstBlackAndWhiteTile() const
{
    const QAbstractItemModel* model = window->filmWidget()->filmView()->model();
    for (int row = 0; model && row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(FilmRoles::kHeaderMarker).isValid())
            continue;
        const QString id = index.data(FilmRoles::kId).toString();
        // Starts as true, so a lookup that leaves the flag alone counts as colour and the tile is
        // passed over.
        bool isColor = true;
        if (!id.isEmpty() && CPresetUtils::presetDictionary(id, &isColor).Count() > 0 && !isColor)
            return index;
    }
    return QModelIndex();
}

bool CProgramSession::clickTile(const QModelIndex& index)
{
    FilmView* view = window->filmWidget()->filmView();
    // The click goes to viewport coordinates, so the tile must be scrolled into view and pending
    // layout done before visualRect() is read.
    view->scrollTo(index);
    QCoreApplication::processEvents();
    // Without the wait, a render of the look before, ending in the double
    // click's time, passes for this click's, and the engine still holds that look.
    QSignalSpy applied(window->filmWidget(), &FilmWidget::applyPreset);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
    return !applied.isEmpty() || applied.wait(kWaitMs);
}

bool CProgramSession::showPanel(const char* photoName)
{
    // The photo is opened first, so the panel is built on an engine that already has a document.
    if (!engine || openInEngine(photoPath(photoName)).isNull())
        return false;
    panel.reset(new CSettingsWidget(nullptr, engine.get()));
    panel->resize(403, 1200);
    panel->show();
    CUndoController& undo = CUndoController::instance();
    undo.addSerializableInterface(panel.get());
    undo.addSerializableInterface(engine.get());
    return true;
}

// A failing QVERIFY returns from this function only; the calling test goes on unless it checks
// QTest::currentTestFailed().
void CProgramSession::startPanel(const char* photoName)
{
    QVERIFY(startProgram());
    QVERIFY(showPanel(photoName));
}

void CProgramSession::resetPanel()
{
    panel->switchToColorTabAndApplyControls(true);
    panel->setPreset(QStringLiteral("default"));
    for (GroupBox* palette : panel->findChildren<GroupBox*>())
        palette->setEnableButtonPressed(true);
    CUndoController& undo = CUndoController::instance();
    // Cleared after the preset and palette changes above, so that undo in a test stops at this
    // baseline and not at the set-up.
    undo.resetUndoStack();
    undo.createUndoCommand(QStringLiteral("baseline"));
    settle();
}

// Counts only a render that ends after the call, so call it straight after the change, with no
// event processing between. A timeout gives a null image.
QImage CProgramSession::nextPreview()
{
    QSignalSpy rendered(engine.get(), &CProcessEngine::loResImagesRendered);
    if (!rendered.wait(kWaitMs) || !settle())
        return QImage();
    return lastAfter;
}

namespace {

void collectMenu(const QMenu* menu, QSet<QAction*>& into)
{
    if (!menu)
        return;
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        into.insert(action);
        collectMenu(action->menu(), into);
    }
}

} // namespace

QList<QAction*> windowCommands(CMainWindow& window)
{
    // A set, because one action can sit in the window and in several menus; the order of the
    // result is therefore not fixed.
    QSet<QAction*> commands;
    const QList<QAction*> formActions = window.findChildren<QAction*>(QRegularExpression(QStringLiteral("^action")),
                                                                      Qt::FindDirectChildrenOnly);
    for (QAction* action : formActions)
        commands.insert(action);
    const QList<QAction*> keyed = window.actions();
    for (QAction* action : keyed)
        commands.insert(action);
    if (CMainMenuButton* menu = window.mainMenu()) {
        // The open submenus fill themselves as they show.
        for (QMenu* fills : {menu->openMenu(), menu->openFolderMenu()})
            if (fills)
                emit fills->aboutToShow();
        collectMenu(menu->menu(), commands);
    }
    collectMenu(window.previewContextMenu(), commands);
    QList<QAction*> result;
    for (QAction* action : std::as_const(commands))
        if (!action->isSeparator() && !action->menu() && action->isVisible())
            result << action;
    return result;
}

SPictureFigures pictureFigures(const QImage& picture)
{
    SPictureFigures figures;
    // One known format lets each line be read as QRgb, whatever the picture came in.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull())
        return figures;
    double sum = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            // A pixel of (200, 100, 0) adds 100 to the sum and has a spread of 200.
            sum += (r + g + b) / 3.0;
            figures.largestChannelSpread = std::max(figures.largestChannelSpread,
                                                    std::max({r, g, b}) - std::min({r, g, b}));
        }
    }
    figures.meanLevel = sum / (double(rgb.width()) * rgb.height());
    return figures;
}

void dragSlider(Slider* slider, int pixels)
{
    const QPoint start = slider->handleRect().center();
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, start);
    // For 10 pixels the moves go to 3, 6 and 9 and the release to 10; for -7 they go to -3 and -6,
    // then -7. Below 3 pixels there is no move, only press and release.
    const int step = pixels < 0 ? -3 : 3;
    for (int dx = step; std::abs(dx) <= std::abs(pixels); dx += step)
        QTest::mouseMove(slider, start + QPoint(dx, 0));
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, start + QPoint(pixels, 0));
}

} // namespace QovTest
