// The folder and recent-image models on the real engine: the scan and its
// batches, raw and JPEG pairs, adding, removing and renaming files with
// their companions, files that are no images not waited for, the folder
// renamed during its scan, system folders, names that are no valid text,
// recent images of one name in different folders, and thumbnails that land
// together told as one change per run of rows.

#include <programSession.h>
#include "browserTestFiles.h"

#include <qovTestSupport.h>

#include <fileBrowser/FileBrowserModel.h>
#include <fileBrowser/FileBrowserProxyModel.h>
#include <fileBrowser/FileBrowserThumbnailList.h>
#include <fileBrowser/RecentFilesModel.h>
#include <fileBrowser/diskCache/ImageDiskCache.h>

#include <keys/settingsKeys.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/settings/settings.h>

#include <QElapsedTimer>
#include <QMetaMethod>
#include <QPixmap>
#include <QSet>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace FileBrowser;

namespace {

// Sorted, so a comparison does not depend on the order in which the scan delivered the rows. Upper
// case sorts before lower case.
QStringList column(const QAbstractItemModel& model, int role)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values.append(model.index(row, 0).data(role).toString());
    values.sort();
    return values;
}

// Compares names with their letter case. A missing row gives an invalid index, whose data() is an
// empty value and reads as false or 0, so check isValid() where that could pass for an answer.
// Look the row up again after rows have changed; a plain QModelIndex is not kept up to date.
QModelIndex rowNamed(const QAbstractItemModel& model, const QString& fileName)
{
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.index(row, 0).data(FileNameRole).toString() == fileName)
            return model.index(row, 0);
    return QModelIndex();
}

// A scratch folder of `count` copies of a JPEG, img0.jpg ...
QString folderOfPhotos(const QString& name, int count)
{
    const QString folder = QovTest::scratchFolder(name);
    QMap<QString, QByteArray> files;
    for (int i = 0; i < count; ++i)
        files.insert(QStringLiteral("img%1.jpg").arg(i), BrowserTest::photo(BrowserTest::kJpeg));
    // An empty string tells the caller that the files could not be written.
    return QovTest::makeTree(folder, files) ? folder : QString();
}

// Asks every row for its thumbnail and waits until all show one.
bool loadEveryThumbnail(const QAbstractItemModel& model, int state)
{
    // Reading the decoration is what asks for a thumbnail; reading the state in the loop below is
    // how its arrival is noticed.
    for (int row = 0; row < model.rowCount(); ++row)
        model.index(row, 0).data(Qt::DecorationRole);
    const auto all = [&model, state] {
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.index(row, 0).data(ThumbnailStateRole).toInt() != state)
                return false;
        return true;
    };
    QElapsedTimer clock;
    // qWait() turns the event loop, which the loaders' results need to reach the model. After 30
    // seconds the last look at the rows decides the result.
    clock.start();
    while (!all() && clock.elapsed() < 30000)
        QTest::qWait(20);
    return all();
}

// The spy exists before the folder is set because some scans end inside setDirectory(), as for a
// system folder; waiting for a signal already sent would run into the timeout. False also comes
// back when setDirectory() refuses, for example for the folder already shown.
bool showFolder(CFileBrowserModel& model, const QString& folder)
{
    QSignalSpy finished(&model, &CFileBrowserModel::scanFinished);
    return model.setDirectory(folder) && (finished.size() > 0 || finished.wait(20000));
}

} // namespace

// One engine serves all the tests, while each makes its own scratch folders and models. Most work
// is asynchronous: a call starts a scan or a load, the event loop delivers the result, and spies
// or the QTRY macros wait for it. scanWithoutStartedEngineEndsCancelled() stops the engine and
// starts it again for its successors, and sessionEndsWithTheApplication() has to stay last.
class TestFileBrowserModels : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_engineDir.isValid());
        QVERIFY(QovTest::CProgramSession::startBareEngine(m_engineDir.path()));
        // Keeps the thumbnails in a folder of the test's own. sessionEndsWithTheApplication()
        // reads this setting again to look into the stored cache.
        QOV_ztnv7::CSettings().setValue(FileBrowserSettingsKeys::kCacheLocation, QovTest::scratchFolder("diskCache"));
    }
    void cleanupTestCase() { CeUtils::releaseQovEngine(); }
    // rawAndJpegPairAndRenameTogether() leaves the setting on true, so it is put back before each
    // test.
    void init() { QOV_ztnv7::CSettings().setValue(CommonSettingsKeys::kSeparateJpeg, false); }

    void scanListsTheFolderInBatches()
    {
        const QString folder = QovTest::scratchFolder("scan");
        QMap<QString, QByteArray> files;
        for (int i = 0; i < 40; ++i)
            files.insert(QStringLiteral("img%1.jpg").arg(i, 2, 10, QLatin1Char('0')),
                         BrowserTest::photo(BrowserTest::kJpeg));
        // Three things that must not become rows: a file that is no image, a photo in a subfolder
        // and, below, a symbolic link to a listed photo.
        files.insert("notes.txt", "not an image");
        files.insert("sub/inside.jpg", BrowserTest::photo(BrowserTest::kJpeg));
        QVERIFY(QovTest::makeTree(folder, files));
        QVERIFY(QFile::link(folder + "/img00.jpg", folder + "/link.jpg"));

        CFileBrowserModel model;
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy started(&model, &CFileBrowserModel::scanStarted);
        QVERIFY(showFolder(model, folder));
        QCOMPARE(started.size(), 1);
        QCOMPARE(model.rowCount(), 40);
        QVERIFY(model.isScanFinished());
        QVERIFY(!inserted.isEmpty());
        QVERIFY(inserted.size() < 40); // batches, not one row at a time
        QVERIFY(!rowNamed(model, "notes.txt").isValid());
        QVERIFY(!rowNamed(model, "inside.jpg").isValid());
        QVERIFY(!rowNamed(model, "link.jpg").isValid());

        // The same folder again changes nothing; an empty path shows nothing.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // The trailing slash does not make it another folder, so the call reports no change and
        // the rows stay.
        QVERIFY(!model.setDirectory(folder + "/"));
        QVERIFY(reset.isEmpty());
        QVERIFY(model.setDirectory(QString()));
        QCOMPARE(model.rowCount(), 0);
    }

    void rawAndJpegPairAndRenameTogether()
    {
        const QString folder = QovTest::scratchFolder("pairs");
        QVERIFY(QovTest::makeTree(folder, {{"a.NEF", BrowserTest::photo(BrowserTest::kRaw)},
                                           {"a.JPG", BrowserTest::photo(BrowserTest::kJpeg)},
                                           {"single.jpg", BrowserTest::photo(BrowserTest::kJpeg)}}));
        CFileBrowserModel model;
        QVERIFY(showFolder(model, folder));
        // The model keeps a row for each file, the companion included. Hiding it is left to the
        // proxy, which goes by HiddenCompanionRole.
        QCOMPARE(model.rowCount(), 3);
        const QModelIndex raw = rowNamed(model, "a.NEF");
        QCOMPARE(raw.data(FileFormatRole).toInt(), int(RawPlusJpegFormat));
        QCOMPARE(raw.data(FormatLabelRole).toString(), QStringLiteral(" - RAW+JPG"));
        QVERIFY(rowNamed(model, "a.JPG").data(HiddenCompanionRole).toBool());
        QVERIFY(!rowNamed(model, "single.jpg").data(HiddenCompanionRole).toBool());

        CFileBrowserProxyModel proxy;
        proxy.setSourceModel(&model);
        QCOMPARE(column(proxy, FileNameRole), QStringList({"a.NEF", "single.jpg"}));
        // The rows stay the same when the setting changes, so the proxy is told to filter again.
        // The label then loses its "+JPG" as well.
        QOV_ztnv7::CSettings().setValue(CommonSettingsKeys::kSeparateJpeg, true);
        proxy.invalidate();
        QCOMPARE(proxy.rowCount(), 3);
        QCOMPARE(rowNamed(model, "a.NEF").data(FormatLabelRole).toString(), QStringLiteral(" - RAW"));

        // The edited text is the name without extension, and each file keeps its own. JPEGs are
        // still set to be separate at this point, yet the companion is renamed along with its raw
        // file.
        QVERIFY(model.setData(rowNamed(model, "a.NEF"), "b", Qt::EditRole));
        QVERIFY(QFile::exists(folder + "/b.NEF"));
        QVERIFY(QFile::exists(folder + "/b.JPG"));
        QVERIFY(!QFile::exists(folder + "/a.JPG"));
        QCOMPARE(column(model, FileNameRole), QStringList({"b.JPG", "b.NEF", "single.jpg"}));
        QCOMPARE(rowNamed(model, "b.NEF").data(FileFormatRole).toInt(), int(RawPlusJpegFormat));
    }

    void jpegHidesWhenItsRawFileArrivesLater()
    {
        const QString folder = QovTest::scratchFolder("lateRaw");
        QVERIFY(QovTest::makeTree(folder, {{"a.JPG", BrowserTest::photo(BrowserTest::kJpeg)}}));
        CFileBrowserModel model;
        CFileBrowserProxyModel proxy;
        proxy.setSourceModel(&model);
        QVERIFY(showFolder(model, folder));
        // Without a raw file beside it the JPEG is an ordinary row.
        QCOMPARE(column(proxy, FileNameRole), QStringList({"a.JPG"}));
        QVERIFY(QovTest::writeFile(folder + "/a.NEF", BrowserTest::photo(BrowserTest::kRaw)));
        // The new row changes an old one too: "a.JPG" becomes a hidden companion although nothing
        // happened to that file.
        QVERIFY(model.addFileInfo(QFileInfo(folder + "/a.NEF")));
        // Filtered again with the burst of changes the new file brings.
        QTRY_COMPARE(column(proxy, FileNameRole), QStringList({"a.NEF"}));
        QCOMPARE(rowNamed(model, "a.NEF").data(FileFormatRole).toInt(), int(RawPlusJpegFormat));
    }

    void renameOntoAnExistingFileIsRefused()
    {
        const QString folder = QovTest::scratchFolder("refused");
        QVERIFY(QovTest::makeTree(folder, {{"one.jpg", BrowserTest::photo(BrowserTest::kJpeg)},
                                           {"two.jpg", BrowserTest::photo(BrowserTest::kJpeg)}}));
        CFileBrowserModel model;
        QVERIFY(showFolder(model, folder));
        QSignalSpy refused(&model, &CFileBrowserModelBase::renameRefused);
        // "two" becomes "two.jpg", which exists, so the file stays where it is and renameRefused
        // is sent.
        QVERIFY(!model.setData(rowNamed(model, "one.jpg"), "two", Qt::EditRole));
        QCOMPARE(refused.size(), 1);
        // The unchanged name is no rename: the edit returns false, but the count of refusals stays
        // at 1 as nobody needs to be told.
        QVERIFY(!model.setData(rowNamed(model, "one.jpg"), "one", Qt::EditRole));
        QCOMPARE(refused.size(), 1);
        QVERIFY(QFile::exists(folder + "/one.jpg"));
    }

    void filesComeAndGo()
    {
        const QString folder = QovTest::scratchFolder("events");
        QVERIFY(QovTest::makeTree(folder, {{"first.jpg", BrowserTest::photo(BrowserTest::kJpeg)}}));
        CFileBrowserModel model;
        QVERIFY(showFolder(model, folder));
        QVERIFY(QovTest::writeFile(folder + "/new.jpg", BrowserTest::photo(BrowserTest::kOtherJpeg)));
        QVERIFY(model.addFileInfo(QFileInfo(folder + "/new.jpg")));
        // A file already listed is not added a second time, so a repeated report of it is
        // harmless.
        QVERIFY(!model.addFileInfo(QFileInfo(folder + "/new.jpg")));
        QCOMPARE(model.rowCount(), 2);
        QVERIFY(!model.addFileInfo(QFileInfo(QovTest::scratchFolder("elsewhere") + "/x.jpg")));

        QVERIFY(QFile::remove(folder + "/first.jpg"));
        // The row is found by its path; the file itself is already gone from the disk.
        QVERIFY(model.removeFileInfo(QFileInfo(folder + "/first.jpg")));
        QCOMPARE(column(model, FileNameRole), QStringList({"new.jpg"}));
        QVERIFY(!model.removeFileInfo(QFileInfo(folder + "/first.jpg")));

        // A file moved over another listed one: the folder holds one file of that name, so does the grid.
        QVERIFY(QovTest::writeFile(folder + "/other.jpg", BrowserTest::photo(BrowserTest::kJpeg)));
        QVERIFY(model.addFileInfo(QFileInfo(folder + "/other.jpg")));
        // The system call replaces an existing target, which QFile::rename() would refuse to do.
        QCOMPARE(::rename(QFile::encodeName(folder + "/other.jpg").constData(),
                          QFile::encodeName(folder + "/new.jpg").constData()),
                 0);
        // Two rows meet under one name here: the one moved from "other.jpg" and the one that
        // already stood for "new.jpg".
        model.updateFileInfo(QFileInfo(folder + "/other.jpg"), QFileInfo(folder + "/new.jpg"));
        QCOMPARE(column(model, FileNameRole), QStringList({"new.jpg"}));

        // A file written in two steps shows once it can be read.
        QVERIFY(QovTest::writeFile(folder + "/late.jpg", QByteArray()));
        // An empty file gives no row yet, but the model remembers it. After the second write the
        // row appears without another call from the test.
        QVERIFY(!model.addFileInfo(QFileInfo(folder + "/late.jpg")));
        QVERIFY(QovTest::writeFile(folder + "/late.jpg", BrowserTest::photo(BrowserTest::kJpeg)));
        QTRY_VERIFY(rowNamed(model, "late.jpg").isValid());
    }

    // A file that appears is waited for only while it may still become an
    // image: a sidecar, a text or a folder is looked at once. (A file that
    // is written after it appeared: filesComeAndGo.)
    void onlyFilesBeingWrittenAreWaitedFor_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // null: a folder
        QTest::addColumn<int>("awaited");
        QTest::newRow("sidecar") << "IMG_1.xmp" << QByteArray("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>") << 0;
        QTest::newRow("text") << "notes.txt" << QByteArray("not an image") << 0;
        // The name alone would pass for a photo, so this row shows that a folder is recognised as
        // one and not waited for.
        QTest::newRow("folder") << "sub.jpg" << QByteArray() << 0;
        // An image name with unreadable content could be a file still being written, so this one
        // is awaited.
        QTest::newRow("image name, broken header") << "broken.jpg" << BrowserTest::corruptBytes() << 1;
    }
    void onlyFilesBeingWrittenAreWaitedFor()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, awaited);
        const QString folder = QovTest::scratchFolder("arrivals");
        QVERIFY(QovTest::makeTree(folder, {{"first.jpg", BrowserTest::photo(BrowserTest::kJpeg)}}));
        CFileBrowserModel model;
        QVERIFY(showFolder(model, folder));
        const QString path = folder + "/" + name;
        // A null QByteArray selects the folder; an empty but not null one would still write a
        // file.
        QVERIFY(content.isNull() ? QDir(folder).mkdir(name) : QovTest::writeFile(path, content));

        QVERIFY(!model.addFileInfo(QFileInfo(path)));

        // Checked before the event loop turns again, so it is the decision made inside
        // addFileInfo() that counts.
        QCOMPARE(model.awaitedFileCount(), awaited);
        // One that does not change is given up after a look or two, not after a minute.
        QTRY_COMPARE_WITH_TIMEOUT(model.awaitedFileCount(), 0, 2000);
        // None of the arrivals became a row; "first.jpg" is still the only one.
        QCOMPARE(model.rowCount(), 1);
    }

    // The shown folder renamed while its first scan runs: the rows found
    // before and after all end under the new path.
    void folderRenamedDuringItsFirstScanEndsComplete()
    {
        const QString parent = QovTest::scratchFolder("renamedWhileScanned");
        const QString before = parent + "/before";
        const QString after = parent + "/after";
        QVERIFY(QovTest::makeTree(before, {{"img0000.jpg", BrowserTest::photo(BrowserTest::kJpeg)}}));
        // Hard links: 2,000 files of a real photo for the space of one.
        const QByteArray source = QFile::encodeName(before + "/img0000.jpg");
        // Starts at 1 because img0000.jpg is the real file the links point to. The four digits
        // keep the 2,000 names distinct and of one length.
        for (int i = 1; i < 2000; ++i) {
            const QByteArray link =
                QFile::encodeName(before + QStringLiteral("/img%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
            QCOMPARE(::link(source.constData(), link.constData()), 0);
        }
        CFileBrowserModel model;
        QSignalSpy finished(&model, &CFileBrowserModel::scanFinished);
        QVERIFY(model.setDirectory(before));
        // No event loop has turned since setDirectory(), so nothing the scan found has been
        // delivered to the model in this thread when the folder gets its new name.
        QVERIFY(QDir().rename(before, after));
        model.renameCurrentDirectory(after);

        QTRY_VERIFY_WITH_TIMEOUT(model.isScanFinished() && model.rowCount() == 2000, 60000);
        // No file may be left behind in the queue of those still to be looked at once the scan
        // counts as finished.
        QCOMPARE(model.list()->pendingCount(), 0);
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString path = model.index(row, 0).data(FilePathRole).toString();
            // Both halves are needed: the path has to begin with the new folder, and a file has to
            // exist there.
            QVERIFY2(path.startsWith(QFileInfo(after).absoluteFilePath() + "/") && QFileInfo::exists(path),
                     qPrintable(path));
        }
        const QStringList names = column(model, FileNameRole);
        // 2,000 rows could still hold one file twice and lack another; 2,000 different names rule
        // that out.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 2000);
    }

    // The kernel's and the system's folders are never scanned.
    void systemFoldersShowNoRows()
    {
        CFileBrowserModel model;
        QSignalSpy finished(&model, &CFileBrowserModel::scanFinished);
        QSignalSpy prepared(&model, &CFileBrowserModel::prepareToScan);
        // The folder is accepted, but the end is told at once, inside the call, and prepareToScan
        // is not sent. No thumbnail list is made either, hence the null pointer below.
        QVERIFY(model.setDirectory("/proc"));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(prepared.size(), 0);
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(model.list() == nullptr);
    }

    // A photo whose name is not valid UTF-8 cannot be a row (Qt can neither
    // list nor open it); the model names it instead of leaving it out unsaid.
    void imageWithAnUndecodableNameIsNamedNotLost()
    {
        const QString folder = QovTest::scratchFolder("undecodable");
        // A line break in a name is unusual but valid text, so this photo must be a normal row.
        QVERIFY(QovTest::makeTree(folder, {{"plain.jpg", BrowserTest::photo(BrowserTest::kJpeg)},
                                           {"line\nbreak.jpg", BrowserTest::photo(BrowserTest::kJpeg)}}));
        // The bytes 0xff and 0xfe occur nowhere in valid UTF-8. The text file checks that the
        // model names images and not whatever else it cannot list.
        const QList<QPair<QByteArray, QByteArray>> undecodable{
            {"bad\xff\xfe.jpg", BrowserTest::photo(BrowserTest::kJpeg)}, {"notes\xff.txt", "not an image"}};
        for (const auto& [name, bytes] : undecodable) {
            QFile raw;
            // A QString cannot carry these bytes to the file system, so the file is created
            // through the system call with the raw name.
            const int fd = ::open((QFile::encodeName(folder) + "/" + name).constData(), O_CREAT | O_WRONLY, 0600);
            QVERIFY(fd >= 0);
            // QFile takes over the descriptor and closes it when `raw` goes out of scope at the
            // end of each round, which also writes out what is still buffered.
            QVERIFY(raw.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
            QCOMPARE(raw.write(bytes), bytes.size());
        }
        CFileBrowserModel model;
        QSignalSpy unshown(&model, &CFileBrowserModel::unshownImagesChanged);

        QVERIFY(showFolder(model, folder));

        QCOMPARE(column(model, FileNameRole), QStringList({"line\nbreak.jpg", "plain.jpg"}));
        QCOMPARE(model.unshownImageNames(), QStringList{QFile::decodeName("bad\xff\xfe.jpg")});
        // Told once for the folder. Leaving the folder empties the list of names again.
        QCOMPARE(unshown.size(), 1);
        QVERIFY(model.setDirectory(QString()));
        QVERIFY(model.unshownImageNames().isEmpty());
    }

    void rescanFindsWhatChanged()
    {
        const QString folder = QovTest::scratchFolder("rescan");
        QVERIFY(QovTest::makeTree(folder, {{"stays.jpg", BrowserTest::photo(BrowserTest::kJpeg)},
                                           {"goes.jpg", BrowserTest::photo(BrowserTest::kJpeg)}}));
        CFileBrowserModel model;
        QVERIFY(showFolder(model, folder));
        // One file goes and one comes without a call to removeFileInfo() or addFileInfo(); the
        // reload has to find both changes by itself.
        QVERIFY(QFile::remove(folder + "/goes.jpg"));
        QVERIFY(QovTest::writeFile(folder + "/comes.jpg", BrowserTest::photo(BrowserTest::kJpeg)));
        QSignalSpy finished(&model, &CFileBrowserModel::scanFinished);
        model.tryToReloadDirectory();
        QVERIFY(finished.wait(20000));
        QCOMPARE(column(model, FileNameRole), QStringList({"comes.jpg", "stays.jpg"}));

        // Asked for while the first scan still runs: the folder is listed whole all the same, and its end told.
        CFileBrowserModel early;
        QSignalSpy earlyFinished(&early, &CFileBrowserModel::scanFinished);
        QVERIFY(early.setDirectory(folder));
        // Makes sure that the reload really falls into the running scan; otherwise this part would
        // repeat the one above.
        QVERIFY(!early.isScanFinished());
        early.tryToReloadDirectory();
        QVERIFY(earlyFinished.wait(20000));
        QCOMPARE(column(early, FileNameRole), QStringList({"comes.jpg", "stays.jpg"}));
    }

    void recentImagesOfOneNameInTwoFolders()
    {
        const QString first = QovTest::scratchFolder("recentA");
        const QString second = QovTest::scratchFolder("recentB");
        QVERIFY(QovTest::makeTree(first, {{"IMG.jpg", BrowserTest::photo(BrowserTest::kJpeg)},
                                          {"raw.NEF", BrowserTest::photo(BrowserTest::kRaw)},
                                          {"raw.JPG", BrowserTest::photo(BrowserTest::kJpeg)}}));
        QVERIFY(QovTest::makeTree(second, {{"IMG.jpg", BrowserTest::photo(BrowserTest::kOtherJpeg)},
                                           {"raw.JPG", BrowserTest::photo(BrowserTest::kJpeg)}}));
        CRecentFilesModel model(nullptr, 2);
        // Six paths give four rows: the empty one and the missing file are dropped, and the others
        // keep the order given here.
        model.setFiles({first + "/IMG.jpg", QString(), second + "/IMG.jpg", first + "/missing.jpg", first + "/raw.NEF",
                        second + "/raw.JPG"});
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.index(0, 0).data(FilePathRole).toString(), QFileInfo(first + "/IMG.jpg").absoluteFilePath());
        QCOMPARE(model.index(1, 0).data(FilePathRole).toString(), QFileInfo(second + "/IMG.jpg").absoluteFilePath());
        // The raw file's companion lies beside it, not in the list.
        QCOMPARE(model.index(2, 0).data(FileFormatRole).toInt(), int(RawPlusJpegFormat));
        // A JPEG of the same name in another folder is no companion.
        QVERIFY(!model.index(3, 0).data(HiddenCompanionRole).toBool());

        // Both thumbnails load, each from its own file.
        QTRY_VERIFY((model.index(0, 0).data(Qt::DecorationRole), model.index(1, 0).data(Qt::DecorationRole),
                     model.index(0, 0).data(ThumbnailStateRole).toInt() == Preview
                         && model.index(1, 0).data(ThumbnailStateRole).toInt() == Preview));
        const QPixmap a = model.index(0, 0).data(Qt::DecorationRole).value<QPixmap>();
        const QPixmap b = model.index(1, 0).data(Qt::DecorationRole).value<QPixmap>();
        QVERIFY(!a.isNull() && !b.isNull());
        // The two files hold different photos, so equal pictures would mean that thumbnails are
        // told apart by file name and not by full path.
        QVERIFY(a.toImage() != b.toImage());

        // Row 1 is the photo in the second folder, so the new name must turn up there.
        QVERIFY(model.setData(model.index(1, 0), "renamed", Qt::EditRole));
        QVERIFY(QFile::exists(second + "/renamed.jpg"));
        model.setFiles({});
        QCOMPARE(model.rowCount(), 0);
    }

    void shootDatesAreReadOffTheGuiThread()
    {
        const QString folder = QovTest::scratchFolder("dates");
        QVERIFY(QovTest::makeTree(folder, {{"a.jpg", BrowserTest::photo(BrowserTest::kJpeg)},
                                           {"b.jpg", BrowserTest::photo(BrowserTest::kOtherJpeg)}}));
        CFileBrowserModel model;
        QVERIFY(showFolder(model, folder));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // The first request returns no date but starts the reading; the date follows with
        // dataChanged.
        QVERIFY(!model.index(0, 0).data(ShootDateRole).toDateTime().isValid());
        QTRY_VERIFY(!changed.isEmpty());
        // Row 0 alone was asked for its date, yet by the first change both rows have theirs.
        for (int row = 0; row < model.rowCount(); ++row)
            QVERIFY(model.index(row, 0).data(ShootDateRole).toDateTime().isValid());
        QVERIFY(model.index(0, 0).data(ShootDateRole) != model.index(1, 0).data(ShootDateRole));
    }

    void thumbnailsLandedTogetherAreOneChangePerRunOfRows()
    {
        const QString folder = QovTest::scratchFolder("deliveries");
        QMap<QString, QByteArray> files;
        // Neighbouring rows get different photos.
        for (int i = 0; i < 12; ++i)
            files.insert(QStringLiteral("img%1.jpg").arg(i, 2, 10, QLatin1Char('0')),
                         BrowserTest::photo(i % 2 ? BrowserTest::kJpeg : BrowserTest::kOtherJpeg));
        QVERIFY(QovTest::makeTree(folder, files));
        CFileBrowserModel model(nullptr, 3);
        QVERIFY(showFolder(model, folder));
        QCOMPARE(model.rowCount(), 12);

        // Two runs of rows asked for while the loaders wait, then loaded
        // while this thread turns no event loop: their results land together.
        const QList<int> asked = {0, 1, 2, 3, 8, 9, 10, 11};
        // Requests pile up while processing is off, so no loader can finish the first one before
        // the last one is made.
        model.enableProcessing(false);
        for (const int row : asked)
            model.index(row, 0).data(Qt::DecorationRole);
        // Set up after the requests and before loading, so the spies record nothing but the
        // deliveries.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy perRow(&model, &CFileBrowserModelBase::decorationRoleChanged);
        model.enableProcessing(true);
        QElapsedTimer clock;
        clock.start();
        // msleep() and not qWait(): qWait() would turn the event loop and let single results
        // through one after another. The loaders run in other threads and finish regardless.
        while (model.list()->isLoading() && clock.elapsed() < 60000)
            QThread::msleep(20);
        QVERIFY(!model.list()->isLoading());
        const auto landed = [&] {
            return std::all_of(asked.begin(), asked.end(), [&](int row) {
                return model.index(row, 0).data(ThumbnailStateRole).toInt() == Preview;
            });
        };
        // The event loop turns for the first time here and brings in the waiting results.
        QTRY_VERIFY(landed());
        // Told a frame later, all together.
        QTRY_COMPARE(perRow.size(), asked.size());

        QList<QPair<int, int>> ranges;
        for (const QList<QVariant>& signal : changed) {
            // The arguments are the first index, the last index and the roles. Naming the
            // decoration but not the display role spares views and proxies work on unchanged
            // names.
            QVERIFY(signal.at(2).value<QList<int>>().contains(Qt::DecorationRole));
            QVERIFY(!signal.at(2).value<QList<int>>().contains(Qt::DisplayRole));
            ranges.append({signal.at(0).toModelIndex().row(), signal.at(1).toModelIndex().row()});
        }
        std::sort(ranges.begin(), ranges.end());
        // Eight rows landed, but they form two unbroken runs, 0 to 3 and 8 to 11, so two changes
        // are enough. decorationRoleChanged still comes once for each of the eight. Sorting
        // beforehand leaves the order of the two open.
        QCOMPARE(ranges, (QList<QPair<int, int>>{{0, 3}, {8, 11}}));
        // Rows not asked for loaded nothing.
        QCOMPARE(model.index(5, 0).data(ThumbnailStateRole).toInt(), int(Empty));
    }

    void scanWithoutStartedEngineEndsCancelled()
    {
        const QString folder = QovTest::scratchFolder("noEngine");
        QVERIFY(QovTest::makeTree(folder, {{"a.jpg", BrowserTest::photo(BrowserTest::kJpeg)}}));
        // The scan needs the engine to look into files. Without it the scan must still come to an
        // end, or whoever waits for scanFinished would wait in vain.
        CeUtils::releaseQovEngine();
        CFileBrowserModel model;
        QSignalSpy finished(&model, &CFileBrowserModel::scanFinished);
        QVERIFY(model.setDirectory(folder));
        QVERIFY(finished.wait(20000));
        // The signal's first argument tells that the scan was cancelled.
        QCOMPARE(finished.first().at(0).toBool(), true);
        QCOMPARE(model.rowCount(), 0);
        // The tests that follow load thumbnails and need a running engine again.
        QVERIFY(QovTest::CProgramSession::startBareEngine(m_engineDir.path()));
    }

    void refreshingEveryRowLoadsEachThumbnailAgainToldOnce()
    {
        const QString folder = folderOfPhotos(QStringLiteral("refreshAll"), 6);
        QVERIFY(!folder.isEmpty());
        CFileBrowserModel model(nullptr, 2);
        QVERIFY(showFolder(model, folder));
        QVERIFY(loadEveryThumbnail(model, Preview));

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // The change is sent inside this call: no event loop turns before the spy is read.
        model.refreshAllPixmaps();
        // One change for all the rows, each showing its old picture meanwhile.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 5);
        // An empty list of roles is Qt's way to say that any role may have changed.
        QVERIFY(changed.first().at(2).value<QList<int>>().isEmpty());
        for (int row = 0; row < model.rowCount(); ++row)
            QCOMPARE(model.index(row, 0).data(ThumbnailStateRole).toInt(), int(Outdated));
        // Outdated rows keep a picture to show, so the grid does not go blank while the new
        // thumbnails load.
        QVERIFY(!model.index(0, 0).data(Qt::DecorationRole).value<QPixmap>().isNull());
        QVERIFY(loadEveryThumbnail(model, Preview));
    }

    // Last: it ends the application's run as far as its objects know.
    void sessionEndsWithTheApplication()
    {
        const QString folder = folderOfPhotos(QStringLiteral("quit"), 4);
        QVERIFY(!folder.isEmpty());
        CFileBrowserModel model(nullptr, 2);
        // A model has no session until it is given a folder.
        QVERIFY(!model.hasSession());
        QVERIFY(showFolder(model, folder));
        QVERIFY(model.hasSession());
        // The thumbnails must have been loaded before the end, since the stored cache is searched
        // for one of them below.
        QVERIFY(loadEveryThumbnail(model, Preview));
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        // aboutToQuit is a private signal that other code cannot emit, so it is invoked through
        // its meta method. The application itself keeps running, which lets the test look at what
        // is left.
        QVERIFY(QMetaMethod::fromSignal(&QCoreApplication::aboutToQuit).invoke(QCoreApplication::instance()));

        // The rows and their loaders went at once, not with a later turn of
        // the event loop, and the disk cache holds what they loaded.
        QCOMPARE(reset.size(), 1);
        QVERIFY(!model.hasSession());
        QCOMPARE(model.list(), nullptr);
        QCOMPARE(model.rowCount(), 0);
        // The folder's path outlives its rows.
        QCOMPARE(model.currentDirectory(), folder);
        // Opens the cache afresh from the folder in the settings, so the key is found in what was
        // written to disk and not in the model's memory.
        const std::unique_ptr<DiskCache::CImageDiskCache> stored = DiskCache::CImageDiskCache::open(
            QOV_ztnv7::CSettings().value(FileBrowserSettingsKeys::kCacheLocation).toString(),
            DiskCache::CImageDiskCache::kDefaultSlotCount);
        QVERIFY(stored->keys().contains(DiskCache::CImageDiskCache::keyFor(QFileInfo(folder + "/img0.jpg"))));
    }

private:
    // Removed together with the test object, which is after cleanupTestCase() has released the
    // engine that was started on it.
    QTemporaryDir m_engineDir;
};

QOV_TEST_MAIN(TestFileBrowserModels)
#include "tst_fileBrowserModels.moc"
