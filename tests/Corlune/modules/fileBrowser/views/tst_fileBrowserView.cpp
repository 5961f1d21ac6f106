// The thumbnail grids on the real engine: the folder's grid (columns, keys,
// wheel, the hovered cell kept under a resting pointer as the grid scrolls,
// context menu, opening, deletion, drag and drop, the folder's changes on
// disk shown as they happen, a refused rename's message, the selection kept
// in sight across a re-sort, the pages beside the screen read ahead and the
// pictures on screen kept while the memory cache is emptied, a saved image
// brought into view, images whose names are no valid text named at the foot)
// and the recent images' grid.

#include <logCapture.h>
#include <programSession.h>
#include "../browserTestFiles.h"

#include <fileBrowser/FileBrowserModel.h>
#include <fileBrowser/FileBrowserProxyModel.h>
#include <fileBrowser/FileBrowserTypes.h>
#include <fileBrowser/FileWatcher/FileWatcher.h>
#include <fileBrowser/views/FileBrowserView.h>
#include <fileBrowser/views/RecentFilesView.h>
#include <fileBrowser/views/droppedImageSources.h>
#include <keys/settingsKeys.h>
#include <loggerSupport/burstLog.h>
#include <modalAnswerer.h>
#include <qovTestSupport.h>
#include <utilsDll/settings/settings.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include <optional>

namespace {

// Exercises the grids as a user and the disk would: a test shows a view, fills it through
// showFolder or setRecentFiles, then sends mouse, key, wheel or drop events or changes files, and
// reads the result from the model, the geometry or signal spies. One engine serves the whole run,
// while init gives every test a folder of eight photos. Scans, thumbnails and watcher notices
// arrive through the event loop, so those results are awaited with the QTRY macros. The sort order
// is stored and outlives its view, which is why tests that rely on row numbers tend to set it
// first.
QStringList shownNames(const CFileBrowserView& view)
{
    QStringList names;
    for (int row = 0; row < view.model()->rowCount(); ++row)
        names << view.model()->index(row, 0).data(FileBrowser::FileNameRole).toString();
    names.sort();
    return names;
}

// Gives an invalid index when no row has that name, so tests use isValid() to ask whether a file
// is shown. Rows move as files come and go, so the index is looked up anew after a change.
QModelIndex rowNamed(const CFileBrowserView& view, const QString& name)
{
    return BrowserTest::rowNamed(*view.model(), name);
}

// A view whose available width is exactly `width` (the scroll bar's room is kept aside).
void resizeToAvailable(CFileBrowserView& view, int width)
{
    // The room is the scroll bar's extent in the view's own style plus one pixel. The columns test
    // checks the sum: a request for 1000 must give an available width of exactly 1000, since cell
    // sizes are worked out by dividing it.
    const int scrollBar = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view.verticalScrollBar());
    view.resize(width + 1 + scrollBar, 600);
}

} // namespace

// Fixture for both grids. The three helpers return false instead of failing the test themselves,
// because a QVERIFY inside a helper would only leave the helper; callers wrap them in QVERIFY.
class CFileBrowserViewTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { CeUtils::releaseQovEngine(); }
    void init();
    void columnsCountIsKeptWithinTwoToTen();
    void ctrlWheelZoomsAndNeverScrolls();
    void leftAndRightWrapAcrossRowsOfCells();
    void hoveredCellFollowsTheScroll();
    void landingThumbnailsNeverLayTheGridOutAgain();
    void contextMenuOffersBatchOnlyForSeveralWithAReceiver();
    void openInTheOpenMenuFollowsItsItem();
    void doubleClickOnTheCellOpensTheImage();
    void deleteKeyMovesTheSelectionToTheTrash();
    void folderChangesOnDiskShowLive();
    void aFileWrittenOverAndOverLogsAFewLines();
    void browserLinesNameTheirFunctionOnce();
    void shownFolderRenamedAndRemoved();
    void dropsKeepFoldersAndImagesOnly_data();
    void dropsKeepFoldersAndImagesOnly();
    void dropOnTheGridHandsItsSourcesOn();
    void dragCarriesTheSelectedFilesAsUrls();
    void scannedRowsTakeTheStoredOrder_data();
    void scannedRowsTakeTheStoredOrder();
    void renameOntoAnExistingNameIsRefusedWithAMessage();
    void reSortKeepsTheSelectionInView();
    void pagesBesideTheViewportAreReadAhead();
    void shownPicturesStayWhileTheMemoryCacheIsEmptied();
    void savedImageComesIntoViewAtItsChangeNotice();
    void imagesWithUndecodableNamesAreNamedAtTheFoot();
    void recentGridShowsTheGivenFilesSorted();
    void deletingFromTheRecentGridReportsTheImage();
    void wheelStepFollowsTheCellSize_data();
    void wheelStepFollowsTheCellSize();
    void parentsClicksKeysAndFocusServeTheGrid();
    void renameEditorComesIntoView();

private:
    bool showFolder(CFileBrowserView& view, const QString& folder);
    // The view on screen at 800 x 600, showing the test's folder.
    bool showOnScreen(CFileBrowserView& view);
    // A folder of `count` photos, img00.jpg ... in a grid of two columns
    // and three rows of cells on screen.
    bool showTallFolder(CFileBrowserView& view, int count);

    // Holds the engine's files and is removed with the fixture object, so it lasts beyond
    // cleanupTestCase, where the engine is released.
    QTemporaryDir m_engineDir;
    // Canonical path of the current test's photo folder, set anew by init. A test may rename or
    // delete the folder on disk, after which this path is out of date until the next init.
    QString m_folder;
    QovTest::CLogCapture m_log{QStringLiteral("tst_fileBrowserView")};
};

// Log capture starts before the engine so that the log tests can read what the program writes. The
// disk cache is pointed at a scratch folder to keep the thumbnails of this run apart from a user's
// own.
void CFileBrowserViewTest::initTestCase()
{
    m_log.start();
    QVERIFY(m_engineDir.isValid());
    QVERIFY(QovTest::CProgramSession::startBareEngine(m_engineDir.path()));
    QOV_ztnv7::CSettings().setValue(FileBrowserSettingsKeys::kCacheLocation, QovTest::scratchFolder("diskCache"));
}

// Qt Test calls this before each test function and before each data row. The path is made
// canonical because tests compare it as text with the paths the grid reports. The photos sit in a
// subfolder, so a test can rename that folder within the scratch folder.
void CFileBrowserViewTest::init()
{
    m_folder = QFileInfo(QovTest::scratchFolder("grid")).canonicalFilePath() + "/Photos";
    QMap<QString, QByteArray> files;
    for (int i = 0; i < 8; ++i)
        files.insert(QString("img%1.jpg").arg(i), BrowserTest::photo(BrowserTest::kJpeg));
    QVERIFY(QovTest::makeTree(m_folder, files));
}

bool CFileBrowserViewTest::showFolder(CFileBrowserView& view, const QString& folder)
{
    // The spy must exist before setDirectory, as the scan may finish during the call. The size
    // check then spares a wait for a signal that has already come, which would time out after 20
    // seconds.
    QSignalSpy finished(&view, &CFileBrowserView::dirScanFinished);
    return view.setDirectory(folder) && (finished.size() > 0 || finished.wait(20000));
}

// Waits for the window to be exposed before the folder is set, so that cells can be painted and
// hit by position as soon as the scan is done.
bool CFileBrowserViewTest::showOnScreen(CFileBrowserView& view)
{
    view.resize(800, 600);
    view.show();
    return QTest::qWaitForWindowExposed(&view) && showFolder(view, m_folder);
}

// Makes a folder too long for one screen. The width of 400 gives two cells of 200 and the height
// of 600 about three rows, so with 30 photos the grid has 15 rows and is 3000 pixels tall. Tests
// use these numbers to work out which cells are on screen.
bool CFileBrowserViewTest::showTallFolder(CFileBrowserView& view, int count)
{
    const QString folder = QFileInfo(QovTest::scratchFolder("tall")).canonicalFilePath();
    // Numbers have two digits so that the order by name is also the order by number: img02 comes
    // before img10. Two different photos alternate, so neighbours differ in content.
    for (int i = 0; i < count; ++i)
        if (!QovTest::writeFile(folder + QString("/img%1.jpg").arg(i, 2, 10, QLatin1Char('0')),
                                BrowserTest::photo(i % 2 ? BrowserTest::kJpeg : BrowserTest::kOtherJpeg)))
            return false;
    const int scrollBar = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view.verticalScrollBar());
    view.resize(400 + 1 + scrollBar, 600);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view) || !showFolder(view, folder))
        return false;
    // The cell size is set only now and checked together with the row count, so a caller starts
    // from known geometry or fails at once.
    view.setVignetteSize(200);
    return view.gridSize() == QSize(200, 200) && view.model()->rowCount() == count;
}

void CFileBrowserViewTest::columnsCountIsKeptWithinTwoToTen()
{
    CFileBrowserView view;
    resizeToAvailable(view, 1000);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.availableViewportWidth(), 1000);
    view.setColumnsCount(4);
    QCOMPARE(view.gridSize(), QSize(250, 250));

    // Counts outside the range are ignored, not moved to the nearest limit: a clamped 1 would give
    // two columns of 500, and a clamped 11 ten columns of 100. The grid must stay at 4 columns of
    // 250.
    view.setColumnsCount(1);
    view.setColumnsCount(11);

    QCOMPARE(view.gridSize(), QSize(250, 250));
    QCOMPARE(view.currentColumnsCount(), 4);
}

void CFileBrowserViewTest::ctrlWheelZoomsAndNeverScrolls()
{
    CFileBrowserView view;
    resizeToAvailable(view, 400);
    view.show();
    QVERIFY(showFolder(view, m_folder));
    view.setVignetteSize(200); // two columns, four rows: more than one screen
    // The grid must be able to scroll, or the final check that the scroll bar stayed at 0 would
    // prove nothing.
    QTRY_VERIFY(view.verticalScrollBar()->maximum() > 0);
    QSignalSpy zoom(&view, &CFileBrowserView::zoomFileBrowserView);
    const QPoint at = view.viewport()->rect().center();

    // An angle of -120 is one ordinary wheel notch downwards, which without Ctrl would scroll the
    // grid. The view must pass this number on in its zoom signal.
    QWheelEvent ctrlWheel(at, view.viewport()->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &ctrlWheel);

    QCOMPARE(zoom.count(), 1);
    QCOMPARE(zoom.first().first().toInt(), -120);
    QCOMPARE(view.verticalScrollBar()->value(), 0);
}

void CFileBrowserViewTest::leftAndRightWrapAcrossRowsOfCells()
{
    CFileBrowserView view;
    resizeToAvailable(view, 400);
    view.show();
    QVERIFY(showFolder(view, m_folder));
    view.setColumnsCount(4);
    view.setFocus();
    // With eight photos in four columns the rows of cells hold 0 to 3 and 4 to 7. Right from 3
    // must go on to 4 and Left must come back; Left on cell 0 has nowhere to go and stays.
    view.setCurrentIndex(view.model()->index(3, 0)); // the last cell of the first row

    QTest::keyClick(&view, Qt::Key_Right);
    QCOMPARE(view.currentIndex().row(), 4);
    QTest::keyClick(&view, Qt::Key_Left);
    QCOMPARE(view.currentIndex().row(), 3);
    view.setCurrentIndex(view.model()->index(0, 0));
    QTest::keyClick(&view, Qt::Key_Left);
    QCOMPARE(view.currentIndex().row(), 0);
}

void CFileBrowserViewTest::hoveredCellFollowsTheScroll()
{
    CFileBrowserView view;
    resizeToAvailable(view, 800);
    // A height of 150 shows less than one row of cells of 200, so the grid can be scrolled by a
    // whole row even with only eight photos.
    view.resize(view.width(), 150);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(showFolder(view, m_folder));
    view.setColumnsCount(4);
    view.clearSelection();
    // The two rows of cells are 400 tall in a view of 150, so there is room to scroll by one cell
    // once the layout is done. Without that room setValue would stop short and another cell would
    // lie under the pointer.
    QTRY_VERIFY(view.verticalScrollBar()->maximum() >= view.gridSize().height());
    view.verticalScrollBar()->setValue(0);
    // The highlight band runs along each cell's top edge.
    const QColor highlight("#a33f12");
    // Reads the highlight from the painted pixels, one pixel below the cell's top at its middle,
    // so it tests what the user sees and not a flag in the view.
    const auto hovered = [&view, &highlight](int row) {
        const QRect cell = view.visualRect(view.model()->index(row, 0));
        const QImage shot = view.viewport()->grab().toImage();
        return shot.pixelColor(cell.left() + cell.width() / 2, cell.top() + 1) == highlight;
    };

    // The pointer rests over the second cell of the first row.
    const QPointF pointer(240, 100);
    // The pointer at x 240, y 100 lies in the second column (200 to 399) of the first row. This is
    // the only hover event sent; from here on the scrolling alone must move the highlight.
    QHoverEvent enter(QEvent::HoverEnter, pointer, view.viewport()->mapToGlobal(pointer), QPointF(-1, -1));
    QCoreApplication::sendEvent(view.viewport(), &enter);
    QVERIFY(hovered(1));

    // Scrolled by a row: the second cell of the second row is now beneath it.
    view.verticalScrollBar()->setValue(view.gridSize().height());
    // Scrolled by 200, the pointer at y 100 lies at 300 in the grid, in the second row. Its second
    // cell is 4 + 1 = 5.
    QCOMPARE(view.indexAt(pointer.toPoint()).row(), 5);
    QVERIFY(hovered(5));
    view.verticalScrollBar()->setValue(0);
    QVERIFY(hovered(1));
    QVERIFY(!hovered(5));
}

void CFileBrowserViewTest::landingThumbnailsNeverLayTheGridOutAgain()
{
    // Counts layouts by overriding the virtual doItemsLayout, which still does its work. Being a
    // subclass, it can also call the protected executeDelayedItemsLayout.
    struct CCountingView : CFileBrowserView
    {
        int layouts = 0;
        void doItemsLayout() override
        {
            ++layouts;
            CFileBrowserView::doItemsLayout();
        }
        // Runs the layout the view has put off, if any, now: what the
        // posted events asked for is then done or counted.
        void layOutWhatIsPending()
        {
            QCoreApplication::sendPostedEvents();
            executeDelayedItemsLayout();
        }
    };
    CCountingView view;
    resizeToAvailable(view, 800);
    QVERIFY(showFolder(view, m_folder));
    // The shown cells ask for their thumbnails while the loaders wait.
    view.enableProcessing(false);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setColumnsCount(4);
    // Showing the view and changing the columns may leave a layout pending. It is run now and the
    // counter set to zero after it, so that only layouts caused by landing thumbnails are counted.
    view.layOutWhatIsPending();
    view.layouts = 0;

    view.enableProcessing(true);
    // True once the thumbnails of all rows have reached the state Preview. The eight cells of 200
    // fill two rows in a view of 600, so each of them is on screen and gets asked for.
    const auto landed = [&view] {
        for (int row = 0; row < view.model()->rowCount(); ++row)
            if (view.model()->index(row, 0).data(FileBrowser::ThumbnailStateRole).toInt() != FileBrowser::Preview)
                return false;
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(landed(), 30000);
    // A layout may have been asked for but put off. Running it before the comparison makes it
    // count; otherwise the test could pass with one still waiting.
    view.layOutWhatIsPending();
    QCOMPARE(view.layouts, 0);
}

void CFileBrowserViewTest::contextMenuOffersBatchOnlyForSeveralWithAReceiver()
{
    CFileBrowserView view;
    view.show();
    QVERIFY(showFolder(view, m_folder));
    // Builds the menu's actions anew at each call, since the entries depend on the selection and
    // on the batch state. The owner object lives until the texts have been read.
    const auto texts = [&view] {
        QObject owner;
        QStringList result;
        for (const QAction* action : view.contextMenuActions(&owner))
            result << action->text();
        return result;
    };
    const QStringList four{"Open", "Rename", "Delete", "Show in File Manager"};

    view.selectionModel()->select(view.model()->index(0, 0), QItemSelectionModel::Select);
    QCOMPARE(texts(), four);
    view.selectionModel()->select(view.model()->index(1, 0), QItemSelectionModel::Select);
    QCOMPARE(texts(), four); // nobody takes a batch yet
    // An empty slot is enough: the batch entry needs several selected images, something connected
    // to startBatchProcessing, and batch processing marked as available. The test adds these one
    // by one and then takes the last away again.
    connect(&view, &CFileBrowserView::startBatchProcessing, this, [] {});
    QCOMPARE(texts(), four + QStringList{"Process in batch"});
    view.setBatchProcessingAvailable(false); // a batch is running
    QCOMPARE(texts(), four);
}

void CFileBrowserViewTest::openInTheOpenMenuFollowsItsItem()
{
    // The image the menu is for goes from the folder while the menu is open:
    // Open is no longer offered.
    CFileBrowserView view;
    QVERIFY(showOnScreen(view));
    const QModelIndex item = rowNamed(view, "img1.jpg");
    view.selectionModel()->select(item, QItemSelectionModel::ClearAndSelect);
    // Optionals, so that a menu that never opened or had no Open entry shows up as an empty value
    // and fails the comparison, instead of passing as false.
    std::optional<bool> openAtFirst;
    std::optional<bool> openAfterRemoval;
    // Queued before showContextMenu, which returns only after the menu has closed. The timer
    // therefore fires inside the menu's own event loop, the one place where the open menu can be
    // examined.
    QTimer::singleShot(0, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction* open = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == "Open")
                open = action;
        if (open) {
            openAtFirst = open->isEnabled();
            QFile::remove(m_folder + "/img1.jpg");
            QElapsedTimer clock;
            clock.start();
            // Waits with qWait and not with a plain sleep, so that the watcher's notice can be
            // delivered meanwhile. After 10 seconds the loop gives up and the last state is
            // recorded.
            while (open->isEnabled() && clock.elapsed() < 10000)
                QTest::qWait(20);
            openAfterRemoval = open->isEnabled();
        }
        // Needed for the test to go on: showContextMenu below does not return while the menu is
        // open.
        menu->close();
    });
    view.showContextMenu(view.viewport()->mapToGlobal(view.visualRect(item).center()));
    QCOMPARE(openAtFirst, std::optional<bool>(true));
    QCOMPARE(openAfterRemoval, std::optional<bool>(false));
}

void CFileBrowserViewTest::doubleClickOnTheCellOpensTheImage()
{
    CFileBrowserView view;
    resizeToAvailable(view, 800);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(showFolder(view, m_folder));
    QSignalSpy opened(&view, &CFileBrowserView::fileSelected);
    const QModelIndex item = rowNamed(view, "img2.jpg");
    QVERIFY(item.isValid());
    // A quarter of the cell's height above its centre, to hit the picture and not the name below
    // it.
    const QPoint onPicture = view.visualRect(item).center() - QPoint(0, view.visualRect(item).height() / 4);

    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, onPicture);

    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.first().first().toString(), m_folder + "/img2.jpg");
}

void CFileBrowserViewTest::deleteKeyMovesTheSelectionToTheTrash()
{
    CFileBrowserView view;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(showFolder(view, m_folder));
    view.setFocus();
    view.setCurrentIndex(rowNamed(view, "img5.jpg"));
    QovTest::CModalAnswerer answerer;
    // Set up before the key press because the question is modal: keyClick does not return until it
    // has been answered.
    answerer.press(QStringLiteral("Yes"), "delete this image");

    QTest::keyClick(&view, Qt::Key_Delete);

    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QVERIFY(!QFileInfo::exists(m_folder + "/img5.jpg"));
    // The file must be in the trash folder under the user's data location, not merely gone from
    // its own folder. The row is checked without waiting, so it must have gone by the time the key
    // press returns.
    QVERIFY(QFileInfo::exists(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                              + "/Trash/files/img5.jpg"));
    QVERIFY(!rowNamed(view, "img5.jpg").isValid());
}

void CFileBrowserViewTest::folderChangesOnDiskShowLive()
{
    CFileBrowserView view;
    view.show();
    QVERIFY(showFolder(view, m_folder));
    QCOMPARE(view.model()->rowCount(), 8);

    // The grid is not told of any of these changes; it can learn of them only by watching the
    // folder. The new file is awaited before the next changes, so that each step is seen by
    // itself.
    QVERIFY(QFile::copy(QovTest::testDataDir() + "/photos/" + BrowserTest::kOtherJpeg, m_folder + "/new.jpg"));
    QTRY_VERIFY_WITH_TIMEOUT(rowNamed(view, "new.jpg").isValid(), 5000);
    QVERIFY(QFile::rename(m_folder + "/img0.jpg", m_folder + "/renamed.jpg"));
    QVERIFY(QFile::remove(m_folder + "/img1.jpg"));

    QTRY_VERIFY_WITH_TIMEOUT(rowNamed(view, "renamed.jpg").isValid() && !rowNamed(view, "img1.jpg").isValid(), 5000);
    QCOMPARE(shownNames(view), (QStringList{"img2.jpg", "img3.jpg", "img4.jpg", "img5.jpg", "img6.jpg", "img7.jpg",
                                            "new.jpg", "renamed.jpg"}));

    // A file moved over another one: one cell for the name.
    QCOMPARE(::rename(QFile::encodeName(m_folder + "/img2.jpg").constData(),
                      QFile::encodeName(m_folder + "/img3.jpg").constData()),
             0);
    QTRY_VERIFY_WITH_TIMEOUT(!rowNamed(view, "img2.jpg").isValid(), 5000);
    QCOMPARE(shownNames(view),
             (QStringList{"img3.jpg", "img4.jpg", "img5.jpg", "img6.jpg", "img7.jpg", "new.jpg", "renamed.jpg"}));
}

void CFileBrowserViewTest::aFileWrittenOverAndOverLogsAFewLines()
{
    // A photo written into the shown folder in three hundred writes, each
    // closing it: the grid shows it, and the log has a line or two for the
    // burst of changes, not one a change.
    CFileBrowserView view;
    view.show();
    QVERIFY(showFolder(view, m_folder));
    // Reads off the lines written so far, so that the later call returns only those of the burst.
    m_log.newLines();
    const QByteArray photo = BrowserTest::photo(BrowserTest::kJpeg);
    constexpr int kWrites = 300;
    // Rounded up so that at most 300 writes are needed: a photo of 90000 bytes gives pieces of
    // 301, and the 300th write takes the last byte. The added 1 also keeps the step above zero for
    // a very small photo.
    const qsizetype chunk = photo.size() / kWrites + 1;
    for (qsizetype at = 0; at < photo.size(); at += chunk) {
        // Each write closes the file: the watcher tells of each.
        QFile file(m_folder + "/saving.jpg");
        QVERIFY(file.open(QIODevice::Append));
        QVERIFY(file.write(photo.mid(at, chunk)) > 0);
        file.close();
        // Lets the event loop run between the writes, so that the notices arrive spread out and
        // not all at the end.
        QTest::qWait(2);
    }
    QTRY_VERIFY_WITH_TIMEOUT(rowNamed(view, "saving.jpg").isValid(), 10000);
    // Quiet again: the counts of the burst are written.
    QTest::qWait(QOV_ztnv7::CBurstLog::kQuietMs + 500);
    QStringList browserLines;
    for (const QString& line : m_log.newLines())
        if (line.contains(QStringLiteral("CFileBrowser")))
            browserLines << line;
    // The limit is 8 lines of the browser's classes for some 300 writes. On failure the message
    // shows the count and the first 12 lines.
    QVERIFY2(browserLines.size() <= 8, qPrintable(QStringLiteral("%1 lines:\n").arg(browserLines.size())
                                                  + browserLines.mid(0, 12).join(QLatin1Char('\n'))));
}

void CFileBrowserViewTest::browserLinesNameTheirFunctionOnce()
{
    // A folder's scan, a rename, a change of the folder itself and a shoot
    // date that cannot be read are logged, each line naming its function once.
    QVERIFY(QovTest::writeFile(m_folder + "/broken.jpg", BrowserTest::photo(BrowserTest::kJpeg).left(200)));
    const qsizetype mark = m_log.mark();
    CFileBrowserView view;
    QVERIFY(showOnScreen(view));
    QVERIFY(view.model()->setData(rowNamed(view, "img1.jpg"), "renamed", Qt::EditRole));
    auto* watcher = view.findChild<CFileWatcher*>();
    QVERIFY(watcher);
    // The signal is emitted by hand, so the line for a changed folder does not depend on when the
    // system reports such a change.
    emit watcher->watchingDirModified(QFileInfo(m_folder));
    // Sorting by shoot date reads the dates; the stored order goes back after.
    const auto storedOrder =
        qScopeGuard([&view] { view.setSortOrder(CFileBrowserProxyModel::ByName | CFileBrowserProxyModel::Ascending); });
    view.setSortOrder(CFileBrowserProxyModel::ByShootDate | CFileBrowserProxyModel::Ascending);
    // This line comes from reading the dates, which may happen later than the call that sorts, so
    // it is awaited. The log is copied only after it, so that the copy holds all five messages.
    QTRY_VERIFY_WITH_TIMEOUT(m_log.since(mark).contains("Error loading metadata from file: "), 10000);

    const QString logged = m_log.since(mark);
    // First makes sure that the expected lines were written at all; without this the search for
    // doubled names could pass on an empty log.
    for (const char* line :
         {"CFileBrowserModel::setDirectory: FileBrowser: try to scan of '",
          "CFileBrowserModel::onDirScanFinished: FileBrowser: scan of '",
          "CFileBrowserModelBase::updateFileInfo: file renamed from ",
          "CFileBrowserView::onDirModified: onDirModified /", "readShootDate: Error loading metadata from file: "})
        QVERIFY2(logged.contains(QLatin1String(line)), line);
    QStringList twice;
    for (const QString& line : logged.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (QovTest::CLogCapture::namesItsFunctionTwice(line))
            twice << line;
    QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QLatin1Char('\n'))));
}

void CFileBrowserViewTest::shownFolderRenamedAndRemoved()
{
    CFileBrowserView view;
    view.show();
    QVERIFY(showFolder(view, m_folder));
    // The spies are connected before the folder is touched. The rejected spy is there to stay
    // empty: deleting the folder must not be taken for its device being removed.
    QSignalSpy renamed(&view, &CFileBrowserView::directoryRenamed);
    QSignalSpy removed(&view, &CFileBrowserView::currentDirWasRemoved);
    QSignalSpy rejected(&view, &CFileBrowserView::deviceOfCurrentDirWasRejected);
    const QString newPath = m_folder + " 2024";

    QVERIFY(QDir().rename(m_folder, newPath));
    QTRY_COMPARE_WITH_TIMEOUT(renamed.count(), 1, 5000);
    // The signal carries the new path first and the old one second.
    QCOMPARE(renamed.first(), (QList<QVariant>{newPath, m_folder}));
    QCOMPARE(view.currentDirectory(), newPath);
    // The grid follows: its rows are the files under the new path, and the
    // next start opens the folder under its new name.
    QVERIFY(view.model()->rowCount() > 0);
    for (int row = 0; row < view.model()->rowCount(); ++row) {
        const QString file = view.model()->index(row, 0).data(FileBrowser::FilePathRole).toString();
        QVERIFY2(file.startsWith(newPath + "/") && QFileInfo::exists(file), qPrintable(file));
    }
    QCOMPARE(CFileBrowserView::lastDirectoryPath(false), newPath);

    // Removes the folder under its new name, so the notice also proves that the watching moved
    // along with the rename.
    QVERIFY(QDir(newPath).removeRecursively());
    QTRY_COMPARE_WITH_TIMEOUT(removed.count(), 1, 5000);
    QCOMPARE(rejected.count(), 0);
}

void CFileBrowserViewTest::dropsKeepFoldersAndImagesOnly_data()
{
    // The names are relative to the test's folder, except for the web address. Folders and images
    // end up in two lists, and each list keeps the order of the drop: img3 stays before img1.
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("images");
    QTest::newRow("an image") << QStringList{"img0.jpg"} << QStringList{} << QStringList{"img0.jpg"};
    QTest::newRow("a folder") << QStringList{"sub"} << QStringList{"sub"} << QStringList{};
    QTest::newRow("both, in their order")
        << QStringList{"img3.jpg", "sub", "img1.jpg"} << QStringList{"sub"} << QStringList{"img3.jpg", "img1.jpg"};
    QTest::newRow("a text file") << QStringList{"notes.txt"} << QStringList{} << QStringList{};
    // The link points to a real image and has an image's suffix, yet it is left out: links are not
    // followed here.
    QTest::newRow("a link to an image") << QStringList{"link.jpg"} << QStringList{} << QStringList{};
    QTest::newRow("a file that is gone") << QStringList{"gone.jpg"} << QStringList{} << QStringList{};
    QTest::newRow("a web address") << QStringList{"https://example.org/a.jpg"} << QStringList{} << QStringList{};
}

void CFileBrowserViewTest::dropsKeepFoldersAndImagesOnly()
{
    QFETCH(QStringList, dropped);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, images);
    QVERIFY(QDir().mkpath(m_folder + "/sub"));
    QVERIFY(QovTest::writeFile(m_folder + "/notes.txt", "not a picture"));
    // QFile::link fails when the name is already taken, so a link that is there already is
    // accepted too.
    QVERIFY(QFile::exists(m_folder + "/link.jpg") || QFile::link(m_folder + "/img0.jpg", m_folder + "/link.jpg"));
    QList<QUrl> urls;
    for (const QString& name : dropped)
        urls << (name.startsWith("https:") ? QUrl(name) : QUrl::fromLocalFile(m_folder + "/" + name));
    QMimeData mime;
    mime.setUrls(urls);
    // Turns the expected names into full paths, the form in which droppedSources returns both
    // lists.
    const auto inFolder = [this](const QStringList& names) {
        QStringList paths;
        for (const QString& name : names)
            paths << m_folder + "/" + name;
        return paths;
    };

    const FileBrowser::SDroppedSources sources = FileBrowser::droppedSources(&mime);

    QCOMPARE(sources.folders, inFolder(folders));
    QCOMPARE(sources.images, inFolder(images));
}

void CFileBrowserViewTest::dropOnTheGridHandsItsSourcesOn()
{
    CFileBrowserView view;
    view.show();
    QVERIFY(showFolder(view, m_folder));
    QVERIFY(QDir().mkpath(m_folder + "/sub"));
    QVERIFY(QovTest::writeFile(m_folder + "/notes.txt", "not a picture"));
    QSignalSpy dropped(&view, &CFileBrowserView::imageSourceDropped);
    const QPoint at = view.viewport()->rect().center();
    // Plays a whole drop: the enter event comes first, as in a real drag, then the drop with the
    // same data. It reports true only if the view accepted both.
    const auto drop = [&](const QStringList& names) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& name : names)
            urls << QUrl::fromLocalFile(m_folder + "/" + name);
        mime.setUrls(urls);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &enter);
        QDropEvent dropEvent(QPointF(at), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &dropEvent);
        return enter.isAccepted() && dropEvent.isAccepted();
    };

    // With nothing usable in it the drag is refused and no signal is sent. With a folder and an
    // image beside the text file it is accepted, and the text file is silently left out.
    QVERIFY(!drop({"notes.txt"}));
    QCOMPARE(dropped.count(), 0);
    QVERIFY(drop({"sub", "img2.jpg", "notes.txt"}));

    QCOMPARE(dropped.count(), 1);
    // The signal carries the folders as its first argument and the images as its second.
    QCOMPARE(dropped.first().at(0).toStringList(), QStringList{m_folder + "/sub"});
    QCOMPARE(dropped.first().at(1).toStringList(), QStringList{m_folder + "/img2.jpg"});
}

void CFileBrowserViewTest::dragCarriesTheSelectedFilesAsUrls()
{
    CFileBrowserView view;
    view.show();
    QVERIFY(showFolder(view, m_folder));
    // Without a selection there is nothing to drag, and the result is null instead of an empty set
    // of data.
    QVERIFY(view.dragMimeData() == nullptr);
    view.selectionModel()->select(rowNamed(view, "img4.jpg"), QItemSelectionModel::Select);
    // img4 is selected before img1 and must also come first in the urls: they follow the order of
    // selection.
    view.selectionModel()->select(rowNamed(view, "img1.jpg"), QItemSelectionModel::Select);

    // The caller owns the returned data, hence the unique_ptr.
    const std::unique_ptr<QMimeData> mime(view.dragMimeData());

    QVERIFY(mime);
    QCOMPARE(mime->urls(),
             (QList<QUrl>{QUrl::fromLocalFile(m_folder + "/img4.jpg"), QUrl::fromLocalFile(m_folder + "/img1.jpg")}));
}

void CFileBrowserViewTest::scannedRowsTakeTheStoredOrder_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<bool>("ascending");
    QTest::newRow("names ascending") << int(CFileBrowserProxyModel::ByName | CFileBrowserProxyModel::Ascending) << true;
    QTest::newRow("names descending") << int(CFileBrowserProxyModel::ByName | CFileBrowserProxyModel::Descending)
                                      << false;
}

// A folder large enough to be listed in several batches, shown while it is
// scanned: every batch's rows end in the stored order.
void CFileBrowserViewTest::scannedRowsTakeTheStoredOrder()
{
    QFETCH(int, order);
    QFETCH(bool, ascending);
    const QString folder = QovTest::scratchFolder("batches");
    QVERIFY(QovTest::writeFile(folder + "/img0000.jpg", BrowserTest::photo(BrowserTest::kJpeg)));
    const QByteArray source = QFile::encodeName(folder + "/img0000.jpg");
    // Hard links give 2999 more names for one file without copying its data, which keeps the setup
    // fast. Four digits make the order by name equal to the order by number.
    for (int i = 1; i < 3000; ++i)
        QCOMPARE(::link(source.constData(),
                        QFile::encodeName(folder + QString("/img%1.jpg").arg(i, 4, 10, QLatin1Char('0'))).constData()),
                 0);
    // The temporary grid is gone at the end of this statement, so the view below can have the
    // order only from the stored setting, before its scan begins.
    CFileBrowserView(nullptr).setSortOrder(order); // stored for the next grid
    CFileBrowserView view;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QVERIFY(showFolder(view, folder));

    QCOMPARE(view.model()->rowCount(), 3000);
    QStringList shown;
    for (int row = 0; row < view.model()->rowCount(); ++row)
        shown << view.model()->index(row, 0).data(FileBrowser::FileNameRole).toString();
    QStringList sorted = shown;
    sorted.sort();
    if (!ascending)
        std::reverse(sorted.begin(), sorted.end());
    QCOMPARE(shown, sorted);
}

void CFileBrowserViewTest::renameOntoAnExistingNameIsRefusedWithAMessage()
{
    CFileBrowserView view;
    QVERIFY(showOnScreen(view));
    const QModelIndex one = rowNamed(view, "img1.jpg");
    view.setCurrentIndex(one);
    view.edit(one);
    QLineEdit* editor = nullptr;
    // The editor may appear only after a turn of the event loop, so it is looked for again until
    // found.
    QTRY_VERIFY((editor = view.findChild<QLineEdit*>()) != nullptr);
    editor->selectAll();
    // Typed without a suffix, as the clash must still be seen: img2 stands for img2.jpg here,
    // which exists.
    QTest::keyClicks(editor, "img2");
    QovTest::CModalAnswerer answerer;
    // Prepared before Return is pressed, so that the message box finds its answer whenever it
    // opens. The answer is awaited, as the box need not come during the key press.
    answerer.press(QMessageBox::Ok, "A file with the same name already exists in this folder");

    QTest::keyClick(editor, Qt::Key_Return);

    QTRY_VERIFY2(answerer.done(), qPrintable(answerer.problems()));
    // A refused rename must change neither the disk nor the grid: both files and both rows are
    // still there.
    QVERIFY(QFile::exists(m_folder + "/img1.jpg"));
    QVERIFY(QFile::exists(m_folder + "/img2.jpg"));
    QVERIFY(rowNamed(view, "img1.jpg").isValid());
    QVERIFY(rowNamed(view, "img2.jpg").isValid());
}

void CFileBrowserViewTest::reSortKeepsTheSelectionInView()
{
    CFileBrowserView view;
    QVERIFY(showTallFolder(view, 30));
    view.setSortOrder(CFileBrowserProxyModel::ByName | CFileBrowserProxyModel::Ascending);
    const QModelIndex first = rowNamed(view, "img00.jpg");
    QCOMPARE(first.row(), 0);
    view.setCurrentIndex(first);
    view.scrollToTop();

    view.setSortOrder(CFileBrowserProxyModel::ByName | CFileBrowserProxyModel::Descending);

    // Now the last cell: the grid follows it down.
    QCOMPARE(view.currentIndex().row(), 29);
    QTRY_VERIFY(view.viewport()->rect().contains(view.visualRect(view.currentIndex())));
    QVERIFY(view.verticalScrollBar()->value() > 0);
    // Turned back, the selected image is the first again and the grid must return to the very top.
    view.setSortOrder(CFileBrowserProxyModel::ByName | CFileBrowserProxyModel::Ascending);
    QTRY_COMPARE(view.verticalScrollBar()->value(), 0);
}

void CFileBrowserViewTest::pagesBesideTheViewportAreReadAhead()
{
    CFileBrowserView view;
    QVERIFY(showTallFolder(view, 30));
    view.setSortOrder(CFileBrowserProxyModel::ByName | CFileBrowserProxyModel::Ascending);
    // Two columns, three rows of cells: a page is six cells.
    QTRY_VERIFY(view.verticalScrollBar()->maximum() > view.gridSize().height() * 6);
    view.verticalScrollBar()->setValue(view.gridSize().height() * 6); // rows 12 to 17 on screen
    QCOMPARE(view.indexAt(QPoint(1, 1)).row(), 12);
    // Nothing loaded, nothing loading: what the next paint asks for waits.
    view.enableProcessing(false);
    view.clearMemoryCache();
    const auto asked = [&view](int row) {
        return view.model()->index(row, 0).data(FileBrowser::ThumbnailStateRole).toInt() != FileBrowser::Empty;
    };

    // repaint() paints before it returns, so the requests have been made when the states are read.
    view.viewport()->repaint();

    // Cells 12 to 17 are on screen, so one page before is 6 to 11 and one page after is 18 to 23.
    // The first and last cells of these pages must be asked for; 5 and 24, just outside, must not.
    for (const int row : {6, 11, 12, 17, 18, 23})
        QVERIFY2(asked(row), qPrintable(QString::number(row)));
    for (const int row : {0, 5, 24, 29})
        QVERIFY2(!asked(row), qPrintable(QString::number(row)));
    view.enableProcessing(true);
}

void CFileBrowserViewTest::shownPicturesStayWhileTheMemoryCacheIsEmptied()
{
    CFileBrowserView view;
    QVERIFY(showTallFolder(view, 30));
    view.setSortOrder(CFileBrowserProxyModel::ByName | CFileBrowserProxyModel::Ascending);
    // Asks for the picture itself and not for the state, because the two differ in this test: a
    // cell can show its old picture while the state says it is loading.
    const auto loaded = [&view](int row) {
        return !view.model()->index(row, 0).data(Qt::DecorationRole).value<QPixmap>().isNull();
    };
    QTRY_VERIFY_WITH_TIMEOUT(loaded(0) && loaded(5), 20000);
    view.viewport()->repaint();
    // Keeps the loaders from refilling the cache, so that a picture found after the clearing is
    // the one that was kept and not a new one.
    view.enableProcessing(false);

    view.clearMemoryCache();

    // Shown meanwhile, and loading again.
    QVERIFY(loaded(0));
    QVERIFY(loaded(5));
    // The kept picture must not pass for a loaded one: the cell is already waiting for its preview
    // again, which replaces it later.
    QCOMPARE(view.model()->index(0, 0).data(FileBrowser::ThumbnailStateRole).toInt(), int(FileBrowser::PreviewPending));
    QVERIFY(!loaded(20)); // not on screen: not kept
    view.enableProcessing(true);
}

void CFileBrowserViewTest::savedImageComesIntoViewAtItsChangeNotice()
{
    CFileBrowserView view;
    QVERIFY(showTallFolder(view, 30));
    view.setSortOrder(CFileBrowserProxyModel::ByName | CFileBrowserProxyModel::Ascending);
    view.scrollToTop();
    const QString saved = view.model()->index(27, 0).data(FileBrowser::FilePathRole).toString();
    // Cell 27 is in the fourteenth row, at 2600 pixels, far below the first screen. Were it
    // visible from the start, the final check would prove nothing.
    QVERIFY(!view.viewport()->rect().intersects(view.visualRect(view.model()->index(27, 0))));

    view.setOutOfDated(QFileInfo(saved));
    // Marking the file as out of date does not move the grid yet; it scrolls only once the change
    // on disk has been noticed.
    QCOMPARE(view.verticalScrollBar()->value(), 0);
    QVERIFY(QovTest::writeFile(saved, BrowserTest::photo(BrowserTest::kTurnedJpeg)));

    // The index is looked up again on each try, as the change may move or replace the row.
    QTRY_VERIFY_WITH_TIMEOUT(view.viewport()->rect().contains(view.visualRect(view.indexOfFile(QFileInfo(saved)))),
                             5000);
}

void CFileBrowserViewTest::imagesWithUndecodableNamesAreNamedAtTheFoot()
{
    const QByteArray bytes = BrowserTest::photo(BrowserTest::kJpeg);
    QFile raw;
    // The bytes ff and fe are never valid in UTF-8, so the name is made from raw bytes with the
    // POSIX call instead of a QString. AutoCloseHandle hands the descriptor to QFile, whose
    // close() then closes it.
    const int fd = ::open((QFile::encodeName(m_folder) + "/bad\xff\xfe.jpg").constData(), O_CREAT | O_WRONLY, 0600);
    QVERIFY(fd >= 0);
    QVERIFY(raw.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    QCOMPARE(raw.write(bytes), bytes.size());
    raw.close();
    CFileBrowserView view;
    view.resize(800, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QVERIFY(showFolder(view, m_folder));

    // Still the eight ordinary photos: the ninth file gets no cell and is mentioned only in the
    // notice.
    QCOMPARE(view.model()->rowCount(), 8);
    QTRY_VERIFY(view.unshownImagesNotice()->isVisible());
    QVERIFY(view.unshownImagesNotice()->text().contains("cannot be shown"));
    QVERIFY(view.unshownImagesNotice()->text().contains(QFile::decodeName("bad\xff\xfe.jpg")));
    QVERIFY(view.viewport()->geometry().contains(view.unshownImagesNotice()->geometry()));
    // Going to another folder must hide the notice at once. It is checked right after
    // setDirectory, without waiting for the scan.
    QVERIFY(view.setDirectory(QFileInfo(m_folder).path()));
    QVERIFY(!view.unshownImagesNotice()->isVisible());
}

void CFileBrowserViewTest::recentGridShowsTheGivenFilesSorted()
{
    const QString elsewhere = QFileInfo(QovTest::scratchFolder("elsewhere")).canonicalFilePath();
    // Has the same name as a photo in the test's folder, so that two rows tie when sorted by name.
    QVERIFY(QovTest::writeFile(elsewhere + "/img0.jpg", BrowserTest::photo(BrowserTest::kOtherJpeg)));
    CRecentFilesView view;
    view.resize(600, 400);
    view.show();

    view.setSortOrder(CFileBrowserProxyModel::ByName | CFileBrowserProxyModel::Ascending);

    // Four paths go in and three rows come out, because gone.jpg does not exist. The two img0.jpg
    // keep the order given here, and img6.jpg, given first, is sorted to the end.
    view.setRecentFiles(
        {m_folder + "/img6.jpg", elsewhere + "/img0.jpg", m_folder + "/gone.jpg", m_folder + "/img0.jpg"});

    QTRY_COMPARE(view.model()->rowCount(), 3);
    QStringList paths;
    for (int row = 0; row < view.model()->rowCount(); ++row)
        paths << view.model()->index(row, 0).data(FileBrowser::FilePathRole).toString();
    // Sorted; equal names in the history's order.
    QCOMPARE(paths, (QStringList{elsewhere + "/img0.jpg", m_folder + "/img0.jpg", m_folder + "/img6.jpg"}));
    view.selectionModel()->select(view.model()->index(0, 0), QItemSelectionModel::Select);
    QObject owner;
    QStringList texts;
    for (const QAction* action : view.contextMenuActions(&owner))
        texts << action->text();
    QCOMPARE(texts, (QStringList{"Open", "Rename", "Delete", "Show in File Manager"}));
}

void CFileBrowserViewTest::deletingFromTheRecentGridReportsTheImage()
{
    CRecentFilesView view;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setRecentFiles({m_folder + "/img3.jpg", m_folder + "/img7.jpg"});
    QTRY_COMPARE(view.model()->rowCount(), 2);
    // The spy reports the removal to whoever keeps the list of recent files. It must fire once,
    // with the full path of the deleted image.
    QSignalSpy removed(&view, &CRecentFilesView::recentFileRemoved);
    view.setFocus();
    // Row 1 is img7.jpg as long as the names ascend; the paths below rely on that order.
    view.setCurrentIndex(view.model()->index(1, 0));
    QovTest::CModalAnswerer answerer;
    answerer.press(QStringLiteral("Yes"), "delete this image");

    QTest::keyClick(&view, Qt::Key_Delete);

    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().first().toString(), m_folder + "/img7.jpg");
    QVERIFY(!QFileInfo::exists(m_folder + "/img7.jpg"));
    QCOMPARE(view.model()->rowCount(), 1);
}

void CFileBrowserViewTest::wheelStepFollowsTheCellSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("step");
    // 13 x cell / (width / 10), rounded.
    QTest::newRow("two columns of 200") << 400 << 200 << 200 << 65;
    // A requested size is turned into whole columns: 1000 / 150 gives 6 columns of 166, and the
    // step is 13 x 166 / 100 = 21.6, so 22. A request of 0 ends at the limit of ten columns, which
    // makes cells of 100 and a step of 13.
    QTest::newRow("cells of 166 on 1000") << 1000 << 150 << 166 << 22;
    QTest::newRow("the smallest cells") << 1000 << 0 << 100 << 13;
}

void CFileBrowserViewTest::wheelStepFollowsTheCellSize()
{
    // One wheel step moves the grid by 13 pixels of the smallest cell,
    // scaled to the cells shown: large cells scroll as fast, row for row.
    QFETCH(int, width);
    QFETCH(int, requested);
    QFETCH(int, cell);
    QFETCH(int, step);
    CFileBrowserView view;
    resizeToAvailable(view, width);
    view.show();
    QVERIFY(showFolder(view, m_folder));
    // The size has to be set after the view has its width, as both the cell and the step are
    // worked out from the available width.
    view.setVignetteSize(requested);
    QCOMPARE(view.gridSize(), QSize(cell, cell));
    QCOMPARE(view.verticalScrollBar()->singleStep(), step);
}

void CFileBrowserViewTest::parentsClicksKeysAndFocusServeTheGrid()
{
    // Around the grid, on the widget that holds it: a click lets go of the
    // selection, keys move in the grid, Return opens the first selected image,
    // and the focus goes to the grid. Moved to another widget, the grid
    // follows it and leaves the first one alone.
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    // The margins of 30 leave a border that belongs to the page alone, so a click at (10, 10)
    // reaches the page and not the grid.
    layout->setContentsMargins(30, 30, 30, 30);
    auto* view = new CFileBrowserView(&page);
    layout->addWidget(view);
    page.resize(500, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(showFolder(*view, m_folder));
    view->setColumnsCount(4);
    const QPoint beside(10, 10);

    view->selectionModel()->select(view->model()->index(2, 0), QItemSelectionModel::Select);
    QTest::mouseClick(&page, Qt::LeftButton, {}, beside);
    QVERIFY(view->selectionModel()->selectedIndexes().isEmpty());

    view->setCurrentIndex(view->model()->index(0, 0));
    // The key goes to the page, not to the view; the grid must pick it up from there.
    QTest::keyClick(&page, Qt::Key_Right);
    QCOMPARE(view->currentIndex().row(), 1);

    QSignalSpy opened(view, &CFileBrowserView::fileSelected);
    view->selectionModel()->clearSelection();
    // Cell 5 is selected before cell 3, and the current cell is still 1. Return must open 3, so
    // "first" means first in the grid, neither the first selected nor the current one.
    view->selectionModel()->select(view->model()->index(5, 0), QItemSelectionModel::Select);
    view->selectionModel()->select(view->model()->index(3, 0), QItemSelectionModel::Select);
    QTest::keyClick(&page, Qt::Key_Return);
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.first().first().toString(), view->model()->index(3, 0).data(FileBrowser::FilePathRole).toString());

    // Takes the focus away first, so that it can only come back through the focus event sent to
    // the page.
    view->clearFocus();
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&page, &focusIn);
    QTRY_VERIFY(view->hasFocus());

    QWidget other;
    auto* otherLayout = new QVBoxLayout(&other);
    otherLayout->setContentsMargins(30, 30, 30, 30);
    // Adding the view to this layout makes the other widget its parent. The view must then listen
    // to the new parent and stop listening to the old one.
    otherLayout->addWidget(view);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    view->selectionModel()->clearSelection();
    view->selectionModel()->select(view->model()->index(2, 0), QItemSelectionModel::Select);
    QTest::mouseClick(&page, Qt::LeftButton, {}, beside);
    // A click on the former parent leaves the selection as it is; the same click on the new one
    // clears it.
    QCOMPARE(view->selectionModel()->selectedIndexes().size(), 1);
    QTest::mouseClick(&other, Qt::LeftButton, {}, beside);
    QVERIFY(view->selectionModel()->selectedIndexes().isEmpty());
    // Deleted by hand while both pages still exist, so it does not depend on the order in which
    // they are destroyed.
    delete view;
}

void CFileBrowserViewTest::renameEditorComesIntoView()
{
    // Renaming a cell cut by the grid's bottom edge brings its name's editor
    // into view whole.
    CFileBrowserView view;
    QVERIFY(showTallFolder(view, 13));
    view.setSortOrder(CFileBrowserProxyModel::ByName | CFileBrowserProxyModel::Ascending);
    QTRY_VERIFY(view.verticalScrollBar()->maximum() > 0);
    // Cell 6 starts the fourth row at 600; scrolled by 100 it begins at 500 and ends near 700,
    // below the bottom of the view at 600. The check that follows makes sure that it really is
    // cut.
    view.verticalScrollBar()->setValue(100);
    const QModelIndex cut = view.model()->index(6, 0);
    QVERIFY(view.visualRect(cut).bottom() > view.viewport()->rect().bottom());

    view.edit(cut);

    QLineEdit* editor = nullptr;
    // Looks below the viewport, because the editor's geometry is then in the viewport's
    // coordinates and can be compared with its rectangle.
    QTRY_VERIFY((editor = view.viewport()->findChild<QLineEdit*>()) != nullptr && editor->isVisible());
    QVERIFY2(view.viewport()->rect().contains(editor->geometry()),
             qPrintable(QStringLiteral("editor at %1,%2 %3x%4 in a viewport of %5x%6")
                            .arg(editor->geometry().x())
                            .arg(editor->geometry().y())
                            .arg(editor->width())
                            .arg(editor->height())
                            .arg(view.viewport()->width())
                            .arg(view.viewport()->height())));
}

QOV_TEST_MAIN(CFileBrowserViewTest)
#include "tst_fileBrowserView.moc"
