// The last details a user meets in the window's pictures, presets and files, on the road in the
// real window, engine and photos: the compare button's references are upright for turned photos;
// stacked compare shows the whole photo and an applied crop on a portrait is fitted; the preset
// information gives way to the tools and turns; commands given while the engine renders wait for
// it; the redo key and the fold tab that follows the histogram; Return names a new preset and its
// page does not follow to the next photo; Next image marks the carried film, keeps only a film's
// description and steps from a photo given at launch; imported looks show; Save As offers the
// depth the source holds; Open folder starts where the browser is and the open dialog offers
// every raw the browser shows; and none of it logs a bug line. The panel's details, the window's
// captions and its help have roads of their own (tst_windowPanelRoad, tst_windowCaptionsRoad,
// tst_windowHelpRoad).

#include "windowRoad.h"

#include "../../vqPresets/presetTestFiles.h"

#include <dataModels/presetInfo/presetInfoWidget.h>
#include <fileBrowser/views/FileBrowserView.h>
#include <FilmStrip/FilmDelegate.h>
#include <foldWidget/animatedFoldWidget.h>
#include <keys/processingIds.h>
#include <mainWindow/MainWindowPanelManager.h>
#include <modalAnswerer.h>
#include <previewViews/HistogramWidget.h>
#include <snapshot/SnapshotModel.h>
#include <snapshot/SnapshotView.h>
#include <snapshot/SnapshotWidget.h>
#include <uiControls/AnimationManager.h>
#include <vqCorrection/CorrectionHost.h>
#include <vqCrop/CropCorrection.h>
#include <vqCrop/CropGraphicsItems.h>
#include <vqCrop/CropGraphicsRect.h>
#include <vqPresets/presetPack.h>
#include <vqZoomController/ZoomController.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QGraphicsView>
#include <QImageReader>
#include <QLineEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QTimer>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace WindowRoad;

namespace {

// A copy of `photo` (a name in tests/data/photos) in `folder` whose EXIF
// orientation is `orientation`.
QString turnedCopy(const char* photo, const QString& folder, int orientation)
{
    const QString path = folder + QStringLiteral("/turned%1.jpg").arg(orientation);
    QFile::remove(path);
    if (!QFile::copy(QovTest::CProgramSession::photoPath(photo), path))
        return {};
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    auto image = Exiv2::ImageFactory::open(path.toStdString());
    image->readMetadata();
    image->exifData()["Exif.Image.Orientation"] = uint16_t(orientation);
    image->writeMetadata();
    return path;
}

// Mean colour of a quarter-sized corner of `picture` (0 top left, 1 bottom right).
QColor cornerColour(const QImage& picture, int corner)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width() / 4;
    const int h = rgb.height() / 4;
    const int x0 = corner == 0 ? 0 : rgb.width() - w;
    const int y0 = corner == 0 ? 0 : rgb.height() - h;
    qint64 r = 0, g = 0, b = 0;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            const QRgb pixel = rgb.pixel(x, y);
            r += qRed(pixel);
            g += qGreen(pixel);
            b += qBlue(pixel);
        }
    }
    const qint64 n = qMax<qint64>(1, qint64(w) * h);
    return QColor(int(r / n), int(g / n), int(b / n));
}

// The picture shown in a view: the part of its viewport that is not the
// preview's grey background.
QRect shownPicture(const QGraphicsView* view)
{
    return drawnArea(view->viewport()->grab().toImage());
}

// Shows the description of a film that has one, as the user does: a click
// on the tile's information mark. The film's id; empty when none showed.
QString showAFilmsDescription(CMainWindow& window)
{
    window.openPresets(true);
    FilmView* view = window.filmWidget()->filmView();
    QModelIndex tile;
    for (int row = 0; row < view->model()->rowCount() && !tile.isValid(); ++row) {
        const QModelIndex at = view->model()->index(row, 0);
        if (!at.data(FilmRoles::kHeaderMarker).isValid() && FilmDelegate::hasInformation(at))
            tile = at;
    }
    auto* delegate = qobject_cast<FilmDelegate*>(view->itemDelegate());
    if (!tile.isValid() || !delegate)
        return {};
    view->scrollTo(tile);
    QCoreApplication::processEvents();
    const QPoint mark = delegate->informationRectAt(view, tile).center();
    QTest::mouseMove(view->viewport(), mark);
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, mark);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, mark);
    PresetInfoWidget* info = window.presetInfoWidget();
    if (!QTest::qWaitFor([info] { return info->isInfoShown(); }))
        return {};
    return tile.data(FilmRoles::kId).toString();
}

} // namespace

class CWindowDetailsRoadTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void compareReferencesAreUpright_data();
    void compareReferencesAreUpright();
    void stackedCompareShowsTheWholePhoto();
    void returnNamesThePresetAndItsPageStaysWithItsPhoto();
    void nextImageMarksTheCarriedFilm();
    void nextImageKeepsOnlyAFilmsDescription_data();
    void nextImageKeepsOnlyAFilmsDescription();
    void firstClickWithTheSearchOpenTakesTheTile();
    void importedPackShowsItsLooks();
    void exportedPresetComesBackThroughTheImportDialog();
    void importedPresetWithoutTagsHasItsTile();
    void saveAsOffersTheDepthTheSourceHolds_data();
    void saveAsOffersTheDepthTheSourceHolds();
    void openFolderStartsWhereTheBrowserIs();
    void openDialogStartsInTheBrowsersFolder();
    void openDialogOffersEveryRawTheBrowserShows();
    void foldTabSlidesWhileTheHistogramIsFoldedAway();
    void ctrlShiftZRedoes();
    void appliedCropOnAPortraitIsFitted();
    void presetInfoGivesWayToToolsAndTurns_data();
    void presetInfoGivesWayToToolsAndTurns();
    void commandsWaitWhileTheEngineRenders();
    // Last: it builds the window anew.
    void nextImageStepsFromAPhotoGivenAtLaunch();
    void theRoadLogsNoBugLine();

private:
    CWindowRoad m_road{QStringLiteral("tst_windowDetailsRoad")};
    QovTest::CProgramSession& m_session = m_road.session;
    QTemporaryDir& m_photos = m_road.photos;
};

void CWindowDetailsRoadTest::initTestCase()
{
    QVERIFY(m_road.start());
}

void CWindowDetailsRoadTest::cleanupTestCase()
{
    m_road.stop();
}

void CWindowDetailsRoadTest::compareReferencesAreUpright_data()
{
    QTest::addColumn<int>("orientation");
    QTest::newRow("turned half round (3)") << 3;
    QTest::newRow("turned a quarter (6)") << 6;
}

void CWindowDetailsRoadTest::compareReferencesAreUpright()
{
    // The references of the compare button show the photo as the main view does.
    QFETCH(int, orientation);
    CMainWindow& window = *m_session.window;
    const QString photo = turnedCopy(QovTest::CProgramSession::kSmallPhoto, m_photos.path(), orientation);
    QVERIFY(!photo.isEmpty());
    QVERIFY(m_session.open(photo));
    const QImage shown = window.beforePixmap().toImage();
    QVERIFY(!shown.isNull());
    const bool shownUpright = shown.height() > shown.width();

    window.onShowSnapshot();
    SnapshotWidget* strip = window.snapshotWidget();
    QVERIFY(strip);
    QTRY_VERIFY(strip->isVisible());
    SnapshotView* list = strip->view();
    // Both fixed references have their renders.
    m_session.settle();
    for (const QUuid& id : {SnapshotModel::noCorrectionId(), SnapshotModel::autoCorrectedId()}) {
        const QModelIndex reference = strip->model()->indexById(id);
        QVERIFY(reference.isValid());
        const QRect item = list->visualRect(reference);
        // The item's picture area: its frame and its name strip below left out.
        constexpr int kFrame = 5;
        constexpr int kNameStrip = 24;
        const QImage pictureArea = list->viewport()->grab(item).toImage().copy(
            kFrame, kFrame, item.width() - 2 * kFrame, item.height() - kFrame - kNameStrip);
        const QRect drawn = drawnArea(pictureArea);
        QVERIFY2(drawn.width() > 20 && drawn.height() > 20, qPrintable(reference.data().toString()));
        QCOMPARE(drawn.height() > drawn.width(), shownUpright);
        if (id != SnapshotModel::noCorrectionId())
            continue;
        // Its top-left corner is the photo's, not the bottom right.
        const QImage thumbnail = pictureArea.copy(drawn);
        const QColor corner = cornerColour(thumbnail, 0);
        QVERIFY2(colourDistance(corner, cornerColour(shown, 0)) < colourDistance(corner, cornerColour(shown, 1)),
                 qPrintable(QStringLiteral("corner %1, photo's %2 and %3")
                                .arg(corner.name(), cornerColour(shown, 0).name(), cornerColour(shown, 1).name())));
    }
    strip->hide();
}

void CWindowDetailsRoadTest::stackedCompareShowsTheWholePhoto()
{
    // A portrait, side by side and then stacked: fitted, it stays fitted.
    CMainWindow& window = *m_session.window;
    const QString photo = QovTest::CProgramSession::photoPath("canon_eos_1000d_orient6.jpg");
    QVERIFY(m_session.open(photo));
    QImageReader upright(photo);
    upright.setAutoTransform(true);
    const QSize photoSize = upright.read().size();
    QVERIFY(photoSize.height() > photoSize.width());
    QAction* changeView = QovTest::windowAction(window, "actionChangeView");
    while (window.currentView() != CMainWindow::PageDoubled)
        changeView->trigger();
    QTRY_VERIFY(CZoomController::instance().isFitToView());
    auto* after = window.findChild<QGraphicsView*>(QStringLiteral("graphicsViewDoubledAfter"));
    auto* rotate = window.findChild<QWidget*>(QStringLiteral("rotateViewsWidget"));
    QVERIFY(after && rotate);
    QMetaObject::invokeMethod(rotate, "clicked");
    QVERIFY(after->y() > 0); // one above the other
    m_session.settle();
    QVERIFY(CZoomController::instance().isFitToView());
    const QRect picture = shownPicture(after);
    const QSize view = after->viewport()->size();
    QVERIFY2(picture.top() > 0 || picture.bottom() < view.height() - 1,
             qPrintable(QStringLiteral("picture %1x%2 in a view of %3x%4")
                            .arg(picture.width())
                            .arg(picture.height())
                            .arg(view.width())
                            .arg(view.height())));
    // Whole: the shown picture has the photo's shape, where a cut one would be wider than it.
    const double shownShape = double(picture.width()) / std::max(1, picture.height());
    const double photoShape = double(photoSize.width()) / photoSize.height();
    QVERIFY2(std::abs(shownShape / photoShape - 1.0) < 0.03,
             qPrintable(QStringLiteral("picture %1x%2 for a photo of %3x%4")
                            .arg(picture.width())
                            .arg(picture.height())
                            .arg(photoSize.width())
                            .arg(photoSize.height())));
    // A zoom of one's own is left alone.
    QovTest::windowAction(window, "actionZoomPlus")->trigger();
    const double own = CZoomController::instance().currentZoom();
    QMetaObject::invokeMethod(rotate, "clicked");
    QCOMPARE(CZoomController::instance().currentZoom(), own);
    while (window.currentView() != CMainWindow::PageSingle)
        changeView->trigger();
}

void CWindowDetailsRoadTest::returnNamesThePresetAndItsPageStaysWithItsPhoto()
{
    CMainWindow& window = *m_session.window;
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath(QovTest::CProgramSession::kSmallPhoto)));
    PresetInfoWidget* info = window.presetInfoWidget();
    QVERIFY(info);
    auto* name = info->findChild<QLineEdit*>(QStringLiteral("lePresetName"));
    QVERIFY(name);
    const QStringList before = CPresetUtils::presetFilesInDir(QOV_ztnv7::CStorageLocation::getPresetDir(), false);

    // Return in the name presses Ok: the preset is made.
    QovTest::windowAction(window, "actionCreatePreset")->trigger();
    QTRY_VERIFY(info->isVisible() && name->isVisible());
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Returned look"));
    QTest::keyClick(name, Qt::Key_Return);
    QTRY_COMPARE(CPresetUtils::presetFilesInDir(QOV_ztnv7::CStorageLocation::getPresetDir(), false).size(),
                 before.size() + 1);

    // The page of a new preset does not stay over the next photo.
    QovTest::windowAction(window, "actionCreatePreset")->trigger();
    QTRY_VERIFY(info->isVisible() && name->isVisible());
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath("fujifilm_finepix_f40fd.jpg")));
    QVERIFY(!info->isVisible());
}

void CWindowDetailsRoadTest::nextImageMarksTheCarriedFilm()
{
    // A film chosen on one photo goes with Next image, and its tile is marked there.
    CMainWindow& window = *m_session.window;
    const QString folder = m_photos.filePath(QStringLiteral("pair"));
    QVERIFY(QDir().mkpath(folder));
    for (const char* name : {"a.jpg", "b.jpg"})
        QVERIFY(QFile::copy(QovTest::CProgramSession::photoPath(QovTest::CProgramSession::kSmallPhoto),
                            folder + QLatin1Char('/') + QLatin1String(name)));
    QVERIFY(m_session.open(folder + QStringLiteral("/a.jpg")));
    window.openPresets(true);
    const QModelIndex tile = m_session.firstBlackAndWhiteTile();
    QVERIFY(tile.isValid());
    const QString film = tile.data(FilmRoles::kId).toString();
    m_session.afterOf([&] { m_session.clickTile(tile); });
    QCOMPARE(window.filmWidget()->getSelectedPresetId(), film);

    QSignalSpy shown(&window, &CMainWindow::firstPreviewShown);
    {
        // The film is a change of this photo: it is not kept in its file.
        QovTest::CModalAnswerer answerer;
        answerer.press(QStringLiteral("discardButton"), QStringLiteral("Do you want to save changes?"));
        QovTest::windowAction(window, "actionActionOpenNextFile")->trigger();
        QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    }
    QVERIFY(shown.size() > 0 || shown.wait(QovTest::CProgramSession::kWaitMs));
    m_session.settle();
    QCOMPARE(QFileInfo(window.openedPath()).fileName(), QStringLiteral("b.jpg"));
    const QModelIndexList marked = window.filmWidget()->filmView()->selectionModel()->selectedIndexes();
    QCOMPARE(marked.size(), 1);
    QCOMPARE(marked.first().data(FilmRoles::kId).toString(), film);
}

void CWindowDetailsRoadTest::nextImageKeepsOnlyAFilmsDescription_data()
{
    QTest::addColumn<bool>("createPage");
    QTest::addColumn<bool>("kept");
    QTest::newRow("the film's description goes along") << false << true;
    QTest::newRow("a new preset's page stays with its photo") << true << false;
}

void CWindowDetailsRoadTest::nextImageKeepsOnlyAFilmsDescription()
{
    QFETCH(bool, createPage);
    QFETCH(bool, kept);
    CMainWindow& window = *m_session.window;
    const QString folder = m_photos.filePath(QStringLiteral("described"));
    QVERIFY(QDir().mkpath(folder));
    for (const char* name : {"a.jpg", "b.jpg"}) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        QVERIFY(QFile::exists(path)
                || QFile::copy(QovTest::CProgramSession::photoPath(QovTest::CProgramSession::kSmallPhoto), path));
    }
    QVERIFY(m_session.open(folder + QStringLiteral("/a.jpg")));
    PresetInfoWidget* info = window.presetInfoWidget();
    QVERIFY(!showAFilmsDescription(window).isEmpty());
    m_session.settle();
    if (createPage) {
        QovTest::windowAction(window, "actionCreatePreset")->trigger();
        QTRY_COMPARE(info->currentMode(), int(PresetInfoWidget::CreateMode));
    }
    QSignalSpy shown(&window, &CMainWindow::firstPreviewShown);
    {
        QovTest::CModalAnswerer answerer;
        answerer.press(QStringLiteral("discardButton"), QStringLiteral("Do you want to save changes?"));
        QovTest::windowAction(window, "actionActionOpenNextFile")->trigger();
        QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    }
    QVERIFY(shown.size() > 0 || shown.wait(QovTest::CProgramSession::kWaitMs));
    m_session.settle();
    QCOMPARE(QFileInfo(window.openedPath()).fileName(), QStringLiteral("b.jpg"));
    QTRY_COMPARE(info->isVisible(), kept);
    if (kept)
        QCOMPARE(info->currentMode(), int(PresetInfoWidget::InfoMode));
    info->closeAllModes();
}

void CWindowDetailsRoadTest::firstClickWithTheSearchOpenTakesTheTile()
{
    // The search field's popup is open; one press on a tile closes it and
    // takes the tile, as a click anywhere else in the window would act.
    CMainWindow& window = *m_session.window;
    window.openPresets(true);
    FilmView* view = window.filmWidget()->filmView();
    const QModelIndex tile = unselectedTile(*window.filmWidget(), 0);
    QVERIFY(tile.isValid());
    view->scrollTo(tile);
    QCoreApplication::processEvents();

    auto* search = window.filmWidget()->findChild<QAbstractButton*>(QStringLiteral("searchButton"));
    QVERIFY(search);
    // Through the window, as the window system delivers it: the popup sees
    // the press first. The popup may run its own event loop, so the press
    // comes from a timer while it is open.
    bool popupWasOpen = false;
    QWidget* top = view->window();
    const QPoint at = view->viewport()->mapTo(top, view->visualRect(tile).center());
    QTimer::singleShot(300, this, [&] {
        popupWasOpen = QApplication::activePopupWidget() != nullptr;
        QTest::mousePress(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
        QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    });
    // A popup the press left open is closed, so that the test ends.
    QTimer::singleShot(5000, this, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    search->click();
    QTRY_VERIFY(popupWasOpen);
    QVERIFY(!QApplication::activePopupWidget());
    QTRY_COMPARE_WITH_TIMEOUT(window.filmWidget()->getSelectedPresetId(), tile.data(FilmRoles::kId).toString(),
                              QovTest::CProgramSession::kWaitMs);
    m_session.settle();
}

void CWindowDetailsRoadTest::importedPackShowsItsLooks()
{
    // A pack imported while the Customize tab shows: its looks are in the presets tab, which comes up.
    CMainWindow& window = *m_session.window;
    window.switchToSettingsTab();
    QVERIFY(window.isSettingsTabOpened());
    const QString pack = m_photos.filePath(QStringLiteral("Looks.presetpack"));
    using namespace PresetTestFiles;
    QVERIFY(makeArchive(
        pack, m_photos.filePath(QStringLiteral("packStaging")),
        {{QStringLiteral("warm.preset"), presetXml(QStringLiteral("pack-warm"), QStringLiteral("Warm pack look"), 6,
                                                   param(QStringLiteral("Exposure"), QStringLiteral("0.4")))},
         {QStringLiteral("cool.preset"), presetXml(QStringLiteral("pack-cool"), QStringLiteral("Cool pack look"), 6,
                                                   QStringLiteral("<Tags><Tag name=\"Color\"/></Tags>\n")
                                                       + param(QStringLiteral("Exposure"), QStringLiteral("-0.4")))},
         {QStringLiteral("Info.xml"), infoXml(QStringLiteral("pack-of-looks"))}},
        PresetPack::password()));
    QovTest::CModalAnswerer answerer;
    answerer.setFallback([](QDialog* box) { box->accept(); });
    CPresetController::instance().doImportPresets({pack});
    QVERIFY(window.isPresetsOpened());
    // Every look the import counts has its tile, also one without tags or
    // with tags of no section of the strip: among the designer presets.
    for (const char* id : {"pack-warm", "pack-cool"}) {
        const QModelIndex tile = window.filmWidget()->filmView()->indexById(QLatin1String(id));
        QVERIFY2(tile.isValid(), id);
    }
}

void CWindowDetailsRoadTest::exportedPresetComesBackThroughTheImportDialog()
{
    // A preset exported through the export dialog under a name typed
    // without extension is written as a preset file: the import dialog's
    // filter offers it, and imported it has its tile.
    CMainWindow& window = *m_session.window;
    QString id;
    QCOMPARE(CPresetController::instance().doAddPreset(QStringLiteral("Exported look"), PresetIdCard(), &id), 1);
    const QString folder = m_photos.filePath(QStringLiteral("exported"));
    QVERIFY(QDir().mkpath(folder));
    const auto nameEdit = [](QFileDialog* dialog) {
        return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    };
    QString proposed;
    {
        QovTest::CModalAnswerer answerer;
        answerer.handleAs<QFileDialog>([&](QFileDialog* dialog) {
            QVERIFY(nameEdit(dialog));
            proposed = nameEdit(dialog)->text();
            nameEdit(dialog)->setText(folder + QStringLiteral("/Shared look"));
            static_cast<QDialog*>(dialog)->accept();
        });
        emit window.filmWidget()->filmView()->exportPreset(id);
        QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    }

    QStringList offered;
    QSignalSpy appended(&CPresetController::instance(), &CPresetController::customPresetAppend);
    {
        QovTest::CModalAnswerer answerer;
        answerer.handleAs<QFileDialog>([&](QFileDialog* dialog) {
            // The files of the folder that the dialog's filter lets through.
            QString patterns = dialog->selectedNameFilter();
            patterns = patterns.mid(patterns.indexOf(QLatin1Char('(')) + 1);
            patterns.chop(patterns.size() - patterns.indexOf(QLatin1Char(')')));
            offered = QDir(folder).entryList(patterns.split(QLatin1Char(' ')), QDir::Files);
            QVERIFY(nameEdit(dialog));
            nameEdit(dialog)->setText(QDir(folder).filePath(offered.value(0)));
            static_cast<QDialog*>(dialog)->accept();
        });
        answerer.accept(QStringLiteral("1 preset was successfully imported."));
        QovTest::windowAction(window, "action_Import_preset")->trigger();
        QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    }
    QCOMPARE(offered, QStringList{QStringLiteral("Shared look.preset")});
    QCOMPARE(appended.size(), 1);
    const FilmItem imported = qvariant_cast<FilmItem>(appended.first().first());
    QCOMPARE(imported.name, QStringLiteral("Shared look"));
    QVERIFY(window.filmWidget()->filmView()->indexById(imported.id).isValid());
    // The dialog proposed the file the export writes.
    QCOMPARE(proposed, QStringLiteral("Exported look.preset"));
}

void CWindowDetailsRoadTest::importedPresetWithoutTagsHasItsTile()
{
    // A preset file written elsewhere, without tags: imported, it has its tile
    // among the user's own presets.
    using namespace PresetTestFiles;
    const QString file = m_photos.filePath(QStringLiteral("Untagged.preset"));
    QVERIFY(QovTest::writeFile(file, presetXml(QStringLiteral("{untagged}"), QStringLiteral("Untagged look"), 6,
                                               param(QStringLiteral("Exposure"), QStringLiteral("0.2")),
                                               QStringLiteral("type=\"Custom\""))));
    QSignalSpy appended(&CPresetController::instance(), &CPresetController::customPresetAppend);
    {
        QovTest::CModalAnswerer answerer;
        answerer.accept(QStringLiteral("1 preset was successfully imported."));
        QVERIFY(CPresetController::instance().doImportPresets({file}));
        QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    }
    QCOMPARE(appended.size(), 1);
    const FilmItem imported = qvariant_cast<FilmItem>(appended.first().first());
    QVERIFY(m_session.window->filmWidget()->filmView()->indexById(imported.id).isValid());
}

void CWindowDetailsRoadTest::saveAsOffersTheDepthTheSourceHolds_data()
{
    QTest::addColumn<QString>("photo");
    QTest::addColumn<bool>("sixteenBits");
    QTest::newRow("JPEG: eight bits only") << QString::fromLatin1(QovTest::CProgramSession::kSmallPhoto) << false;
    QTest::newRow("16-bit TIFF") << QStringLiteral("flower_rgb16_small.tif") << true;
    QTest::newRow("camera raw") << QStringLiteral("canon_eos_6d_linear.dng") << true;
}

void CWindowDetailsRoadTest::saveAsOffersTheDepthTheSourceHolds()
{
    // Save As names its two kinds of file, and offers 16 bits only for a
    // source deeper than eight (a JPEG gains nothing from it).
    QFETCH(QString, photo);
    QFETCH(bool, sixteenBits);
    CMainWindow& window = *m_session.window;
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath(photo.toLatin1().constData())));
    m_session.dialogs->saveFilters.clear();
    m_session.dialogs->saveAnswers.push_back(m_photos.filePath(QStringLiteral("deep.tif")));
    std::optional<bool> offered;
    QovTest::CModalAnswerer answerer;
    answerer.handle([&offered](QDialog* dialog) {
        if (auto* deep = dialog->findChild<QRadioButton*>(QStringLiteral("rb16Bits")))
            offered = deep->isVisibleTo(dialog);
        dialog->reject();
    });
    QovTest::windowAction(window, "actionSaveAs")->trigger();
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QVERIFY(offered.has_value());
    QCOMPARE(*offered, sixteenBits);
    QCOMPARE(m_session.dialogs->saveFilters.size(), 1);
    const QStringList filters = m_session.dialogs->saveFilters.first().split(QStringLiteral(";;"));
    QCOMPARE(filters.size(), 2);
    for (const QString& kind : {QStringLiteral("JPEG Image files (*."), QStringLiteral("TIFF Image files (*.")})
        QVERIFY2(
            std::any_of(filters.cbegin(), filters.cend(), [&kind](const QString& f) { return f.startsWith(kind); }),
            qPrintable(filters.join(QStringLiteral(" | "))));
    QVERIFY(!QFile::exists(m_photos.filePath(QStringLiteral("deep.tif"))));
}

void CWindowDetailsRoadTest::openFolderStartsWhereTheBrowserIs()
{
    // Open folder asks through the window's dialogs, from the folder the browser shows.
    CMainWindow& window = *m_session.window;
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath(QovTest::CProgramSession::kSmallPhoto)));
    const QString shown = CFileBrowserView::lastDirectoryPath(true);
    QVERIFY(!shown.isEmpty());
    m_session.dialogs->folderAnswers.push_back(m_photos.path());
    {
        // No dialog of its own comes up: the window's dialogs answer.
        QovTest::CModalAnswerer answerer;
        QovTest::windowAction(window, "actionOpen_folder")->trigger();
        QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    }
    QCOMPARE(m_session.dialogs->folderStarts, QStringList{shown});
    QVERIFY(window.isFileBrowserShown());
    QCOMPARE(QFileInfo(CFileBrowserView::lastDirectoryPath(true)).canonicalFilePath(),
             QFileInfo(m_photos.path()).canonicalFilePath());
}

void CWindowDetailsRoadTest::openDialogStartsInTheBrowsersFolder()
{
    // Open on the browser (no photo open) asks from the folder the browser
    // shows last, not from the home folder.
    CMainWindow& window = *m_session.window;
    QVERIFY(window.isFileBrowserShown() && !window.hasImage());
    const QString shown = QFileInfo(CFileBrowserView::lastDirectoryPath(true)).canonicalFilePath();
    QCOMPARE(shown, QFileInfo(m_photos.path()).canonicalFilePath());
    m_session.dialogs->openFolders.clear();
    m_session.dialogs->openAnswers.push_back(QString());
    window.onOpen(QString());
    m_session.dialogs->openFilters.clear();
    QCOMPARE(m_session.dialogs->openFolders.size(), 1);
    QCOMPARE(QFileInfo(m_session.dialogs->openFolders.first()).canonicalFilePath(), shown);
}

void CWindowDetailsRoadTest::openDialogOffersEveryRawTheBrowserShows()
{
    // A camera's own raw extension (".raw") is among the open dialog's images.
    CMainWindow& window = *m_session.window;
    QString filter;
    m_session.dialogs->openAnswers.push_back(QString());
    window.onOpen(QString());
    QCOMPARE(m_session.dialogs->openFilters.size(), 1);
    filter = m_session.dialogs->openFilters.first();
    for (const char* pattern : {"*.raw", "*.nef", "*.jpg", "*.tif"})
        QVERIFY2(filter.contains(QLatin1String(pattern)), qPrintable(filter));
    m_session.dialogs->openFilters.clear();
}

void CWindowDetailsRoadTest::foldTabSlidesWhileTheHistogramIsFoldedAway()
{
    // The docked histogram switched on in a closed panel is not on screen: the fold tab slides out.
    CMainWindow& window = *m_session.window;
    window.switchToFilesBrowser(false, QString());
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath(QovTest::CProgramSession::kSmallPhoto)));
    auto* docked = window.findChild<QWidget*>(QStringLiteral("settingsContainer"))->findChild<CHistogramWidget*>();
    QVERIFY(docked);
    if (!window.isHistogramButtonChecked()) {
        window.toggleHistogram();
        QTRY_VERIFY(!CAnimationManager::isAnimationRunning(docked));
    }
    QVERIFY(window.isHistogramButtonChecked());
    CMainWindowPanelManager* panels = window.panelManager();
    QAction* showHidePanels = QovTest::windowAction(window, "actionShowHideAllPanels");
    QVERIFY(panels->isOpened());
    showHidePanels->trigger();
    // Folded, the panel keeps the splitter's last couple of pixels.
    QTRY_VERIFY(!panels->isOpened() && panels->settingsPaneWidth() <= 2);
    QVERIFY(!window.isHistogramVisible());
    auto* fold = window.findChild<CAnimatedFoldWidget*>();
    QWidget* handle = window.findChild<QSplitter*>(QStringLiteral("splitterSettings"))->handle(1);
    QVERIFY(fold && handle);
    QTRY_VERIFY(fold->hotZoneTracking());
    const QPoint centre = handle->rect().center();
    QMouseEvent move(QEvent::MouseMove, centre, handle->mapToGlobal(centre), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    QTRY_VERIFY(fold->isShowPending() || fold->isVisible());
    QMouseEvent away(QEvent::MouseMove, QPoint(10, 10), window.mapToGlobal(QPoint(10, 10)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &away);
    QTRY_VERIFY(!fold->isVisible() && !fold->isShowPending());
    showHidePanels->trigger();
    QTRY_VERIFY(panels->isOpened() && panels->settingsPaneWidth() > 2);
    window.toggleHistogram();
    QTRY_VERIFY(!CAnimationManager::isAnimationRunning(docked));
}

void CWindowDetailsRoadTest::ctrlShiftZRedoes()
{
    // The desktop's redo key redoes as Ctrl+Y does.
    CMainWindow& window = *m_session.window;
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath(QovTest::CProgramSession::kSmallPhoto)));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    CUndoController& undo = CUndoController::instance();
    const int start = undo.index();
    window.onRotateRight();
    m_session.settle();
    QCOMPARE(undo.index(), start + 1);
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    m_session.settle();
    QCOMPARE(undo.index(), start);
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    m_session.settle();
    QCOMPARE(undo.index(), start + 1);
}

void CWindowDetailsRoadTest::appliedCropOnAPortraitIsFitted()
{
    // A portrait cropped to its upper part: the cropped picture is fitted.
    CMainWindow& window = *m_session.window;
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath("canon_eos_1000d_orient6.jpg")));
    CZoomController& zoom = CZoomController::instance();
    QVERIFY(zoom.isFitToView());
    QovTest::windowAction(window, "actionCrop")->trigger();
    auto* crop = dynamic_cast<CCropCorrection*>(CorrectionHost::instance().getCorrection(CorrectionToolIds::kCrop));
    QVERIFY(crop && crop->frame());
    auto* view = window.findChild<QGraphicsView*>(QStringLiteral("graphicsViewSingle"));
    QWidget* viewport = view->viewport();
    const QGraphicsItem* corner = crop->frame()->handle(BottomRightPoint);
    const QPoint start = view->mapFromScene(corner->sceneBoundingRect().center());
    const QPoint offset(0, -viewport->height() / 2);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(viewport, start + offset * step / 10);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, start + offset);
    viewport->setFocus();
    m_session.afterOf([&] { QTest::keyClick(viewport, Qt::Key_Return); });
    QTRY_VERIFY(CorrectionHost::instance().currentCorrectionUuid().isNull());
    m_session.settle();
    QVERIFY2(qAbs(zoom.currentZoom() - zoom.currentFitToViewZoom()) < 0.01,
             qPrintable(QStringLiteral("zoom %1, fit %2").arg(zoom.currentZoom()).arg(zoom.currentFitToViewZoom())));
}

void CWindowDetailsRoadTest::presetInfoGivesWayToToolsAndTurns_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("crop") << QStringLiteral("actionCrop");
    QTest::newRow("straighten") << QStringLiteral("actionHorizon");
    QTest::newRow("turn") << QStringLiteral("actionRotateRight");
}

void CWindowDetailsRoadTest::presetInfoGivesWayToToolsAndTurns()
{
    // The panel lies over the picture's left part, where a tool's bar (Reset,
    // Cancel, Apply) and frame are: it slides away for them, and for a turn.
    QFETCH(QString, command);
    CMainWindow& window = *m_session.window;
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath(QovTest::CProgramSession::kSmallPhoto)));
    PresetInfoWidget* info = window.presetInfoWidget();
    QVERIFY(!showAFilmsDescription(window).isEmpty());
    m_session.settle();
    QovTest::windowAction(window, command.toLatin1().constData())->trigger();
    QTRY_VERIFY(!info->isVisible());
    if (!CorrectionHost::instance().currentCorrectionUuid().isNull())
        QVERIFY(closeToolWithEscape(window));
    m_session.settle();
}

void CWindowDetailsRoadTest::commandsWaitWhileTheEngineRenders()
{
    // A command given while the engine renders runs when the render is
    // over; a checkable one springs back meanwhile.
    CMainWindow& window = *m_session.window;
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath(QovTest::CProgramSession::kSmallPhoto)));
    const QSize upright = window.afterPixmap().size();
    QVERIFY(upright.width() > upright.height());
    CProcessEngine& engine = *m_session.engine;
    QAction* crop = QovTest::windowAction(window, "actionCrop");

    emit engine.processingStarted();
    crop->trigger();
    QVERIFY(!crop->isChecked());
    QVERIFY(CorrectionHost::instance().currentCorrectionUuid().isNull());
    emit engine.processingFinished();
    QTRY_COMPARE(CorrectionHost::instance().currentCorrectionUuid(), CorrectionToolIds::kCrop);
    QVERIFY(crop->isChecked());
    QVERIFY(closeToolWithEscape(window));
    m_session.settle();

    emit engine.processingStarted();
    QovTest::windowAction(window, "actionRotateRight")->trigger();
    QTest::qWait(200);
    QCOMPARE(window.afterPixmap().size(), upright);
    emit engine.processingFinished();
    QTRY_VERIFY_WITH_TIMEOUT(window.afterPixmap().height() > window.afterPixmap().width(), 10000);
    m_session.settle();
    m_session.afterOf([] { CUndoController::instance().undo(); });
}

void CWindowDetailsRoadTest::nextImageStepsFromAPhotoGivenAtLaunch()
{
    // Launched with a photo from its own folder, the browser never shown:
    // Next image lists that folder and opens the next photo.
    const QString folder = m_photos.filePath(QStringLiteral("launch"));
    QVERIFY(QDir().mkpath(folder));
    for (const char* name : {"a.jpg", "b.jpg"})
        QVERIFY(QFile::copy(QovTest::CProgramSession::photoPath(QovTest::CProgramSession::kSmallPhoto),
                            folder + QLatin1Char('/') + QLatin1String(name)));
    const QString launchFolder = QDir::currentPath();
    const auto back = qScopeGuard([&launchFolder] { QDir::setCurrent(launchFolder); });
    QVERIFY(QDir::setCurrent(folder));
    // A new window, as a launch builds it, over an engine with no photo.
    // What the rows before left changed is let go (a slow machine can still
    // be running a command of theirs, held while the engine rendered).
    m_session.settle();
    {
        QovTest::CModalAnswerer answerer;
        answerer.setFallback(
            [](QDialog* dialog) { QovTest::CModalAnswerer::clickButton(dialog, QStringLiteral("discardButton")); });
        m_session.window->onClose(QString());
    }
    m_session.settle();
    QVERIFY(m_session.showWindow());
    CMainWindow& window = *m_session.window;
    QVERIFY(!window.isFileBrowserShown());
    QVERIFY(m_session.open(folder + QStringLiteral("/a.jpg")));
    QSignalSpy shown(&window, &CMainWindow::firstPreviewShown);
    {
        // No question, no warning.
        QovTest::CModalAnswerer answerer;
        QovTest::windowAction(window, "actionActionOpenNextFile")->trigger();
        QVERIFY2(answerer.done(), qPrintable(answerer.problems() + answerer.texts().join(QLatin1Char(' '))));
    }
    QVERIFY(shown.size() > 0 || shown.wait(QovTest::CProgramSession::kWaitMs));
    m_session.settle();
    QCOMPARE(QFileInfo(window.openedPath()).fileName(), QStringLiteral("b.jpg"));
}

void CWindowDetailsRoadTest::theRoadLogsNoBugLine()
{
    // Nothing on the road above logged a fault of the program.
    const QStringList faults = m_road.faultLines();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QOV_TEST_MAIN(CWindowDetailsRoadTest)
#include "tst_windowDetailsRoad.moc"
