// The last details a user meets in the window, on the road in the real
// window, engine and photos: the about box closes as a box without a frame
// should and holds the window's shortcuts back; the compare button's
// references are upright for turned photos; the welcome pages leave the fit
// alone and open whole beside the film strip at every window size; stacked
// compare shows the whole photo; Return names a new preset and its page does
// not follow to the next photo; Next image marks the carried film; imported
// looks show; commands that cannot act are disabled or say why; Open folder starts where the browser is and the open dialog
// offers every raw the browser shows; the fold tab follows the histogram on
// screen; the strip's tiles draw their state and names whole; the Linux
// forms of the command line, the redo key and the folder tree; small layout
// faults; the controls' looks (menu entries that cannot act stay dark,
// pictures and list arrows at rest, no reset arrow left behind, whole tab
// names, the control worked on in white, the mask zone under the pointer
// tinted, the gaps between sliders empty); the palette in view stays put
// when the mode or the kind of photo changes; and none of it logs a bug line.

#include <programWindow.h>
#include <FilmStrip/FilmsUniversalFilter.h>
#include <FilmStrip/FilmsUniversalFilterSelection.h>
#include <FilmStrip/FilmModel.h>
#include <FilmStrip/FilmDelegate.h>
#include <FilmStrip/FilmView.h>
#include <qovBuildTree.h>

#include "../../vqPresets/presetTestFiles.h"

#include <aboutDlg/aboutDlg.h>
#include <cameraFilmFixture.h>
#include <dataModels/presetInfo/presetInfoWidget.h>
#include <fileBrowser/views/FileBrowserView.h>
#include <foldWidget/animatedFoldWidget.h>
#include <luminosityMask/LuminosityWidget.h>
#include <settingWidget/settingsScrollArea.h>
#include <actionableMenu/ActionableMenu.h>
#include <mainWindow/MainMenuButton.h>
#include <mainWindow/MainWindowPanelManager.h>
#include <previewViews/HistogramWidget.h>
#include <uiControls/AnimationManager.h>
#include <uiControls/ResetButton.h>
#include <uiControls/TabWidget.h>
#include <FilmStrip/FilmView.h>
#include <FilmStrip/FilmWidget.h>
#include <vqPresets/presetController.h>
#include <vqPresets/presetPack.h>
#include <logCapture.h>
#include <keys/processingIds.h>
#include <keys/settingsKeys.h>
#include <modalAnswerer.h>
#include <onboardingDialog/onboardingDialog.h>
#include <onboardingDialog/onboardingRules.h>
#include <pushButtons/randomizePushButton.h>
#include <comboWrappers/treeComboBoxWrapper.h>
#include <treeCombo/treeComboBox.h>
#include <treeCombo/treeView.h>
#include <snapshot/SnapshotModel.h>
#include <snapshot/SnapshotView.h>
#include <snapshot/SnapshotWidget.h>
#include <vqCorrection/CorrectionHost.h>
#include <vqCrop/CropCorrection.h>
#include <vqCrop/CropGraphicsItems.h>
#include <vqCrop/CropGraphicsRect.h>
#include <vqZoomController/ZoomController.h>

#include <QFileDialog>
#include <QGraphicsView>
#include <QImageReader>
#include <QLineEdit>
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QMenu>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSplitter>
#include <QPushButton>
#include <QWheelEvent>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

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

// The part of `shot` where a picture was drawn: what is lighter than the
// dark ground of the strip and the views (a photo's shadows lie inside it).
QRect drawnArea(const QImage& shot)
{
    const QImage rgb = shot.convertToFormat(QImage::Format_RGB32);
    QRect area;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (std::max({qRed(line[x]), qGreen(line[x]), qBlue(line[x])}) > 70)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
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

int colourDistance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The picture shown in a view: the part of its viewport that is not the
// preview's grey background.
QRect shownPicture(const QGraphicsView* view)
{
    return drawnArea(view->viewport()->grab().toImage());
}

// The first tile of the strip from `fromRow` on that is not a section
// header and not the selected preset.
QModelIndex unselectedTile(const FilmWidget& strip, int fromRow)
{
    const QAbstractItemModel* model = strip.filmView()->model();
    const QString selected = strip.getSelectedPresetId();
    for (int row = fromRow; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (!index.data(FilmRoles::kHeaderMarker).isValid() && index.data(FilmRoles::kId).toString() != selected)
            return index;
    }
    return QModelIndex();
}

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

// Escape on the picture, as the user ends an on-canvas tool: the window is
// the active one, the key goes to the view shown.
bool closeToolWithEscape(CMainWindow& window)
{
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return false;
    for (const char* name : {"graphicsViewSingle", "graphicsViewDoubledAfter"}) {
        auto* view = window.findChild<QGraphicsView*>(QLatin1String(name));
        if (view && view->isVisible()) {
            QTest::keyClick(view->viewport(), Qt::Key_Escape);
            break;
        }
    }
    return QTest::qWaitFor([] { return CorrectionHost::instance().currentCorrectionUuid().isNull(); });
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

// The welcome pages show at every start, from the program's own copy (the
// probed host refuses at once), until the returned guard goes.
auto welcomePagesAtEveryStart()
{
    QOV_ztnv7::CSettings settings;
    settings.setValue(QLatin1String(OnboardingSettingsKeys::kShowFrequency), int(Onboarding::ShowFrequency::Everytime));
    settings.setValue(QLatin1String(Onboarding::kProbeHostKey), QStringLiteral("127.0.0.1:9"));
    return qScopeGuard([] {
        QOV_ztnv7::CSettings().setValue(QLatin1String(OnboardingSettingsKeys::kShowFrequency),
                                        int(Onboarding::ShowFrequency::Never));
    });
}

} // namespace

class CWindowDetailsRoadTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void aboutBoxClosesAndHoldsTheShortcutsBack();
    void compareReferencesAreUpright_data();
    void compareReferencesAreUpright();
    void welcomePagesLeaveTheFitAlone();
    void welcomePagesFitBesideTheStrip_data();
    void welcomePagesFitBesideTheStrip();
    void stackedCompareShowsTheWholePhoto();
    void returnNamesThePresetAndItsPageStaysWithItsPhoto();
    void nextImageMarksTheCarriedFilm();
    void nextImageKeepsOnlyAFilmsDescription_data();
    void nextImageKeepsOnlyAFilmsDescription();
    void firstClickWithTheSearchOpenTakesTheTile();
    void stripTileHoversOnlyUnderThePointer_data();
    void stripTileHoversOnlyUnderThePointer();
    void stripToolTipNamesTheTileUnderThePointer_data();
    void stripToolTipNamesTheTileUnderThePointer();
    void favoritesWithNoneSayWhyTheStripIsEmpty();
    void importedPackShowsItsLooks();
    void exportedPresetComesBackThroughTheImportDialog();
    void importedPresetWithoutTagsHasItsTile();
    void commandsThatCannotActSayWhy();
    void saveIsDisabledOnARaw();
    void saveAsOffersTheDepthTheSourceHolds_data();
    void saveAsOffersTheDepthTheSourceHolds();
    void openFolderStartsWhereTheBrowserIs();
    void openDialogOffersEveryRawTheBrowserShows();
    void foldTabSlidesWhileTheHistogramIsFoldedAway();
    void ctrlShiftZRedoes();
    void helpPrintsTheOptions_data();
    void helpPrintsTheOptions();
    void topBarCaptionsFollowTheWidth_data();
    void topBarCaptionsFollowTheWidth();
    void cropBarKeepsItsSwitchesAt1400Pixels();
    void appliedCropOnAPortraitIsFitted();
    // After the crop bar's own row: that row must be the run's first crop.
    void presetInfoGivesWayToToolsAndTurns_data();
    void presetInfoGivesWayToToolsAndTurns();
    void anOpenToolAlternatesSingleAndSideBySide();
    void commandsWaitWhileTheEngineRenders();
    void saveCommandsSayWhyWhileAToolIsOpen();
    void menuEntriesLightUpOnlyWhenTheyAct_data();
    void menuEntriesLightUpOnlyWhenTheyAct();
    void controlsShowTheirPicturesAtRest();
    void openLeavesNoResetArrowBehind();
    void wheelLeavesNoResetArrowBehind();
    void photoShowsTheWhiteBalanceOfItsKind();
    void preferencesTabsShowTheirWholeNames();
    void theControlWorkedOnIsWhite();
    void maskZoneUnderThePointerIsTinted();
    void maskSliderSwitchesItsGroupsOn();
    void maskWhiteBalanceSlidersShowTheirColours();
    void paletteInViewStaysPut();
    void emptyRowsShowThePalette();
    // Last: it builds the window anew.
    void nextImageStepsFromAPhotoGivenAtLaunch();
    void theRoadLogsNoBugLine();

private:
    bool showUnfoldedPanel();
    void addMask();

    QovTest::CLogCapture m_log{QStringLiteral("tst_windowDetailsRoad")};
    QovTest::CProgramSession m_session;
    QTemporaryDir m_photos;
};

// A small photo open and the settings panel shown with every palette
// unfolded; false when the photo does not open.
bool CWindowDetailsRoadTest::showUnfoldedPanel()
{
    if (!m_session.open(QovTest::CProgramSession::photoPath(QovTest::CProgramSession::kSmallPhoto)))
        return false;
    m_session.window->switchToSettingsTab();
    QovTest::unfoldPalettes(*m_session.window->settingsWidget());
    m_session.settle();
    return true;
}

// A new mask in the settings panel's mask list, as its add button makes it.
void CWindowDetailsRoadTest::addMask()
{
    CSettingsWidget& panel = *m_session.window->settingsWidget();
    m_session.afterOf([&] { QTest::mouseClick(panel.luminosityWidget()->addButton(), Qt::LeftButton); });
}

void CWindowDetailsRoadTest::initTestCase()
{
    // The log first: the session's data folder comes after it. The
    // program's own style and fonts, as the window meets them.
    m_log.start();
    QovTest::CProgramSession::startLook();
    m_session.start();
    QVERIFY(m_photos.isValid());
}

void CWindowDetailsRoadTest::cleanupTestCase()
{
    m_session.stop();
}

void CWindowDetailsRoadTest::aboutBoxClosesAndHoldsTheShortcutsBack()
{
    CMainWindow& window = *m_session.window;
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QAction* about = QovTest::windowAction(window, "actionAbout");
    QVERIFY(about);

    // While it is open no shortcut of the window fires (Preferences would open a dialog).
    about->trigger();
    QPointer<QOV_ztnv7::CAboutDlg> box = window.aboutDialog();
    QVERIFY(box && QTest::qWaitForWindowExposed(box));
    {
        QovTest::CModalAnswerer answerer;
        QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        QCoreApplication::processEvents();
        QVERIFY2(answerer.texts().isEmpty(), qPrintable(answerer.texts().join(QStringLiteral(", "))));
    }
    QVERIFY(box && box->isVisible());

    // A press outside it closes it.
    const QPoint outside(5, window.height() - 5);
    QVERIFY(!box->isPointInside(window.mapToGlobal(outside)));
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, outside);
    QTRY_VERIFY(!box);
    QVERIFY(!window.aboutDialog());
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, outside);

    // Escape closes it wherever the pointer is.
    about->trigger();
    box = window.aboutDialog();
    QVERIFY(box && QTest::qWaitForWindowExposed(box));
    QTest::keyClick(&window, Qt::Key_Escape);
    QTRY_VERIFY(!box);
    QVERIFY(!window.aboutDialog());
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

void CWindowDetailsRoadTest::welcomePagesLeaveTheFitAlone()
{
    // The welcome pages open over a photo opened at start: the photo stays fitted.
    CMainWindow& window = *m_session.window;
    const auto never = welcomePagesAtEveryStart();
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath("fujifilm_finepix_f40fd.jpg")));
    CZoomController& zoom = CZoomController::instance();
    QVERIFY(zoom.isFitToView());
    const double fitted = zoom.currentZoom();
    window.showOnboardingIfNeeded();
    QPointer<COnboardingDialog> dialog;
    QTRY_VERIFY_WITH_TIMEOUT(dialog = window.findChild<COnboardingDialog*>(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 20000);
    // Its first frame is the dark page, not white.
    const QImage first = dialog->grab().toImage();
    m_session.settle();
    QCOMPARE(zoom.currentZoom(), fitted);
    QVERIFY(zoom.isFitToView());
    QVERIFY2(QovTest::pictureFigures(first).meanLevel < 90,
             qPrintable(QString::number(QovTest::pictureFigures(first).meanLevel)));
    // It opens over the picture and leaves the film strip beside it in sight.
    const QWidget* strip = window.filmWidget();
    const QRect stripArea(strip->mapToGlobal(QPoint(0, 0)), strip->size());
    QVERIFY(strip->isVisible());
    QVERIFY2(!dialog->frameGeometry().intersects(stripArea), qPrintable(QStringLiteral("pages %1..%2, strip from %3")
                                                                            .arg(dialog->frameGeometry().left())
                                                                            .arg(dialog->frameGeometry().right())
                                                                            .arg(stripArea.left())));
    dialog->reject();
}

void CWindowDetailsRoadTest::welcomePagesFitBesideTheStrip_data()
{
    // The window's size when the pages open, and the one it is given while they show.
    QTest::addColumn<QSize>("opened");
    QTest::addColumn<QSize>("resized");
    const QSize least = m_session.window->minimumSize();
    QTest::newRow("1400 x 900") << QSize(1400, 900) << QSize();
    QTest::newRow("the least") << least << QSize();
    QTest::newRow("1920 x 1080, then 1400 x 900") << QSize(1920, 1080) << QSize(1400, 900);
    QTest::newRow("1400 x 900, then the least") << QSize(1400, 900) << least;
}

void CWindowDetailsRoadTest::welcomePagesFitBesideTheStrip()
{
    // Whatever the window's size, the pages open whole over the window and
    // leave the film strip beside the picture in sight.
    QFETCH(QSize, opened);
    QFETCH(QSize, resized);
    CMainWindow& window = *m_session.window;
    const auto never = welcomePagesAtEveryStart();
    const QSize before = window.size();
    const auto restore = qScopeGuard([&window, before] { window.resize(before); });
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath("fujifilm_finepix_f40fd.jpg")));
    window.resize(opened);
    QTRY_COMPARE(window.size(), opened);
    m_session.settle();
    window.showOnboardingIfNeeded();
    QPointer<COnboardingDialog> dialog;
    QTRY_VERIFY_WITH_TIMEOUT(dialog = window.findChild<COnboardingDialog*>(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 20000);
    const auto check = [&window, &dialog](const char* when) {
        const QRect pages = dialog->frameGeometry();
        const QWidget* strip = window.filmWidget();
        const QRect stripArea(strip->mapToGlobal(QPoint(0, 0)), strip->size());
        const QRect windowArea(window.mapToGlobal(QPoint(0, 0)), window.size());
        const QString figures = QStringLiteral("%1: window %2x%3 at %4, pages %5x%6 at %7,%8, strip from %9")
                                    .arg(QLatin1String(when))
                                    .arg(window.width())
                                    .arg(window.height())
                                    .arg(windowArea.left())
                                    .arg(pages.width())
                                    .arg(pages.height())
                                    .arg(pages.left())
                                    .arg(pages.top())
                                    .arg(stripArea.left());
        QVERIFY(strip->isVisible());
        QVERIFY2(!pages.intersects(stripArea), qPrintable(figures));
        QVERIFY2(windowArea.contains(pages), qPrintable(figures));
        // Whole: the foot bar's last button and the page lie inside the pages.
        const QWidget* close = dialog->findChild<QPushButton*>(QStringLiteral("closeButton"));
        QVERIFY(close);
        QVERIFY2(dialog->rect().contains(QRect(close->mapTo(dialog, QPoint(0, 0)), close->size())),
                 qPrintable(figures));
        const QWidget* view = dialog->view();
        QVERIFY2(dialog->rect().contains(QRect(view->mapTo(dialog, QPoint(0, 0)), view->size())), qPrintable(figures));
        QVERIFY2(view->width() > dialog->width() - 40, qPrintable(figures));
    };
    check("opened");
    if (QTest::currentTestFailed())
        return;
    if (resized.isValid()) {
        window.resize(resized);
        QTRY_COMPARE(window.size(), resized);
        QCoreApplication::processEvents();
        check("resized");
    }
    dialog->reject();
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

void CWindowDetailsRoadTest::anOpenToolAlternatesSingleAndSideBySide()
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

void CWindowDetailsRoadTest::stripTileHoversOnlyUnderThePointer_data()
{
    // Where the pointer rests while a tile lies half under the strip's top
    // edge, right below it; whether that tile shows its hover frame.
    QTest::addColumn<QString>("under");
    QTest::addColumn<bool>("hovered");
    QTest::newRow("on the tile") << QString() << true;
    QTest::newRow("on the filter bar") << QStringLiteral("wUniversalFilter") << false;
    QTest::newRow("on the Presets tab") << QStringLiteral("controlsTab") << false;
}

void CWindowDetailsRoadTest::stripTileHoversOnlyUnderThePointer()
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

void CWindowDetailsRoadTest::stripToolTipNamesTheTileUnderThePointer_data()
{
    QTest::addColumn<bool>("switchColumns");
    QTest::newRow("strip scrolled") << false;
    QTest::newRow("columns switched") << true;
}

void CWindowDetailsRoadTest::stripToolTipNamesTheTileUnderThePointer()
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

void CWindowDetailsRoadTest::favoritesWithNoneSayWhyTheStripIsEmpty()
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

void CWindowDetailsRoadTest::commandsThatCannotActSayWhy()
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

void CWindowDetailsRoadTest::saveIsDisabledOnARaw()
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

void CWindowDetailsRoadTest::saveCommandsSayWhyWhileAToolIsOpen()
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

void CWindowDetailsRoadTest::helpPrintsTheOptions_data()
{
    QTest::addColumn<QString>("option");
    // Patterns each of which the printed text holds.
    QTest::addColumn<QStringList>("printedParts");
    const QStringList options{QStringLiteral("--preferences-file"), QStringLiteral("--show-about"),
                              QStringLiteral("--plugin-name"), QStringLiteral("--version"), QStringLiteral("\\s--\\s")};
    QTest::newRow("--help") << QStringLiteral("--help") << options;
    QTest::newRow("-h") << QStringLiteral("-h") << options;
    QTest::newRow("--version") << QStringLiteral("--version")
                               << QStringList{QStringLiteral("^Qov Tintora 7 \\d+\\.\\d+\\.\\d+ \\(build \\d+\\)\n$")};
}

void CWindowDetailsRoadTest::helpPrintsTheOptions()
{
    // The program prints what it takes, or its version, and ends; no window,
    // no file: the option is no file name.
    QFETCH(QString, option);
    QFETCH(QStringList, printedParts);
    QProcess program;
    program.start(QovBuildTree::qPath(QOV_ZTNV7), {option});
    const bool ended = program.waitForFinished(30000);
    if (!ended)
        program.kill();
    QVERIFY(ended);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QString printed = QString::fromLocal8Bit(program.readAllStandardOutput());
    for (const QString& part : printedParts)
        QVERIFY2(printed.contains(QRegularExpression(part)), qPrintable(part + QStringLiteral(" in: ") + printed));
}

void CWindowDetailsRoadTest::topBarCaptionsFollowTheWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("shown");
    QTest::newRow("1200: none") << 1200 << false;
    QTest::newRow("1201: all") << 1201 << true;
    QTest::newRow("1920: all, clear of their buttons") << 1920 << true;
}

void CWindowDetailsRoadTest::topBarCaptionsFollowTheWidth()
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

void CWindowDetailsRoadTest::cropBarKeepsItsSwitchesAt1400Pixels()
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
    QTest::keyClick(window.findChild<QGraphicsView*>(QStringLiteral("graphicsViewSingle"))->viewport(), Qt::Key_Escape);
    QTRY_VERIFY(CorrectionHost::instance().currentCorrectionUuid().isNull());
    window.resize(1600, 1000);
    m_session.settle();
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

void CWindowDetailsRoadTest::menuEntriesLightUpOnlyWhenTheyAct_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("lightsUp");
    // On a raw Save cannot act; Save As can.
    QTest::newRow("Save on a raw") << QByteArray("actionSave") << false;
    QTest::newRow("Save As") << QByteArray("actionSaveAs") << true;
}

void CWindowDetailsRoadTest::menuEntriesLightUpOnlyWhenTheyAct()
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

void CWindowDetailsRoadTest::controlsShowTheirPicturesAtRest()
{
    // Before the pointer comes near them: the frame's Rotate and the
    // texture's and light leak's Randomize show their picture, and a closed
    // list shows the arrow that says it opens.
    CMainWindow& window = *m_session.window;
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath(QovTest::CProgramSession::kSmallPhoto)));
    window.switchToSettingsTab();
    Ui_SettingsWidget& ui = *window.settingsWidget()->ui();
    QovTest::unfoldPalettes(*window.settingsWidget());
    ui.frameName->setValue(QStringLiteral("17"), true);
    ui.textureName->setValue(QStringLiteral("texture11"), true);
    ui.defectName->setValue(QStringLiteral("lightleak10"), true);
    m_session.settle();
    QTest::mouseMove(window.settingsWidget(), QPoint(1, 1));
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

void CWindowDetailsRoadTest::openLeavesNoResetArrowBehind()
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

void CWindowDetailsRoadTest::wheelLeavesNoResetArrowBehind()
{
    // The wheel brings another palette under a still pointer, which then
    // goes to the picture: no palette keeps its reset arrow or its hover
    // marker.
    CMainWindow& window = *m_session.window;
    QVERIFY(showUnfoldedPanel());
    CSettingsWidget& panel = *window.settingsWidget();
    Ui_SettingsWidget& ui = *panel.ui();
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
    for (const GroupBox* palette : panel.findChildren<GroupBox*>())
        if (palette->resetButton()->isPainted() && palette->resetButton()->isVisible())
            marked << palette->objectName();
    QVERIFY2(marked.isEmpty(), qPrintable(marked.join(QStringLiteral(", "))));
}

void CWindowDetailsRoadTest::photoShowsTheWhiteBalanceOfItsKind()
{
    // A JPEG, the first photo too, has "White Balance (RGB)"; a raw has
    // "White Balance (RAW)".
    CMainWindow& window = *m_session.window;
    QVERIFY(showUnfoldedPanel());
    Ui_SettingsWidget& ui = *window.settingsWidget()->ui();
    QVERIFY(ui.whiteBalanceRGBGroup->isVisible());
    QVERIFY(ui.whiteBalanceRawGroup->isHidden());
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath("canon_eos_6d_linear.dng")));
    QVERIFY(ui.whiteBalanceRawGroup->isVisible());
    QVERIFY(ui.whiteBalanceRGBGroup->isHidden());
    QVERIFY(showUnfoldedPanel());
    QVERIFY(ui.whiteBalanceRGBGroup->isVisible());
    QVERIFY(ui.whiteBalanceRawGroup->isHidden());
}

void CWindowDetailsRoadTest::preferencesTabsShowTheirWholeNames()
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

void CWindowDetailsRoadTest::theControlWorkedOnIsWhite()
{
    // The palette holding the slider the user moved last draws its title
    // white, and the list the user picked from last its text; the others
    // stay grey.
    CMainWindow& window = *m_session.window;
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath(QovTest::CProgramSession::kSmallPhoto)));
    window.switchToSettingsTab();
    QovTest::unfoldPalettes(*window.settingsWidget());
    Ui_SettingsWidget& ui = *window.settingsWidget()->ui();
    auto* exposure = window.settingsWidget()->findChild<CFloatSlider*>(QStringLiteral("brightnessSlider"));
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
    QTest::mouseMove(window.settingsWidget(), QPoint(1, 1));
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

void CWindowDetailsRoadTest::maskZoneUnderThePointerIsTinted()
{
    // With a mask to give a range to, the zone of the mask range under the
    // pointer turns reddish; it is grey again when the pointer leaves.
    CMainWindow& window = *m_session.window;
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath(QovTest::CProgramSession::kSmallPhoto)));
    window.switchToSettingsTab();
    CSettingsWidget& panel = *window.settingsWidget();
    QovTest::unfoldPalettes(panel);
    m_session.afterOf([&] { QTest::mouseClick(panel.luminosityWidget()->addButton(), Qt::LeftButton); });
    auto* zone = panel.findChild<QWidget*>(QStringLiteral("maskZone4"));
    QVERIFY(zone);
    // In the middle of the view, clear of the pinned category headers.
    SettingsScrollArea& area = *panel.ui()->colorEffectsScrollArea;
    area.ensureWidgetVisible(zone, 0, area.viewport()->height() / 2 - zone->height());
    QTRY_VERIFY(zone->isVisible() && zone->isEnabled());
    const auto corner = [zone] { return zone->grab().toImage().pixelColor(2, 2); };
    QTest::mouseMove(window.settingsWidget(), QPoint(1, 1));
    const QColor rest = corner();
    QCOMPARE(rest.red(), rest.blue());
    QTest::mouseMove(zone, zone->rect().center());
    QTRY_VERIFY(zone->underMouse());
    QTRY_COMPARE(corner(), QColor(rest.red() + 20, rest.green(), rest.blue()));
    QTest::mouseMove(window.settingsWidget(), QPoint(1, 1));
    QTRY_COMPARE(corner(), rest);
    panel.luminosityWidget()->clear();
}

void CWindowDetailsRoadTest::maskSliderSwitchesItsGroupsOn()
{
    // After the palette's reset switched everything in it off, a mask's
    // slider moved switches on its own group and the palette around it.
    CMainWindow& window = *m_session.window;
    QVERIFY(showUnfoldedPanel());
    CSettingsWidget& panel = *window.settingsWidget();
    Ui_SettingsWidget& ui = *panel.ui();
    addMask();
    m_session.afterOf([&] { ui.luminosityMasksGroup->resetSubControls(); });
    QVERIFY(!ui.localLightGroup->isEnableButtonPressed());
    addMask();
    m_session.afterOf([&] { ui.localExposure->slider()->setValue(30); });
    QVERIFY(ui.localLightGroup->isEnableButtonPressed());
    QVERIFY(ui.luminosityMasksGroup->isEnableButtonPressed());
    panel.luminosityWidget()->clear();
}

void CWindowDetailsRoadTest::maskWhiteBalanceSlidersShowTheirColours()
{
    // A mask's Temperature and Tint run over the colours they give, as the
    // picture's own do: blue to yellow, green to magenta.
    CMainWindow& window = *m_session.window;
    QVERIFY(showUnfoldedPanel());
    CSettingsWidget& panel = *window.settingsWidget();
    Ui_SettingsWidget& ui = *panel.ui();
    addMask();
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
    panel.luminosityWidget()->clear();
}

void CWindowDetailsRoadTest::paletteInViewStaysPut()
{
    // Palettes come and go above the one the user looks at: the film
    // rendering and colour palettes with the mode, the white balance
    // palettes with a raw after a JPEG. The palette in view stays where it
    // stands, and the palette that appears starts no scroll.
    CMainWindow& window = *m_session.window;
    QVERIFY(showUnfoldedPanel());
    CSettingsWidget& panel = *window.settingsWidget();
    Ui_SettingsWidget& ui = *panel.ui();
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
        QTRY_COMPARE(panel.isColorTab(), toColor);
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

void CWindowDetailsRoadTest::emptyRowsShowThePalette()
{
    // The gaps between the contrast palette's groups of sliders and around
    // the toning balance are empty: they show the palette, not a bar.
    CMainWindow& window = *m_session.window;
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath(QovTest::CProgramSession::kSmallPhoto)));
    window.switchToSettingsTab();
    Ui_SettingsWidget& ui = *window.settingsWidget()->ui();
    QovTest::unfoldPalettes(*window.settingsWidget());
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

void CWindowDetailsRoadTest::theRoadLogsNoBugLine()
{
    // Nothing on the road above logged a fault of the program.
    QStringList faults;
    const QStringList lines = m_log.text().split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.contains(QLatin1String("Bug!!!"), Qt::CaseInsensitive) || line.contains(QLatin1String("ASSERT")))
            faults << line;
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QOV_TEST_MAIN(CWindowDetailsRoadTest)
#include "tst_windowDetailsRoad.moc"
