// The browser on the road in the real window, on the real engine: a start
// without a file shows the pictures folder (the repository's photos and a
// damaged JPEG) with thumbnails and the placeholder; a file copied in
// appears; the sort menu and the size slider rearrange the grid; a double
// click opens the editor, the next-image command walks the grid's order,
// an image saved over itself is loaded again in the grid, the browser
// command returns, to the folder of a photo opened from elsewhere; Delete moves a file to the trash and its row
// goes; a name edited in the grid renames the file; the recent images show
// the image opened (under its new name), open it in the editor again and
// are cleared by the button's "Clear", follow the sort menu, have the
// path bar name the folder of the one chosen and hide the folder tree; the folder tree selects the shown folder, lists a folder made on
// disk, and a click on it shows that folder in the grid; the top bar's
// editing commands show only on the editor; the shown folder renamed or
// removed on disk reaches the recent folders.

#include <programWindow.h>

#include <balloonMenu/balloonMenu.h>
#include <linkButtons/vq5LinkButton.h>

#include "../../../Corlune/modules/fileBrowser/browserTestFiles.h"

#include <dirView/FolderTreeView.h>
#include <dirView/models/FolderTreeModel.h>
#include <fileBrowser/FileBrowserTypes.h>
#include <fileBrowser/FolderPathWidget.h>
#include <fileBrowser/views/FileBrowserView.h>
#include <fileBrowserInfoWidget/fileBrowserInfoWidget.h>
#include <linkButtons/vq5ToolButton.h>
#include <mainWindow/FileBrowserPage.h>
#include <mainWindow/fileBrowserToolbarResizeWidget.h>
#include <modalAnswerer.h>
#include <previewViews/BaseTintoraDelegate.h>
#include <uiControls/FileBrowserButton.h>
#include <fileBrowser/views/RecentFilesView.h>

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <shellServices/RecentFiles.h>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

const QStringList kPhotos{"canon_eos_6d_adobergb_small.jpg", "canon_eos_1000d_orient6.jpg",
                          "fujifilm_finepix_f40fd.jpg", "flower_rgb16_small.tif", "canon_eos_d30.crw"};
const char* const kDamaged = "damaged.jpg";

QModelIndex rowNamed(const CFileBrowserView& view, const QString& name)
{
    return BrowserTest::rowNamed(*view.model(), name);
}

// Distinct colours in the picture part of a cell as painted: an empty cell has one or two.
int coloursInCell(CFileBrowserView& view, const QModelIndex& index)
{
    const QRect cell = view.visualRect(index);
    const QRect picture = cell.adjusted(cell.width() / 4, cell.height() / 4, -cell.width() / 4, -cell.height() / 3);
    const QImage shown = view.viewport()->grab(picture).toImage().convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            colours.insert(shown.pixel(x, y));
    return colours.size();
}

// Opens the sort button's balloon menu with a click, as the user does; null
// when it did not open as the browser's sort menu.
QMenu* openSortMenu(CFileBrowserPage& page)
{
    CVQ5LinkButton* button = page.sortButton();
    if (button->objectName() != QLatin1String("fileBrowserSortButton"))
        return nullptr;
    QTest::mouseClick(button, Qt::LeftButton);
    QMenu* menu = button->menu();
    if (!menu || !menu->isVisible() || menu->objectName() != QLatin1String("FileBrowserBalloonMenu"))
        return nullptr;
    return menu;
}

// Closes the sort menu; the window it opened over is the active one again
// (the offscreen platform does not give activation back by itself), so the
// browser's own keys reach it.
void closeSortMenu(CFileBrowserPage& page)
{
    page.sortButton()->hideMenu();
    QWidget* window = page.sortButton()->window();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// Chooses the sort menu's entry of that text; false when there is none.
bool chooseSortEntry(CFileBrowserPage& page, const QString& text)
{
    QMenu* menu = openSortMenu(page);
    if (!menu)
        return false;
    const auto actions = menu->actions();
    const auto entry = std::find_if(actions.cbegin(), actions.cend(),
                                    [&text](const QAction* action) { return action->text() == text; });
    if (entry != actions.cend())
        (*entry)->trigger();
    closeSortMenu(page);
    return entry != actions.cend();
}

// The entries the sort menu shows checked when it opens.
QStringList checkedSortEntries(CFileBrowserPage& page)
{
    QMenu* menu = openSortMenu(page);
    if (!menu)
        return {QStringLiteral("(no sort menu)")};
    QStringList checked;
    for (const QAction* action : menu->actions())
        if (action->isChecked())
            checked << action->text();
    closeSortMenu(page);
    return checked;
}

} // namespace

class CFileBrowserRoadTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { m_session.stop(); }
    void startWithoutAFileShowsThePicturesFolder();
    void learningPanelMakesRoomInTheBottomBar();
    void thumbnailsAndThePlaceholderShow();
    void aFileCopiedInAppears();
    void emptyGridsSaySo();
    void sortMenuOrdersTheGrid_data();
    void sortMenuOrdersTheGrid();
    void sizeSliderSetsTheColumns();
    void doubleClickOpensTheEditorAndTheBrowserReturns();
    void photoOpenedFromElsewhereIsWhereTheBrowserReturns();
    void deleteMovesTheFileToTheTrash();
    void nameEditedInTheGridRenamesTheFile();
    void recentImagesOpenTheEditorAgainAndClear();
    void recentImagesFollowTheSortMenuAndNameTheirFolder();
    void folderTreeFollowsAndBrowses();
    void shownFolderRenamedOrRemovedReachesTheRecentFolders();
    void eachNewFolderIsOneFolderChange();

private:
    CFileBrowserView* view() const { return m_page->folderView(); }
    // The top bar's buttons that show (the main menu button aside).
    QStringList shownTopBarButtons() const;
    QStringList recentFolders() const;
    // The recent images' list (not the recent folders', a kind of it).
    CRecentFiles* recentImages() const;

    QovTest::CProgramSession m_session;
    QString m_pictures;
    CFileBrowserPage* m_page = nullptr;
    // The files whose preview, or full decode, the grid said had arrived.
    QStringList m_previewsLoaded;
    QStringList m_fullDecodesLoaded;
};

void CFileBrowserRoadTest::initTestCase()
{
    m_pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QVERIFY(!m_pictures.isEmpty());
    for (const QString& name : kPhotos)
        QVERIFY(QovTest::writeFile(m_pictures + "/" + name,
                                   QovTest::readFile(QovTest::CProgramSession::photoPath(name.toUtf8().constData()))));
    // Its header reads, its picture does not.
    const QByteArray whole = QovTest::readFile(QovTest::CProgramSession::photoPath("canon_eos_6d_adobergb_small.jpg"));
    QVERIFY(QovTest::writeFile(m_pictures + "/" + kDamaged, whole.left(whole.size() / 5)));
    m_pictures = QFileInfo(m_pictures).canonicalFilePath();

    // The program's own style and fonts, as the browser meets them.
    QovTest::CProgramSession::startLook();
    CMainWindowOptions options;
    options.showFileBrowser = true;
    auto page = std::make_unique<CFileBrowserPage>();
    m_page = page.get();
    QSignalSpy scanned(m_page->folderView(), &CFileBrowserView::dirScanFinished);
    // Named as the grid shows the row at that moment.
    const auto nameOf = [this](int row) {
        return m_page->folderView()->model()->index(row, 0).data(FileBrowser::FileNameRole).toString();
    };
    connect(m_page->folderView(), &CFileBrowserView::exifImageLoaded, this,
            [this, nameOf](int row) { m_previewsLoaded << nameOf(row); });
    connect(m_page->folderView(), &CFileBrowserView::hiResImageLoaded, this,
            [this, nameOf](int row) { m_fullDecodesLoaded << nameOf(row); });
    m_session.fileBrowserPage = std::move(page);
    m_session.start(options);
    QVERIFY(scanned.size() > 0 || scanned.wait(QovTest::CProgramSession::kWaitMs));
}

QStringList CFileBrowserRoadTest::shownTopBarButtons() const
{
    auto* bar = m_session.window->findChild<QWidget*>(QStringLiteral("widgetToolBar"));
    if (!bar)
        return {QStringLiteral("no top bar")};
    QStringList shown;
    for (const QAbstractButton* button : bar->findChildren<QAbstractButton*>())
        if (!button->objectName().startsWith(QLatin1String("mainMenu")) && button->isVisibleTo(bar))
            shown << (button->objectName().isEmpty() ? button->toolTip() : button->objectName());
    return shown;
}

CRecentFiles* CFileBrowserRoadTest::recentImages() const
{
    for (CRecentFiles* list : m_session.window->findChildren<CRecentFiles*>())
        if (list->metaObject() == &CRecentFiles::staticMetaObject)
            return list;
    return nullptr;
}

QStringList CFileBrowserRoadTest::recentFolders() const
{
    QStringList folders;
    if (const auto* menu = m_session.window->findChild<CRecentFolders*>())
        for (const QString& folder : menu->files())
            folders << QDir::cleanPath(folder);
    return folders;
}

void CFileBrowserRoadTest::startWithoutAFileShowsThePicturesFolder()
{
    QVERIFY(m_session.window->isFileBrowserShown());
    QVERIFY(!m_session.window->hasImage());
    QCOMPARE(QFileInfo(view()->currentDirectory()).canonicalFilePath(), m_pictures);
    QCOMPARE(QFileInfo(m_page->pathBar()->currentPath()).canonicalFilePath(), m_pictures);
    QStringList names;
    for (int row = 0; row < view()->model()->rowCount(); ++row)
        names << view()->model()->index(row, 0).data(FileBrowser::FileNameRole).toString();
    names.sort();
    QStringList expected = kPhotos;
    expected << kDamaged;
    expected.sort();
    QCOMPARE(names, expected);
    // The editing commands wait for a photo: the browser shows none of them.
    QVERIFY2(shownTopBarButtons().isEmpty(), qPrintable(shownTopBarButtons().join(", ")));
}

void CFileBrowserRoadTest::learningPanelMakesRoomInTheBottomBar()
{
    // The first opening of the session offers the panel left of the grids; the bottom bar under
    // both starts its path after the panel's room and takes it back when the panel is closed.
    CFileBrowserInfoWidget* panel = m_session.window->learningPanel();
    CFileBrowserToolbarResizeWidget* room = m_session.window->learningPanelRoom();
    QVERIFY(panel && room);
    QTRY_VERIFY(panel->isVisible());
    QWidget* window = m_session.window.get();
    const auto inWindow = [window](const QWidget* widget) {
        return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    };
    const QRect shown = inWindow(panel);
    QVERIFY(shown.right() < inWindow(view()).left());
    QVERIFY(shown.bottom() < inWindow(m_page->pathBar()->parentWidget()).top());
    QTRY_COMPARE(room->width(), CFileBrowserToolbarResizeWidget::kPanelRoom);
    QVERIFY(m_page->pathBar()->x() >= CFileBrowserToolbarResizeWidget::kPanelRoom);
    // Its near-black ground shows behind its parts too, and its accent bar runs its whole height.
    const QImage look = panel->grab().toImage();
    const QWidget* academy = panel->findChild<QWidget*>(QStringLiteral("widgetAcademy"));
    QVERIFY(academy);
    const QPoint aboveAcademy = academy->mapTo(panel, QPoint(academy->width() / 2, -20));
    const QPoint academyMargin = academy->mapTo(panel, QPoint(academy->width() - 10, academy->height() / 2));
    for (const QPoint& ground : {aboveAcademy, academyMargin})
        QCOMPARE(look.pixelColor(ground).name(), QStringLiteral("#030303"));
    for (const int y : {2, look.height() - 3}) {
        const QColor bar = look.pixelColor(2, y);
        QVERIFY2(bar.red() > 120 && bar.blue() < 60, qPrintable(QStringLiteral("%1 at %2").arg(bar.name()).arg(y)));
    }

    QSignalSpy visibility(panel, &CFileBrowserInfoWidget::visibilityChanged);
    QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(panel->isHidden());
    QCOMPARE(visibility.size(), 1);
    QCOMPARE(visibility.at(0).at(0).toBool(), false);
    QCOMPARE(QOV_ztnv7::CSettings().value(QLatin1String(ApplicationSettingsKeys::kShowFileBrowserSidebar)).toBool(),
             false);
    QTRY_COMPARE(room->width(), 0);
    QTRY_VERIFY(m_page->pathBar()->x() < CFileBrowserToolbarResizeWidget::kPanelRoom);
}

void CFileBrowserRoadTest::thumbnailsAndThePlaceholderShow()
{
    view()->setColumnsCount(4);
    const QModelIndex damaged = rowNamed(*view(), kDamaged);
    const QModelIndex photo = rowNamed(*view(), "fujifilm_finepix_f40fd.jpg");
    QVERIFY(damaged.isValid() && photo.isValid());
    view()->scrollTo(photo);
    QTRY_VERIFY_WITH_TIMEOUT(photo.data(FileBrowser::ThumbnailStateRole).toInt() >= FileBrowser::Preview
                                 && photo.data(FileBrowser::ThumbnailStateRole).toInt() <= FileBrowser::Full,
                             QovTest::CProgramSession::kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(damaged.data(FileBrowser::ThumbnailStateRole).toInt(), int(FileBrowser::Failed),
                              QovTest::CProgramSession::kWaitMs);
    view()->scrollTo(photo);
    QTRY_VERIFY(coloursInCell(*view(), photo) > 100);
    view()->scrollTo(damaged);
    // The placeholder: a drawing of a few colours, not the empty cell.
    QTRY_VERIFY(coloursInCell(*view(), damaged) > 2);
    // The grid tells each picture as it arrives, naming its own row; a file
    // that cannot be shown is never told.
    view()->scrollTo(photo);
    QTRY_COMPARE_WITH_TIMEOUT(photo.data(FileBrowser::ThumbnailStateRole).toInt(), int(FileBrowser::Full),
                              QovTest::CProgramSession::kWaitMs);
    QVERIFY2(m_previewsLoaded.contains("fujifilm_finepix_f40fd.jpg"), qPrintable(m_previewsLoaded.join(", ")));
    QVERIFY2(m_fullDecodesLoaded.contains("fujifilm_finepix_f40fd.jpg"), qPrintable(m_fullDecodesLoaded.join(", ")));
    QVERIFY(!m_fullDecodesLoaded.contains(kDamaged));
    QVERIFY(!(m_previewsLoaded + m_fullDecodesLoaded).contains(QString()));
}

void CFileBrowserRoadTest::aFileCopiedInAppears()
{
    QVERIFY(QFile::copy(QovTest::CProgramSession::photoPath("olympus_c7070wz_rgb8.tif"), m_pictures + "/copied.tif"));
    QTRY_VERIFY_WITH_TIMEOUT(rowNamed(*view(), "copied.tif").isValid(), 5000);
}

// Pixels of the grey the empty grids write their line in.
int textPixels(QAbstractItemView& grid)
{
    const QImage shown = grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            count += std::abs(qGray(shown.pixel(x, y)) - 80) <= 6 ? 1 : 0;
    return count;
}

void CFileBrowserRoadTest::emptyGridsSaySo()
{
    // A folder without images says so once its scan is over, and so does an
    // empty history (else the grids show only their ground).
    const QString empty = QovTest::scratchFolder("no images here");
    QSignalSpy scanned(view(), &CFileBrowserView::dirScanFinished);
    m_page->enter(empty);
    QVERIFY(scanned.size() > 0 || scanned.wait(QovTest::CProgramSession::kWaitMs));
    QCOMPARE(view()->model()->rowCount(), 0);
    QTRY_VERIFY(textPixels(*view()) > 200);

    CFileBrowserButton* button = m_page->recentButton();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, button->height() / 2));
    CRecentFilesView* recent = m_page->recentView();
    QTRY_VERIFY(recent->isVisible());
    QCOMPARE(recent->model()->rowCount(), 0);
    QTRY_VERIFY(textPixels(*recent) > 200);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, button->height() / 2));
    QTRY_VERIFY(view()->isVisible());

    scanned.clear();
    m_page->enter(m_pictures);
    QVERIFY(scanned.size() > 0 || scanned.wait(QovTest::CProgramSession::kWaitMs));
    QVERIFY(view()->model()->rowCount() > 0);
}

void CFileBrowserRoadTest::sortMenuOrdersTheGrid_data()
{
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("names, descending") << QStringList{"Alphabetical order", "Descending"}
                                       << QStringList{"olympus_c7070wz_rgb8.tif",
                                                      "fujifilm_finepix_f40fd.jpg",
                                                      "flower_rgb16_small.tif",
                                                      "damaged.jpg",
                                                      "copied.tif",
                                                      "canon_eos_d30.crw",
                                                      "canon_eos_6d_adobergb_small.jpg",
                                                      "canon_eos_1000d_orient6.jpg"};
    QTest::newRow("types, ascending: JPEG, raw, TIFF, names within") << QStringList{"File type", "Ascending"}
                                                                     << QStringList{"canon_eos_1000d_orient6.jpg",
                                                                                    "canon_eos_6d_adobergb_small.jpg",
                                                                                    "damaged.jpg",
                                                                                    "fujifilm_finepix_f40fd.jpg",
                                                                                    "canon_eos_d30.crw",
                                                                                    "copied.tif",
                                                                                    "flower_rgb16_small.tif",
                                                                                    "olympus_c7070wz_rgb8.tif"};
}

void CFileBrowserRoadTest::sortMenuOrdersTheGrid()
{
    QFETCH(QStringList, choices);
    QFETCH(QStringList, order);
    QVERIFY(QFile::exists(m_pictures + "/olympus_c7070wz_rgb8.tif")
            || QFile::copy(QovTest::CProgramSession::photoPath("olympus_c7070wz_rgb8.tif"),
                           m_pictures + "/olympus_c7070wz_rgb8.tif"));
    QTRY_COMPARE_WITH_TIMEOUT(view()->model()->rowCount(), order.size(), 5000);
    const auto choose = [this](const QString& text) { return chooseSortEntry(*m_page, text); };

    for (const QString& choice : choices)
        QVERIFY2(choose(choice), qPrintable(choice));

    QStringList shown;
    for (int row = 0; row < view()->model()->rowCount(); ++row)
        shown << view()->model()->index(row, 0).data(FileBrowser::FileNameRole).toString();
    QCOMPARE(shown, order);
    // Opened again, the menu shows the order chosen.
    QCOMPARE(checkedSortEntries(*m_page), choices);
    QVERIFY(choose("Alphabetical order") && choose("Ascending"));
}

void CFileBrowserRoadTest::sizeSliderSetsTheColumns()
{
    const int width = view()->availableViewportWidth();
    for (const int columns : {3, 7, 6}) {
        m_page->setThumbnailColumns(columns);
        QCOMPARE(view()->currentColumnsCount(), columns);
        QCOMPARE(view()->gridSize().width(), view()->fittedVignetteSize(width / columns));
    }
    // A new width keeps the columns and tells the cells' new side.
    m_page->sizeSlider()->setValue(12 - 5, true); // the slider gives the thumbnails' size: 12 less the columns
    m_session.settle();
    QSignalSpy resized(view(), &CFileBrowserView::vigntetteSizeChanged);
    const int before = view()->gridSize().width();
    QWidget* window = m_session.window.get();
    window->resize(window->width() - 120, window->height());
    QTRY_VERIFY(!resized.isEmpty());
    QCOMPARE(view()->currentColumnsCount(), 5);
    QCOMPARE(resized.constLast().at(0).toInt(), view()->gridSize().width());
    QCOMPARE(resized.constFirst().at(1).toInt(), before);
    QVERIFY(view()->gridSize().width() < before);
    window->resize(window->width() + 120, window->height());
    QTRY_COMPARE(view()->gridSize().width(), before);
    m_page->sizeSlider()->setValue(12 - 6, true);
    // The size is kept: the next run's browser shows as many columns.
    QCOMPARE(QOV_ztnv7::CSettings().value(QLatin1String(MainWindowSettingsKeys::kFileBrowserThumbnailSize)).toInt(),
             12 - 6);
    const CFileBrowserPage nextRun;
    QCOMPARE(nextRun.thumbnailColumns(), 6);
}

void CFileBrowserRoadTest::doubleClickOpensTheEditorAndTheBrowserReturns()
{
    const QModelIndex first = view()->model()->index(0, 0);
    const QString firstPath = first.data(FileBrowser::FilePathRole).toString();
    const QString secondPath = view()->model()->index(1, 0).data(FileBrowser::FilePathRole).toString();
    view()->scrollTo(first);
    const QRect cell = view()->visualRect(first);
    // The second image's full thumbnail lands while the grid shows: leaving
    // the browser pauses its loads, and the save below starts from it.
    const QPersistentModelIndex saved = rowNamed(*view(), QFileInfo(secondPath).fileName());
    QTRY_COMPARE_WITH_TIMEOUT(saved.data(FileBrowser::ThumbnailStateRole).toInt(), int(FileBrowser::Full),
                              QovTest::CProgramSession::kWaitMs);
    QSignalSpy shown(m_session.window.get(), &CMainWindow::firstPreviewShown);

    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, cell.center() - QPoint(0, cell.height() / 4));

    QVERIFY(shown.size() > 0 || shown.wait(QovTest::CProgramSession::kWaitMs));
    QVERIFY(!m_session.window->isFileBrowserShown());
    QCOMPARE(QFileInfo(m_session.window->openedPath()).canonicalFilePath(), QFileInfo(firstPath).canonicalFilePath());
    // Back on the editor, its commands are back in the top bar.
    QVERIFY2(shownTopBarButtons().size() >= 5, qPrintable(shownTopBarButtons().join(", ")));
    m_session.settle();

    // The next image is the grid's next row.
    shown.clear();
    QovTest::windowAction(*m_session.window, "actionActionOpenNextFile")->trigger();
    QVERIFY(shown.size() > 0 || shown.wait(QovTest::CProgramSession::kWaitMs));
    QCOMPARE(QFileInfo(m_session.window->openedPath()).canonicalFilePath(), QFileInfo(secondPath).canonicalFilePath());
    m_session.settle();

    // Turned and saved over itself: its thumbnail in the grid is loaded
    // again. (Saved unchanged, the file is left as it is.)
    QCOMPARE(saved.data(FileBrowser::ThumbnailStateRole).toInt(), int(FileBrowser::Full));
    QVERIFY(
        !m_session.afterOf([&] { QovTest::windowAction(*m_session.window, "actionRotateRight")->trigger(); }).isNull());
    QovTest::windowAction(*m_session.window, "actionSave")->trigger();
    QCOMPARE(saved.data(FileBrowser::ThumbnailStateRole).toInt(), int(FileBrowser::Outdated));

    // (While the engine renders the save, the command waits for it.)
    QovTest::windowAction(*m_session.window, "actionReturnToFileBrowser")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(m_session.window->isFileBrowserShown(), QovTest::CProgramSession::kWaitMs);
    QVERIFY(!m_session.window->hasImage());
    QVERIFY2(shownTopBarButtons().isEmpty(), qPrintable(shownTopBarButtons().join(", ")));
    QCOMPARE(QFileInfo(view()->currentDirectory()).canonicalFilePath(), m_pictures);
    QTRY_COMPARE_WITH_TIMEOUT(saved.data(FileBrowser::ThumbnailStateRole).toInt(), int(FileBrowser::Full),
                              QovTest::CProgramSession::kWaitMs);
}

void CFileBrowserRoadTest::photoOpenedFromElsewhereIsWhereTheBrowserReturns()
{
    // A photo of another folder than the shown one (opened from the open
    // dialog, a drop, the command line): the browser comes back to its
    // folder, which is a recent folder now.
    const QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString photo = elsewhere.filePath(QStringLiteral("elsewhere.jpg"));
    QVERIFY(QovTest::writeFile(photo, QovTest::readFile(QovTest::CProgramSession::photoPath("canon_eos_6d_adobergb_small.jpg"))));
    const QString folder = QFileInfo(elsewhere.path()).canonicalFilePath();
    QVERIFY(m_session.window->isFileBrowserShown());
    QVERIFY(m_session.open(photo));
    const QStringList folders = recentFolders();
    QVERIFY2(std::any_of(folders.begin(), folders.end(),
                         [&folder](const QString& shown) { return QFileInfo(shown).canonicalFilePath() == folder; }),
             qPrintable(folders.join(", ")));

    QovTest::windowAction(*m_session.window, "actionReturnToFileBrowser")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(m_session.window->isFileBrowserShown(), QovTest::CProgramSession::kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(view()->currentDirectory()).canonicalFilePath(), folder, 5000);

    // Back to the pictures for the rows that follow, whose recent images
    // are the pictures' own.
    CRecentFiles* recent = recentImages();
    QVERIFY(recent);
    recent->removeFile(photo);
    QSignalSpy scanned(view(), &CFileBrowserView::dirScanFinished);
    QVERIFY(view()->setDirectory(m_pictures));
    QVERIFY(scanned.size() > 0 || scanned.wait(QovTest::CProgramSession::kWaitMs));
}

void CFileBrowserRoadTest::deleteMovesTheFileToTheTrash()
{
    const QString name = "canon_eos_1000d_orient6.jpg";
    const QModelIndex row = rowNamed(*view(), name);
    QVERIFY(row.isValid());
    view()->setFocus();
    view()->setCurrentIndex(row);
    QovTest::CModalAnswerer answerer;
    answerer.press(QStringLiteral("Yes"), "delete this image");

    QTest::keyClick(view(), Qt::Key_Delete);

    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
    QVERIFY(!QFileInfo::exists(m_pictures + "/" + name));
    QVERIFY(QFileInfo::exists(trash + "/files/" + name));
    QVERIFY(QFileInfo::exists(trash + "/info/" + name + ".trashinfo"));
    QTRY_VERIFY(!rowNamed(*view(), name).isValid());
}

void CFileBrowserRoadTest::nameEditedInTheGridRenamesTheFile()
{
    // Opened in the editor above: one of the recent images.
    const QString name = "canon_eos_6d_adobergb_small.jpg";
    const QModelIndex row = rowNamed(*view(), name);
    QVERIFY(row.isValid());
    view()->scrollTo(row);
    auto* delegate = qobject_cast<CBaseTintoraDelegate*>(view()->itemDelegate());
    QVERIFY(delegate);

    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, delegate->textRect(view()->visualRect(row)).center());
    QLineEdit* editor = nullptr;
    QTRY_VERIFY((editor = view()->findChild<QLineEdit*>()) != nullptr && editor->isVisible());
    editor->selectAll();
    QTest::keyClicks(editor, "six d");
    QTest::keyClick(editor, Qt::Key_Return);

    QTRY_VERIFY(QFile::exists(m_pictures + "/six d.jpg"));
    QVERIFY(!QFile::exists(m_pictures + "/" + name));
    QTRY_VERIFY(rowNamed(*view(), "six d.jpg").isValid());
    QVERIFY(!rowNamed(*view(), name).isValid());
}

void CFileBrowserRoadTest::recentImagesOpenTheEditorAgainAndClear()
{
    CFileBrowserButton* button = m_page->recentButton();
    QVERIFY(button && button->isVisible());
    QCOMPARE(button->primaryText(), QStringLiteral("Recent images"));
    const QPoint onPrimaryText(10, button->height() / 2);
    CRecentFilesView* recent = m_page->recentView();

    QTest::mouseClick(button, Qt::LeftButton, {}, onPrimaryText);

    QVERIFY(button->isChecked());
    QTRY_VERIFY(recent->isVisible() && !view()->isVisible());
    // The image opened and deleted is gone from the history; the one
    // renamed follows its new name.
    QTRY_COMPARE_WITH_TIMEOUT(recent->model()->rowCount(), 1, 5000);
    const QPersistentModelIndex cell = recent->model()->index(0, 0);
    QTRY_COMPARE(QFileInfo(cell.data(FileBrowser::FilePathRole).toString()).canonicalFilePath(),
                 m_pictures + "/six d.jpg");
    QTRY_VERIFY_WITH_TIMEOUT(!cell.data(Qt::DecorationRole).value<QPixmap>().isNull(),
                             QovTest::CProgramSession::kWaitMs);

    // Back to the editor from the recent images, and back to the browser.
    QSignalSpy shown(m_session.window.get(), &CMainWindow::firstPreviewShown);
    const QRect area = recent->visualRect(cell);
    QTest::mouseDClick(recent->viewport(), Qt::LeftButton, {}, area.center() - QPoint(0, area.height() / 4));
    QVERIFY(shown.size() > 0 || shown.wait(QovTest::CProgramSession::kWaitMs));
    QVERIFY(!m_session.window->isFileBrowserShown());
    QCOMPARE(QFileInfo(m_session.window->openedPath()).canonicalFilePath(), m_pictures + "/six d.jpg");
    m_session.settle();
    QovTest::windowAction(*m_session.window, "actionReturnToFileBrowser")->trigger();
    QVERIFY(m_session.window->isFileBrowserShown());
    QTRY_VERIFY(view()->isVisible());
    QVERIFY(!button->isChecked());

    // "Clear" empties the history, and only that: the grid stays as it is.
    QTest::mouseClick(button, Qt::LeftButton, {}, onPrimaryText);
    QTRY_COMPARE(recent->model()->rowCount(), 1);
    QLabel* clear = button->secondaryLabel();
    QCOMPARE(clear->text(), QStringLiteral("Clear"));
    const QPoint onClear(clear->width() - 3, clear->height() / 2);
    QTest::mousePress(clear, Qt::LeftButton, {}, onClear);
    QTest::mouseRelease(clear, Qt::LeftButton, {}, onClear);
    QVERIFY(button->isChecked());
    QCOMPARE(recent->model()->rowCount(), 0);
    QTest::mouseClick(button, Qt::LeftButton, {}, onPrimaryText);
    QTest::mouseClick(button, Qt::LeftButton, {}, onPrimaryText);
    QCOMPARE(recent->model()->rowCount(), 0); // read from the emptied list
    // While they show, the recent images follow the list as it changes.
    CRecentFiles* history = recentImages();
    QVERIFY(history);
    history->addFile(m_pictures + "/six d.jpg");
    QTRY_COMPARE(recent->model()->rowCount(), 1);
    history->clear();
    QTRY_COMPARE(recent->model()->rowCount(), 0);
    QTest::mouseClick(button, Qt::LeftButton, {}, onPrimaryText);
    QTRY_VERIFY(view()->isVisible());
}

void CFileBrowserRoadTest::recentImagesFollowTheSortMenuAndNameTheirFolder()
{
    const QString elsewhere = QFileInfo(QovTest::scratchFolder("recent elsewhere")).canonicalFilePath();
    QVERIFY(QFile::copy(QovTest::CProgramSession::photoPath("canon_eos_1000d_orient6.jpg"), elsewhere + "/alpha.jpg"));
    CRecentFiles* history = recentImages();
    QVERIFY(history && history->files().isEmpty());
    history->addFile(elsewhere + "/alpha.jpg");
    history->addFile(m_pictures + "/fujifilm_finepix_f40fd.jpg");
    CFileBrowserButton* button = m_page->recentButton();
    CRecentFilesView* recent = m_page->recentView();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, button->height() / 2));
    QTRY_COMPARE(recent->model()->rowCount(), 2);
    QVERIFY(!m_page->folderTree()->isVisible()); // the folder's grid's alone
    const auto shownNames = [recent] {
        QStringList names;
        for (int row = 0; row < recent->model()->rowCount(); ++row)
            names << recent->model()->index(row, 0).data(FileBrowser::FileNameRole).toString();
        return names;
    };
    QCOMPARE(shownNames(), (QStringList{"alpha.jpg", "fujifilm_finepix_f40fd.jpg"}));

    QVERIFY(chooseSortEntry(*m_page, "Descending"));
    QCOMPARE(shownNames(), (QStringList{"fujifilm_finepix_f40fd.jpg", "alpha.jpg"}));
    QVERIFY(chooseSortEntry(*m_page, "Ascending"));

    // The path bar names the folder of the image chosen, and the grid's
    // folder again on the folder's grid.
    recent->setCurrentIndex(recent->model()->index(0, 0));
    QCOMPARE(QDir::cleanPath(m_page->pathBar()->currentPath()), elsewhere);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, button->height() / 2));
    QTRY_VERIFY(view()->isVisible());
    QCOMPARE(QFileInfo(m_page->pathBar()->currentPath()).canonicalFilePath(), m_pictures);
    QVERIFY(m_page->folderTree()->isVisible());

    // The folder of a recent image renamed by another program: the history follows it there.
    const QString movedAway = elsewhere + " moved";
    QVERIFY(QDir().rename(elsewhere, movedAway));
    QTRY_VERIFY_WITH_TIMEOUT(history->files().contains(movedAway + "/alpha.jpg"), 5000);
    QVERIFY(!history->files().contains(elsewhere + "/alpha.jpg"));
}

void CFileBrowserRoadTest::folderTreeFollowsAndBrowses()
{
    CFolderTreeView* tree = m_page->folderTree();
    QVERIFY(tree && tree->isVisible());
    auto* model = qobject_cast<CFolderTreeModel*>(tree->model());
    QVERIFY(model);
    QTRY_COMPARE_WITH_TIMEOUT(tree->currentIndex(), model->findIndex(m_pictures), QovTest::CProgramSession::kWaitMs);
    QVERIFY(tree->currentIndex().isValid());

    const QString made = m_pictures + "/made later";
    QVERIFY(QDir().mkpath(made));
    QVERIFY(QFile::copy(QovTest::CProgramSession::photoPath("fujifilm_finepix_f40fd.jpg"), made + "/inside.jpg"));
    QTRY_VERIFY_WITH_TIMEOUT(model->findIndex(made).isValid(), 5000);
    const QModelIndex madeRow = model->findIndex(made);
    tree->scrollTo(madeRow);
    // A folder without subfolders has a plain margin, with no box or dotted
    // line of the style; the shown folder, open, has its mark.
    QTRY_VERIFY_WITH_TIMEOUT(!model->hasChildren(madeRow), 5000);
    const auto coloursBefore = [tree](const QModelIndex& row) {
        const QRect item = tree->visualRect(row);
        const QImage shown =
            tree->viewport()
                ->grab(QRect(item.left() - tree->indentation(), item.top(), tree->indentation(), item.height()))
                .toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                colours.insert(shown.pixel(x, y));
        return colours.size();
    };
    QTRY_COMPARE(coloursBefore(madeRow), 1);
    QVERIFY(tree->isExpanded(model->findIndex(m_pictures)));
    QVERIFY(coloursBefore(model->findIndex(m_pictures)) > 2);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(madeRow).center());
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(view()->currentDirectory()).canonicalFilePath(), made, 5000);
    QCOMPARE(QFileInfo(m_page->pathBar()->currentPath()).canonicalFilePath(), made);
    QTRY_VERIFY_WITH_TIMEOUT(rowNamed(*view(), "inside.jpg").isValid(), QovTest::CProgramSession::kWaitMs);
}

void CFileBrowserRoadTest::shownFolderRenamedOrRemovedReachesTheRecentFolders()
{
    const QString made = m_pictures + "/made later";
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(view()->currentDirectory()).canonicalFilePath(), made, 5000);
    QTRY_VERIFY(recentFolders().contains(made));

    const QString renamed = m_pictures + "/renamed on disk";
    QVERIFY(QDir().rename(made, renamed));

    QTRY_COMPARE_WITH_TIMEOUT(view()->currentDirectory(), renamed, 5000);
    QTRY_VERIFY(recentFolders().contains(renamed));
    QVERIFY(!recentFolders().contains(made));
    QCOMPARE(QDir::cleanPath(m_page->pathBar()->currentPath()), renamed);
    const QModelIndex inside = rowNamed(*view(), "inside.jpg");
    QVERIFY(inside.isValid());
    QCOMPARE(inside.data(FileBrowser::FilePathRole).toString(), renamed + "/inside.jpg");

    // Removed: the window says so and shows the pictures folder instead.
    QovTest::CModalAnswerer answerer;
    answerer.press(QMessageBox::Ok, QStringLiteral("no longer reachable"));
    QVERIFY(QDir(renamed).removeRecursively());
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(view()->currentDirectory()).canonicalFilePath(), m_pictures, 5000);
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QVERIFY(!recentFolders().contains(renamed));
    const QStringList folders = recentFolders();
    QVERIFY(std::any_of(folders.begin(), folders.end(),
                        [this](const QString& folder) { return QFileInfo(folder).canonicalFilePath() == m_pictures; }));
}

// The page tells its owner each time the path bar moves to another folder
// (the window then forgets the calibration modules remembered per image).
void CFileBrowserRoadTest::eachNewFolderIsOneFolderChange()
{
    const QString other = m_pictures + "/another folder";
    QVERIFY(QDir().mkpath(other));
    CFileBrowserPage page;
    const std::unique_ptr<QWidget> widget(page.takeWidget());
    int changes = 0;
    SFileBrowserPageHooks hooks;
    hooks.folderChanged = [&changes] { ++changes; };
    page.attach(hooks);
    page.enter(m_pictures);
    QCOMPARE(changes, 0); // the first folder is no change
    page.enter(other);
    QCOMPARE(changes, 1);
    page.enter(other);
    QCOMPARE(changes, 1);
    page.enter(m_pictures);
    QCOMPARE(changes, 2);
    page.leave();
}

QOV_TEST_MAIN(CFileBrowserRoadTest)
#include "tst_fileBrowserRoad.moc"
