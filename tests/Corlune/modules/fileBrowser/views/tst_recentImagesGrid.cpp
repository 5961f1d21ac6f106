// The recent images' grid on the real engine and photos: a raw and JPEG
// pair shows once in the user's order, an empty history says so, images
// are renamed in place (a refused rename says why), selection changes are
// told, and a change notice reloads a thumbnail.

#include <programSession.h>
#include "../browserTestFiles.h"

#include <fileBrowser/FileBrowserProxyModel.h>
#include <fileBrowser/FileBrowserTypes.h>
#include <fileBrowser/views/RecentFilesView.h>
#include <keys/settingsKeys.h>
#include <modalAnswerer.h>
#include <qovTestSupport.h>
#include <utilsDll/settings/settings.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The paths the grid shows, top-left first.
QStringList shownPaths(const CRecentFilesView& view)
{
    QStringList paths;
    for (int row = 0; row < view.model()->rowCount(); ++row)
        paths << view.model()->index(row, 0).data(FileBrowser::FilePathRole).toString();
    return paths;
}

int rowOf(const CRecentFilesView& view, const QString& path)
{
    return int(shownPaths(view).indexOf(path));
}

// Pixels of the empty-history text's colour in the viewport.
int textPixels(CRecentFilesView& view)
{
    const QImage shot = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            count += shot.pixel(x, y) == qRgb(80, 80, 80);
    return count;
}

// Types a new name into the cell's in-place editor and presses Return;
// false when no editor opened. The editor hands its text on once the event
// loop turns.
bool typeNewName(CRecentFilesView& view, int row, const QString& name)
{
    const QModelIndex index = view.model()->index(row, 0);
    view.setCurrentIndex(index);
    view.edit(index);
    QLineEdit* editor = view.findChild<QLineEdit*>();
    if (!editor)
        return false;
    editor->selectAll();
    editor->del();
    QTest::keyClicks(editor, name);
    QTest::keyClick(editor, Qt::Key_Return);
    return true;
}

} // namespace

class CRecentImagesGridTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { CeUtils::releaseQovEngine(); }
    void init();
    void rawAndJpegPairShowsOnceInTheUsersOrder();
    void emptyHistorySaysSo();
    void renameInPlaceKeepsTheImagesFolder();
    void refusedRenameSaysWhyAndKeepsBothFiles();
    void everySelectionChangeIsTold();
    void changeNoticeReloadsTheThumbnail();

private:
    void showGrid(CRecentFilesView& view);

    QTemporaryDir m_engineDir;
    QString m_first;
    QString m_second;
};

void CRecentImagesGridTest::initTestCase()
{
    QVERIFY(m_engineDir.isValid());
    QVERIFY(QovTest::CProgramSession::startBareEngine(m_engineDir.path()));
    QOV_ztnv7::CSettings().setValue(FileBrowserSettingsKeys::kCacheLocation, QovTest::scratchFolder("diskCache"));
}

void CRecentImagesGridTest::init()
{
    QOV_ztnv7::CSettings().setValue(CommonSettingsKeys::kSeparateJpeg, false);
    // By name, ascending (a case before may have stored another order).
    QOV_ztnv7::CSettings().setValue(FileBrowserSettingsKeys::kSortOrder,
                                    CFileBrowserProxyModel::ByName | CFileBrowserProxyModel::Ascending);
    m_first = QFileInfo(QovTest::scratchFolder("first")).canonicalFilePath();
    m_second = QFileInfo(QovTest::scratchFolder("second")).canonicalFilePath();
    QVERIFY(QovTest::makeTree(m_first, {{"pair.NEF", BrowserTest::photo(BrowserTest::kRaw)},
                                        {"pair.JPG", BrowserTest::photo(BrowserTest::kJpeg)},
                                        {"one.jpg", BrowserTest::photo(BrowserTest::kJpeg)},
                                        {"two.jpg", BrowserTest::photo(BrowserTest::kOtherJpeg)}}));
    QVERIFY(QovTest::makeTree(m_second, {{"one.jpg", BrowserTest::photo(BrowserTest::kOtherJpeg)}}));
}

void CRecentImagesGridTest::showGrid(CRecentFilesView& view)
{
    view.resize(800, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
}

void CRecentImagesGridTest::rawAndJpegPairShowsOnceInTheUsersOrder()
{
    CRecentFilesView view;
    showGrid(view);
    view.setSortOrder(CFileBrowserProxyModel::ByName | CFileBrowserProxyModel::Descending);

    view.setRecentFiles({m_second + "/one.jpg", m_first + "/pair.JPG", m_first + "/pair.NEF", m_first + "/one.jpg"});

    // Equal names keep the history's order between them.
    QCOMPARE(shownPaths(view), (QStringList{m_first + "/pair.NEF", m_second + "/one.jpg", m_first + "/one.jpg"}));
    QCOMPARE(view.model()->index(0, 0).data(FileBrowser::FormatLabelRole).toString(), QStringLiteral(" - RAW+JPG"));
    // The pair ranks as a pair: after the JPEGs.
    view.setSortOrder(CFileBrowserProxyModel::ByFileType | CFileBrowserProxyModel::Ascending);
    QCOMPARE(shownPaths(view), (QStringList{m_second + "/one.jpg", m_first + "/one.jpg", m_first + "/pair.NEF"}));
    // JPEGs as files of their own: both halves.
    QOV_ztnv7::CSettings().setValue(CommonSettingsKeys::kSeparateJpeg, true);
    view.setSortOrder(CFileBrowserProxyModel::ByName | CFileBrowserProxyModel::Descending);
    view.setRecentFiles({m_second + "/one.jpg", m_first + "/pair.JPG", m_first + "/pair.NEF"});
    QCOMPARE(shownPaths(view), (QStringList{m_first + "/pair.JPG", m_first + "/pair.NEF", m_second + "/one.jpg"}));
}

void CRecentImagesGridTest::emptyHistorySaysSo()
{
    CRecentFilesView view;
    showGrid(view);

    view.setRecentFiles({});
    QVERIFY2(textPixels(view) > 200, "the text shows at once");

    view.setRecentFiles({m_first + "/one.jpg"});
    QVERIFY(textPixels(view) < 20);
    // A history of files that are gone is empty too.
    view.setRecentFiles({m_first + "/gone.jpg"});
    QVERIFY(textPixels(view) > 200);
}

void CRecentImagesGridTest::renameInPlaceKeepsTheImagesFolder()
{
    CRecentFilesView view;
    showGrid(view);
    view.setRecentFiles({m_second + "/one.jpg", m_first + "/pair.NEF"});

    QVERIFY(typeNewName(view, rowOf(view, m_first + "/pair.NEF"), "renamed"));

    // The raw file and its companion, both in their own folder.
    QTRY_VERIFY(QFile::exists(m_first + "/renamed.NEF"));
    QVERIFY(QFile::exists(m_first + "/renamed.JPG"));
    QVERIFY(!QFile::exists(m_first + "/pair.NEF"));
    QTRY_COMPARE(shownPaths(view), (QStringList{m_second + "/one.jpg", m_first + "/renamed.NEF"}));
}

void CRecentImagesGridTest::refusedRenameSaysWhyAndKeepsBothFiles()
{
    CRecentFilesView view;
    showGrid(view);
    view.setRecentFiles({m_first + "/one.jpg", m_second + "/one.jpg"});
    QovTest::CModalAnswerer answerer;
    answerer.press(QMessageBox::Ok, "A file with the same name already exists in this folder");

    // two.jpg lies beside it, though not in the history.
    QVERIFY(typeNewName(view, rowOf(view, m_first + "/one.jpg"), "two"));

    QTRY_VERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QCOMPARE(QovTest::readFile(m_first + "/two.jpg"), BrowserTest::photo(BrowserTest::kOtherJpeg));
    QCOMPARE(QovTest::readFile(m_first + "/one.jpg"), BrowserTest::photo(BrowserTest::kJpeg));
    QCOMPARE(shownPaths(view), (QStringList{m_first + "/one.jpg", m_second + "/one.jpg"}));
}

void CRecentImagesGridTest::everySelectionChangeIsTold()
{
    CRecentFilesView view;
    showGrid(view);
    view.setRecentFiles({m_first + "/one.jpg", m_first + "/two.jpg"});
    QSignalSpy updated(&view, &CRecentFilesView::selectionUpdated);

    view.selectionModel()->select(view.model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    QCOMPARE(updated.size(), 1);
    view.selectionModel()->select(view.model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    QCOMPARE(updated.size(), 2);
    view.clearSelection();
    QCOMPARE(updated.size(), 3);
    QVERIFY(view.selectedFiles().isEmpty());
}

void CRecentImagesGridTest::changeNoticeReloadsTheThumbnail()
{
    CRecentFilesView view;
    showGrid(view);
    const QString path = m_first + "/one.jpg";
    view.setRecentFiles({path});
    // Persistent: the proxy filters again when the row changes.
    const QPersistentModelIndex cell = view.model()->index(0, 0);
    const auto picture = [&cell] { return cell.data(Qt::DecorationRole).value<QPixmap>().toImage(); };
    QTRY_VERIFY_WITH_TIMEOUT(!picture().isNull(), 20000);
    const QImage before = picture();
    // Written by another program (the image saved over itself), a second later.
    QVERIFY(QovTest::writeFile(path, BrowserTest::photo(BrowserTest::kOtherJpeg)));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(2), QFileDevice::FileModificationTime));
    file.close();

    view.onFileModified(QFileInfo(path));

    QTRY_VERIFY_WITH_TIMEOUT(!picture().isNull() && picture() != before, 20000);
}

QOV_TEST_MAIN(CRecentImagesGridTest)
#include "tst_recentImagesGrid.moc"
