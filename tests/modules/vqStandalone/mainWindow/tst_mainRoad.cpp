// The whole road in the real window, on the real engine, catalogue and
// photos: open, apply a black-and-white film from the strip, brighten with
// the exposure slider, undo and redo, compare with the photo as opened
// (held, side by side), keep the look as a snapshot, change it, undo with
// Ctrl+Z, recall the snapshot, and Save As with Ctrl+Alt+S, for a JPEG and
// a raw. What the views show is read from their pixels. Ctrl+S on a photo
// reached through a symbolic link replaces the photo and keeps the link; on
// one of two hard-linked names it replaces that name only. Then what a user
// notices of the window's parts: the about box, Ctrl+F on the palettes, the
// side-by-side captions, an open tool holding Rotate, Save As and the
// reference back and the panel's graphical effects out of the way,
// a crop reaching the strip's tiles, the fold tab keeping still beside the
// docked histogram, and a refused file leaving the photo being edited as it is.

#include <programWindow.h>

#include <aboutDlg/aboutDlg.h>
#include <correctionEngine/CEutils.h>
#include <foldWidget/animatedFoldWidget.h>
#include <imageComparison.h>
#include <graphicView/DescriptionGraphicsView.h>
#include <keys/processingIds.h>
#include <linkButtons/vq5ToolButton.h>
#include <mainWindow/MainWindowPanelManager.h>
#include <modalAnswerer.h>
#include <onlineServices/performanceLogger.h>
#include <previewViews/HistogramWidget.h>
#include <pushButtons/sideBySideRotateWidget.h>
#include <uiControls/AnimationManager.h>
#include <uiControls/GroupBox.h>
#include <vqCorrection/CorrectionHost.h>
#include <vqCrop/CropCorrection.h>
#include <vqCrop/CropGraphicsItems.h>
#include <vqCrop/CropGraphicsRect.h>
#include <settingWidget/SettingsWidget.h>
#include <splitter/editWorkspaceSplitter.h>
#include <snapshot/SnapshotButton.h>
#include <snapshot/SnapshotModel.h>
#include <snapshot/SnapshotView.h>
#include <snapshot/SnapshotWidget.h>
#include <uiControls/Slider.h>
#include <ui_SettingsWidget.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsView>

#include <QImageReader>
#include <QLabel>
#include <QSplitter>
#include <QTemporaryDir>

#include <unistd.h>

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

bool sameLevel(const QovTest::SPictureFigures& a, const QovTest::SPictureFigures& b, double tolerance)
{
    return std::abs(a.meanLevel - b.meanLevel) < tolerance;
}

QString levels(const QovTest::SPictureFigures& expected, const QovTest::SPictureFigures& shown)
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

constexpr char kJpeg[] = "fujifilm_finepix_f40fd.jpg";

// The palettes of the settings panel the fold command folds (not the
// top-level sections), and how many of them are unfolded.
int unfoldedPalettes(const QWidget& panel)
{
    const QList<GroupBox*> palettes = panel.findChildren<GroupBox*>();
    return static_cast<int>(std::count_if(palettes.cbegin(), palettes.cend(), [](const GroupBox* palette) {
        return !qobject_cast<const TopLevelGroupBox*>(palette) && palette->isChecked();
    }));
}

// A mouse move that the application sees at `globalPos`, over `widget`.
void moveMouseOver(QWidget* widget, const QPoint& localPos)
{
    QMouseEvent move(QEvent::MouseMove, localPos, widget->mapToGlobal(localPos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

// The user drags a frame handle on the view by `offset` view pixels.
void dragHandle(QGraphicsView* view, const QGraphicsItem* handle, QPoint offset)
{
    QWidget* viewport = view->viewport();
    const QPoint start = view->mapFromScene(handle->sceneBoundingRect().center());
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    constexpr int kSteps = 10;
    for (int step = 1; step <= kSteps; ++step)
        QTest::mouseMove(viewport, start + offset * step / kSteps);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, start + offset);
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
    void saveKeepsTheLinksToThePhoto_data();
    void saveKeepsTheLinksToThePhoto();
    // What a user notices of the window's parts being joined.
    void aboutShowsOneBox();
    void foldCommandFoldsAndUnfoldsThePalettes();
    void sideBySidePageShowsBothCaptions();
    void openToolHoldsRotateAndReference();
    void cropTurnsTheStripThumbnails();
    void foldTabStaysStillWhileTheHistogramShows();
    void undoBringsTheTabBack();
    void refusedFileKeepsThePhotoBeingEdited();
    void performanceLoggerTimesOpenAndBrowse();
    void performanceLoggerTimesFolderLoads();

private:
    QovTest::CProgramSession m_session;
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
    using namespace QovTest;
    CMainWindow& window = *m_session.window;
    CUndoController& undo = CUndoController::instance();
    QTemporaryDir out;

    // Open.
    QVERIFY(m_session.open(CProgramSession::photoPath(photo.toLatin1().constData())));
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
        QVERIFY(saved.wait(CProgramSession::kWaitMs));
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

void CMainRoadTest::saveKeepsTheLinksToThePhoto_data()
{
    QTest::addColumn<bool>("symbolic");
    QTest::newRow("symbolic link") << true;
    QTest::newRow("hard link") << false;
}

void CMainRoadTest::saveKeepsTheLinksToThePhoto()
{
    // The user opens "album/photo.jpg", which is a link to the photo in
    // "pictures", applies a black-and-white film and saves with Ctrl+S.
    QFETCH(bool, symbolic);
    using namespace QovTest;
    CMainWindow& window = *m_session.window;
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("album")) && QDir(root.path()).mkpath(QStringLiteral("pictures")));
    const QString picture = root.filePath(QStringLiteral("pictures/photo.jpg"));
    const QString opened = root.filePath(QStringLiteral("album/photo.jpg"));
    QVERIFY(QFile::copy(CProgramSession::photoPath(kJpeg), picture));
    const QByteArray original = readFile(picture);
    const QByteArray linkText = "../pictures/photo.jpg";
    if (symbolic)
        QCOMPARE(::symlink(linkText.constData(), QFile::encodeName(opened).constData()), 0);
    else
        QCOMPARE(::link(QFile::encodeName(picture).constData(), QFile::encodeName(opened).constData()), 0);
    QVERIFY(m_session.open(opened));
    window.openPresets(true);
    const QModelIndex tile = m_session.firstBlackAndWhiteTile();
    QVERIFY(tile.isValid());
    m_session.afterOf([&] { m_session.clickTile(tile); });

    QSignalSpy saved(&window, &CMainWindow::imageSaved);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(saved.count() > 0 || saved.wait(CProgramSession::kWaitMs));
    QCOMPARE(saved.constFirst().at(0).toString(), opened);
    QVERIFY(saved.constFirst().at(1).toBool());

    // The new picture is where the photo lives (the link's target, or the
    // name saved to); the link, or the other name, is as it was.
    const QString replaced = symbolic ? picture : opened;
    const QImage written = QImageReader(replaced).read();
    QVERIFY(!written.isNull());
    QVERIFY2(pictureFigures(written).largestChannelSpread <= kJpegGreySpread,
             qPrintable(QStringLiteral("channel spread %1").arg(pictureFigures(written).largestChannelSpread)));
    if (symbolic) {
        QVERIFY(QFileInfo(opened).isSymLink());
        char target[256] = {};
        QCOMPARE(::readlink(QFile::encodeName(opened).constData(), target, sizeof(target) - 1),
                 ssize_t(linkText.size()));
        QCOMPARE(QByteArray(target), linkText);
    } else {
        QCOMPARE(readFile(picture), original);
    }
    for (const char* folder : {"album", "pictures"})
        QCOMPARE(QDir(root.filePath(QLatin1String(folder))).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{QStringLiteral("photo.jpg")});
}

void CMainRoadTest::aboutShowsOneBox()
{
    CMainWindow& window = *m_session.window;
    QAction* about = QovTest::windowAction(window, "actionAbout");
    QVERIFY(about);
    // (A command given while a render ends waits for it.)
    about->trigger();
    QTRY_VERIFY(window.aboutDialog());
    QPointer<QOV_ztnv7::CAboutDlg> box = window.aboutDialog();
    QVERIFY(QTest::qWaitForWindowExposed(box));
    // Asked again while it shows: the same box comes to the front.
    about->trigger();
    QCOMPARE(window.aboutDialog(), box.data());
    QCOMPARE(window.findChildren<QOV_ztnv7::CAboutDlg*>().size(), 1);
    // Closed, it is forgotten; the next command makes a new one.
    box->reject();
    QTRY_VERIFY(!box);
    QVERIFY(!window.aboutDialog());
    about->trigger();
    QVERIFY(window.aboutDialog() && window.aboutDialog()->isVisible());
    window.aboutDialog()->reject();
    QTRY_VERIFY(!window.aboutDialog());
}

void CMainRoadTest::foldCommandFoldsAndUnfoldsThePalettes()
{
    CMainWindow& window = *m_session.window;
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath(kJpeg)));
    window.switchToSettingsTab();
    QTRY_VERIFY(window.panelManager()->isSettingsPanelVisible());
    QWidget& panel = *window.settingsWidget();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Ctrl+F: a palette is open, so all fold; again, all unfold.
    if (unfoldedPalettes(panel) == 0)
        QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(unfoldedPalettes(panel) > 0);
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(unfoldedPalettes(panel), 0);
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    const int unfolded = unfoldedPalettes(panel);
    QVERIFY2(unfolded > 3, qPrintable(QString::number(unfolded)));

    // On the presets tab the command leaves the palettes alone.
    window.openPresets(true);
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(unfoldedPalettes(panel), unfolded);
    window.switchToSettingsTab();
}

void CMainRoadTest::sideBySidePageShowsBothCaptions()
{
    CMainWindow& window = *m_session.window;
    QVERIFY(window.hasImage());
    while (window.currentView() != CMainWindow::PageDoubled)
        QovTest::windowAction(window, "actionChangeView")->trigger();
    auto* before = window.findChild<DescriptionGraphicsView*>(QStringLiteral("graphicsViewDoubledBefore"));
    auto* after = window.findChild<DescriptionGraphicsView*>(QStringLiteral("graphicsViewDoubledAfter"));
    QVERIFY(before && after && before->descriptionLabel() && after->descriptionLabel());
    QTRY_VERIFY(before->descriptionLabel()->isVisible() && after->descriptionLabel()->isVisible());
    QCOMPARE(before->descriptionLabel()->text(), QStringLiteral("No correction"));
    QCOMPARE(after->descriptionLabel()->text(), QStringLiteral("Current image"));
    // Left of the line the reference, right of it the current image.
    QVERIFY(before->descriptionLabel()->geometry().center().x() < after->descriptionLabel()->geometry().center().x());

    // The button between the views stacks them, and back.
    auto* turn = window.findChild<CSideBySidePictureRotateWidget*>(QStringLiteral("rotateViewsWidget"));
    QVERIFY(turn && turn->isVisible());
    QTest::mouseClick(turn->rotateButton(), Qt::LeftButton);
    QTRY_VERIFY(before->geometry().bottom() < after->geometry().top());
    QTest::mouseClick(turn->rotateButton(), Qt::LeftButton);
    QTRY_VERIFY(before->geometry().right() < after->geometry().left());
    while (window.currentView() != CMainWindow::PageSingle)
        QovTest::windowAction(window, "actionChangeView")->trigger();
}

void CMainRoadTest::openToolHoldsRotateAndReference()
{
    CMainWindow& window = *m_session.window;
    QVERIFY(window.hasImage());
    QAction* rotate = QovTest::windowAction(window, "actionRotateRight");
    QAction* crop = QovTest::windowAction(window, "actionCrop");
    QAction* reference = window.snapshotButton()->changeReferenceAction();
    QAction* saveAs = QovTest::windowAction(window, "actionSaveAs");
    QVERIFY(rotate->isEnabled() && reference->isEnabled() && saveAs->isEnabled());
    // The panel's graphical effects leave while a tool's bar is open.
    Ui_SettingsWidget& panel = *window.settingsWidget()->ui();
    const QList<QWidget*> effects = {panel.texturesGroup, panel.frameGroup, panel.texturesDefectGroup,
                                     panel.categoryGraphicalEffects};
    const auto effectsHidden = [&effects](bool hidden) {
        return std::all_of(effects.cbegin(), effects.cend(), [hidden](QWidget* w) { return w->isHidden() == hidden; });
    };
    QVERIFY(effectsHidden(false));

    // The split view gives way to the single one when the tool opens.
    while (window.currentView() != CMainWindow::PageSplit)
        QovTest::windowAction(window, "actionChangeView")->trigger();
    crop->trigger();
    QCOMPARE(CorrectionHost::instance().currentCorrectionUuid(), CorrectionToolIds::kCrop);
    QCOMPARE(window.currentView(), int(CMainWindow::PageSingle));
    QVERIFY(!rotate->isEnabled());
    QCOMPARE(rotate->toolTip(), QStringLiteral("You cannot rotate an image in this mode"));
    QVERIFY(!reference->isEnabled() && !window.snapshotButton()->takeSnapshotAction()->isEnabled());
    QCOMPARE(reference->toolTip(), QStringLiteral("You cannot change a reference image in this mode"));
    QVERIFY(!saveAs->isEnabled());
    QTRY_VERIFY(effectsHidden(true));

    // Closed, the commands come back.
    crop->trigger();
    QVERIFY(CorrectionHost::instance().currentCorrectionUuid().isNull());
    QVERIFY(rotate->isEnabled() && reference->isEnabled() && saveAs->isEnabled());
    QTRY_VERIFY(effectsHidden(false));
    QCOMPARE(reference->toolTip(), QStringLiteral("Change reference image"));
    QVERIFY(rotate->toolTip().startsWith(QStringLiteral("Rotate Right")));
}

void CMainRoadTest::cropTurnsTheStripThumbnails()
{
    CMainWindow& window = *m_session.window;
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath(kJpeg)));
    FilmWidget* strip = window.filmWidget();
    QCOMPARE(strip->previewRect(), QRectF(0, 0, 1, 1));

    CorrectionHost& host = CorrectionHost::instance();
    QovTest::windowAction(window, "actionCrop")->trigger();
    auto* crop = dynamic_cast<CCropCorrection*>(host.getCorrection(CorrectionToolIds::kCrop));
    QVERIFY(crop && crop->frame());
    auto* view = window.findChild<QGraphicsView*>(QStringLiteral("graphicsViewSingle"));
    dragHandle(view, crop->frame()->handle(TopLeftPoint), QPoint(80, 50));
    view->viewport()->setFocus();
    m_session.afterOf([&] { QTest::keyClick(view->viewport(), Qt::Key_Return); });
    QVERIFY(host.currentCorrectionUuid().isNull());

    // The tiles show the cropped picture: the strip's geometry is the crop.
    const QRectF tiles = strip->previewRect();
    QVERIFY2(
        tiles.left() > 0.01 && tiles.top() > 0.01 && tiles.right() <= 1.0001 && tiles.bottom() <= 1.0001,
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(tiles.x()).arg(tiles.y()).arg(tiles.width()).arg(tiles.height())));
    // What the tiles are cut to is the picture's crop.
    const QRectF applied = CeUtils::qovCropToQRectF(m_session.engine->getCropRect(true, false));
    QVERIFY(std::abs(tiles.left() - applied.left()) < 1e-6 && std::abs(tiles.bottom() - applied.bottom()) < 1e-6);

    // Cropped narrower than high, the landscape photo's tiles turn to portrait cells.
    const QAbstractItemModel* model = strip->filmView()->model();
    const auto cell = [model] {
        // The model lays out again when the geometry changes: the tile is looked up each time.
        for (int row = 0; row < model->rowCount(); ++row)
            if (!model->index(row, 0).data(FilmRoles::kHeaderMarker).isValid())
                return model->index(row, 0).data(FilmRoles::kItemSize).toSize();
        return QSize();
    };
    QVERIFY2(cell().height() < cell().width(),
             qPrintable(QStringLiteral("%1x%2").arg(cell().width()).arg(cell().height())));
    QovTest::windowAction(window, "actionCrop")->trigger();
    const QRect frame = view->mapFromScene(crop->frame()->sceneBoundingRect()).boundingRect();
    dragHandle(view, crop->frame()->handle(TopLeftPoint), QPoint(frame.width() * 6 / 10, 0));
    view->viewport()->setFocus();
    m_session.afterOf([&] { QTest::keyClick(view->viewport(), Qt::Key_Return); });
    QTRY_VERIFY2(cell().height() == cell().width(),
                 qPrintable(QStringLiteral("%1x%2").arg(cell().width()).arg(cell().height())));
}

void CMainRoadTest::foldTabStaysStillWhileTheHistogramShows()
{
    CMainWindow& window = *m_session.window;
    if (!window.hasImage())
        QVERIFY(m_session.open(QovTest::CProgramSession::photoPath(kJpeg)));
    auto* fold = window.findChild<CAnimatedFoldWidget*>();
    auto* splitter = window.findChild<QSplitter*>(QStringLiteral("splitterSettings"));
    QVERIFY(fold && splitter);
    QWidget* handle = splitter->handle(1);
    // The handle between the preview and the panel shows its grip: lighter
    // dots in the middle of the dark handle.
    QVERIFY(qobject_cast<CEditWorkspaceSplitter*>(splitter));
    const QImage grip = handle->grab().toImage();
    const QImage middle = grip.copy(0, grip.height() / 2 - 10, grip.width(), 20);
    const QImage top = grip.copy(0, 0, grip.width(), 20);
    QVERIFY2(QovTest::pictureFigures(middle).meanLevel > QovTest::pictureFigures(top).meanLevel + 2,
             qPrintable(QStringLiteral("%1 vs %2")
                            .arg(QovTest::pictureFigures(middle).meanLevel)
                            .arg(QovTest::pictureFigures(top).meanLevel)));
    auto* docked = window.findChild<QWidget*>(QStringLiteral("settingsContainer"))->findChild<CHistogramWidget*>();
    QVERIFY(docked);
    const auto setHistogram = [&](bool on) {
        QTRY_VERIFY(!CAnimationManager::isAnimationRunning(docked));
        if (window.isHistogramVisible() != on)
            window.toggleHistogram();
        QTRY_COMPARE(window.isHistogramVisible(), on);
        QTRY_VERIFY(!CAnimationManager::isAnimationRunning(docked));
    };
    if (window.isNavigatorButtonChecked())
        window.toggleNavigator();
    QTRY_VERIFY(!window.isNavigatorVisible());
    // The tab watches the handle as it does while the panel is closed.
    const bool tracking = fold->hotZoneTracking();
    fold->setHotZoneTracking(true);

    // With the histogram docked, the pointer over the handle leaves the tab still.
    setHistogram(true);
    moveMouseOver(handle, handle->rect().center());
    QVERIFY(!fold->isShowPending());
    QVERIFY(!fold->isVisible());

    // Without it the tab unfolds, over the window's own pixels.
    setHistogram(false);
    moveMouseOver(handle, handle->rect().center());
    QVERIFY(fold->isShowPending() || fold->isVisible());
    QTRY_VERIFY(fold->isVisible());
    const QRect tab(fold->pos(), fold->size());
    moveMouseOver(&window, QPoint(10, window.height() / 2));
    QTRY_VERIFY(!fold->isVisible() && !fold->isShowPending());
    fold->setHotZoneTracking(tracking);
    // What the tab slides over is the window's own picture under it.
    const QImage background = fold->grabBackground(tab.topLeft(), tab.size()).toImage();
    const QImage shown = window.grab(tab).toImage();
    const QovTest::CImageComparison same = QovTest::compareImages(background, shown, 2, tab.height());
    QVERIFY2(same.ok, qPrintable(same.message));
}

void CMainRoadTest::undoBringsTheTabBack()
{
    CMainWindow& window = *m_session.window;
    if (!window.hasImage())
        QVERIFY(m_session.open(QovTest::CProgramSession::photoPath(kJpeg)));
    CUndoController& undo = CUndoController::instance();
    // A step taken on the settings tab, then a switch to the presets.
    window.switchToSettingsTab();
    QCoreApplication::processEvents();
    auto* exposure = window.settingsWidget()->findChild<CFloatSlider*>(QStringLiteral("brightnessSlider"));
    QVERIFY(exposure);
    const int before = undo.index();
    m_session.afterOf([&] { dragRight(exposure->innerSlider(), 30); });
    QCOMPARE(undo.index(), before + 1);
    window.openPresets(true);
    QCOMPARE(undo.index(), before + 2);
    QVERIFY(window.isPresetsOpened());

    // Undone, the switch takes the tab back; redone, it switches again.
    undo.undo();
    QVERIFY(window.isSettingsTabOpened());
    undo.redo();
    QVERIFY(window.isPresetsOpened());
}

void CMainRoadTest::refusedFileKeepsThePhotoBeingEdited()
{
    CMainWindow& window = *m_session.window;
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath(kJpeg)));
    QVERIFY(window.windowTitle().endsWith(QLatin1String(kJpeg)));
    QVERIFY(QovTest::windowAction(window, "actionSave")->isEnabled());
    const QString opened = window.openedPath();
    const QSize shown = window.afterPixmap().size();
    QVERIFY(shown.width() > shown.height());

    // A damaged photo: its header passes the support test, its picture does not read.
    QTemporaryDir folder;
    const QString damaged = folder.filePath(QStringLiteral("damaged.jpg"));
    const QByteArray whole = QovTest::readFile(QovTest::CProgramSession::photoPath("canon_eos_6d_adobergb_small.jpg"));
    QVERIFY(QovTest::writeFile(damaged, whole.left(whole.size() / 5)));
    QovTest::CModalAnswerer answerer;
    answerer.accept();
    QVERIFY(!window.openFile(damaged, true));
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    // The warning names the file, then gives the engine's own reason.
    QString refusal;
    QVERIFY(!m_session.engine->readFileForOpen(damaged, &refusal));
    QVERIFY(!refusal.isEmpty());
    const QString told = answerer.texts().value(0);
    QVERIFY2(told.contains(QLatin1String("damaged.jpg")) && told.endsWith(refusal), qPrintable(told));

    // The photo being edited stays, with its title, its commands and its page.
    QVERIFY(window.windowTitle().endsWith(QLatin1String(kJpeg)));
    QVERIFY(window.hasImage());
    QCOMPARE(window.openedPath(), opened);
    for (const char* name : {"actionSave", "actionClose", "actionRotateRight"})
        QVERIFY2(QovTest::windowAction(window, name)->isEnabled(), name);
    QVERIFY(!window.isFileBrowserShown());
    // And the engine still renders it: a turn gives the picture on its side.
    const QImage turned = m_session.afterOf([&] { QovTest::windowAction(window, "actionRotateRight")->trigger(); });
    QVERIFY2(turned.height() > turned.width(), qPrintable(QStringLiteral("%1 x %2").arg(turned.width()).arg(turned.height())));
    m_session.afterOf([] { CUndoController::instance().undo(); });
    QVERIFY(!CUndoController::instance().isPictureChanged());

    // From the browser a refused file leaves the browser showing.
    window.onClose(QString());
    QVERIFY(window.isFileBrowserShown());
    QovTest::CModalAnswerer again;
    again.accept();
    QVERIFY(!window.openFile(damaged, true));
    QVERIFY2(again.done(), qPrintable(again.problems()));
    QVERIFY(window.isFileBrowserShown());
    QCOMPARE(window.windowTitle(), QStringLiteral("Qov Tintora 7"));
    window.switchToFilesBrowser(false, QString());
}

void CMainRoadTest::performanceLoggerTimesOpenAndBrowse()
{
    // A performance run's measures: an open settles with its renders and is
    // written under the photo's name; a turn to the browser settles too.
    CMainWindow& window = *m_session.window;
    QOV_ztnv7::CPerformanceLogger& logger = *QOV_ztnv7::CPerformanceLogger::instance();
    const qsizetype before = logger.entries().size();
    const QString path = QovTest::CProgramSession::photoPath(kJpeg);
    logger.startUserAction(QStringLiteral("open"));
    QVERIFY(m_session.open(path));
    constexpr int kSettledMs = QOV_ztnv7::CPerformanceLogger::kSettleMs * 4;
    QTRY_COMPARE_WITH_TIMEOUT(logger.entries().size(), before + 1, kSettledMs);
    const QString opened = logger.entries().constLast();
    QVERIFY2(opened.contains(QStringLiteral("<Test Name=\"open\">")) && opened.contains(QStringLiteral("passed"))
                 && opened.contains(QStringLiteral(">%1</Picture>").arg(QDir::toNativeSeparators(path))),
             qPrintable(opened));

    logger.startUserAction(QStringLiteral("browse"));
    window.switchToFilesBrowser(true, QString());
    QTRY_COMPARE_WITH_TIMEOUT(logger.entries().size(), before + 2, kSettledMs);
    const QString browsed = logger.entries().constLast();
    QVERIFY2(browsed.contains(QStringLiteral("<Test Name=\"browse\">")) && browsed.contains(QStringLiteral("passed")),
             qPrintable(browsed));
    window.switchToFilesBrowser(false, QString());
}

void CMainRoadTest::performanceLoggerTimesFolderLoads()
{
    // A folder the browser loads counts as a processing run for a measure:
    // another folder shown while the browser shows already, and the folder
    // a step to the next image brings the browser to, even when the step
    // then opens nothing (the image is the only one there).
    CMainWindow& window = *m_session.window;
    QOV_ztnv7::CPerformanceLogger& logger = *QOV_ztnv7::CPerformanceLogger::instance();
    constexpr int kSettledMs = QOV_ztnv7::CPerformanceLogger::kSettleMs * 4;
    QTemporaryDir folders;
    const QString first = folders.filePath(QStringLiteral("first"));
    const QString alone = folders.filePath(QStringLiteral("alone"));
    QVERIFY(QDir().mkpath(first) && QDir().mkpath(alone));
    QVERIFY(QFile::copy(QovTest::CProgramSession::photoPath(kJpeg), first + QStringLiteral("/a.jpg")));
    const QString only = alone + QStringLiteral("/only.jpg");
    QVERIFY(QFile::copy(QovTest::CProgramSession::photoPath(kJpeg), only));
    const auto settledAs = [&logger](const QString& name) {
        const QStringList& entries = logger.entries();
        return !entries.isEmpty() && entries.constLast().contains(QStringLiteral("<Test Name=\"%1\">").arg(name))
               && entries.constLast().contains(QStringLiteral("passed"));
    };

    window.switchToFilesBrowser(true, first);
    QVERIFY(m_session.settle());
    logger.startUserAction(QStringLiteral("another folder"));
    window.switchToFilesBrowser(true, alone);
    QTRY_VERIFY_WITH_TIMEOUT(settledAs(QStringLiteral("another folder")), kSettledMs);

    window.switchToFilesBrowser(true, first);
    QVERIFY(m_session.open(only));
    QVERIFY(m_session.settle());
    QCOMPARE(window.openedPath(), only);
    logger.startUserAction(QStringLiteral("next"));
    QovTest::windowAction(window, "actionActionOpenNextFile")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(settledAs(QStringLiteral("next")), kSettledMs);
    QCOMPARE(window.openedPath(), only);
    window.switchToFilesBrowser(false, QString());
}

QOV_TEST_MAIN(CMainRoadTest)
#include "tst_mainRoad.moc"
