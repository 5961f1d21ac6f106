// Deleting images from a grid: everything goes to the user's trash (with
// its .trashinfo), raw images with their JPEG companions, nothing without a
// Yes, one message for any number of failures, and a progress dialog only
// for work that lasts.

#include <fileBrowser/FileBrowserTypes.h>
#include <fileBrowser/deletion/FileBrowserProgressDialog.h>
#include <fileBrowser/deletion/imageDeletion.h>
#include <modalAnswerer.h>
#include <qovTestSupport.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QSemaphore>
#include <QStandardPaths>
#include <QStandardItemModel>
#include <QThreadPool>
#include <QtTest>

namespace {

// The user's home trash of the freedesktop rules ($XDG_DATA_HOME/Trash; the test's private HOME).
QString trashFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
}

QStringList trashedNames()
{
    // Sorted by name, so the result doesn't show the order in which files were trashed; m_removed
    // does that.
    return QDir(trashFolder() + "/files").entryList(QDir::Files, QDir::Name);
}

// Rows whose only data is the path, as the grids' models give it.
void fill(QStandardItemModel& model, const QStringList& paths)
{
    // Paths needn't exist on disk: a test can list a missing file or an empty path to provoke a
    // failure or a skipped row.
    model.clear();
    for (const QString& path : paths) {
        auto* item = new QStandardItem(QFileInfo(path).fileName());
        item->setData(path, FileBrowser::FilePathRole);
        model.appendRow(item);
    }
}

QModelIndexList allRows(const QStandardItemModel& model)
{
    QModelIndexList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << model.index(row, 0);
    return rows;
}

} // namespace

// Runs deleteImages on real files in a scratch folder, then compares three records: the names
// reported through the fileRemoved callback, the contents of the trash, and what is left in the
// folder. Modal questions are answered by a CModalAnswerer that is told its presses before the
// deletion starts, because the dialogs open inside that call. The last two tests look at the
// progress dialog, first on its own and then while the thread pool is blocked.
class CImageDeletionTest final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void rawImageGoesToTheTrashAfterItsJpegCompanion();
    void jpegOfAPairGoesAlone();
    void noDeletesNothing_data();
    void noDeletesNothing();
    void severalImagesWithOneFailureGiveOneMessage();
    void progressDialogAppearsOnlyAfterTwoSeconds();
    void cancelWhileWaitingForAPoolThreadDoesNotHang();

private:
    FileBrowser::SDeletionTarget target();

    QString m_folder;
    QWidget m_view;
    QStringList m_removed;
};

void CImageDeletionTest::init()
{
    m_folder = QovTest::scratchFolder("deletion");
    // The trash lies outside the scratch folder and outlives a test, so files left by an earlier
    // one would spoil the exact name lists compared later.
    QDir(trashFolder()).removeRecursively();
    m_removed.clear();
    const QByteArray raw = QovTest::readFile(QovTest::testDataDir() + "/photos/canon_eos_d30.crw");
    const QByteArray jpeg = QovTest::readFile(QovTest::testDataDir() + "/photos/canon_eos_6d_adobergb_small.jpg");
    QVERIFY(!raw.isEmpty() && !jpeg.isEmpty());
    // pair.crw and pair.jpg share a base name and so form the raw and JPEG pair. The tests that
    // expect nothing to be deleted count on exactly these four files.
    QVERIFY(QovTest::makeTree(m_folder, {{"pair.crw", raw}, {"pair.jpg", jpeg}, {"b.jpg", jpeg}, {"c.jpg", jpeg}}));
}

FileBrowser::SDeletionTarget CImageDeletionTest::target()
{
    FileBrowser::SDeletionTarget target;
    target.view = &m_view;
    // Names are appended in the order of the calls, so m_removed also records the order of
    // removal. The lambda holds this, so a target must not outlive the test object.
    target.fileRemoved = [this](const QString& path) { m_removed << QFileInfo(path).fileName(); };
    return target;
}

void CImageDeletionTest::rawImageGoesToTheTrashAfterItsJpegCompanion()
{
    QStandardItemModel model;
    fill(model, {m_folder + "/pair.crw"});
    QovTest::CModalAnswerer answerer;
    answerer.press(QStringLiteral("Yes"), "delete this image");

    FileBrowser::deleteImages(target(), allRows(model));

    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    // The companion is reported first. The trash list below is sorted by name, so there the raw
    // file leads.
    QCOMPARE(m_removed, (QStringList{"pair.jpg", "pair.crw"}));
    QCOMPARE(trashedNames(), (QStringList{"pair.crw", "pair.jpg"}));
    QVERIFY(QFileInfo::exists(trashFolder() + "/info/pair.crw.trashinfo"));
    // The Path entry records where the file came from, which a restore from the trash needs.
    QVERIFY(
        QovTest::readFile(trashFolder() + "/info/pair.crw.trashinfo").contains("Path=" + QFile::encodeName(m_folder)));
    QCOMPARE(QDir(m_folder).entryList(QDir::Files, QDir::Name), (QStringList{"b.jpg", "c.jpg"}));
}

void CImageDeletionTest::jpegOfAPairGoesAlone()
{
    QStandardItemModel model;
    fill(model, {m_folder + "/pair.jpg"});
    QovTest::CModalAnswerer answerer;
    answerer.press(QStringLiteral("Yes"));

    FileBrowser::deleteImages(target(), allRows(model));

    QCOMPARE(m_removed, QStringList{"pair.jpg"});
    // The pairing works one way only: a JPEG doesn't take its raw image along.
    QVERIFY(QFileInfo::exists(m_folder + "/pair.crw"));
}

void CImageDeletionTest::noDeletesNothing_data()
{
    QTest::addColumn<int>("images");
    QTest::newRow("one image") << 1;
    QTest::newRow("several images") << 3;
}

void CImageDeletionTest::noDeletesNothing()
{
    QFETCH(int, images);
    QStandardItemModel model;
    // mid(0, 1) leaves just the raw image, mid(0, 3) all three paths. The text expected below is a
    // fragment that must fit the question for either number.
    fill(model, QStringList{m_folder + "/pair.crw", m_folder + "/b.jpg", m_folder + "/c.jpg"}.mid(0, images));
    QovTest::CModalAnswerer answerer;
    answerer.press(QStringLiteral("No"), "Do you really want to delete");

    FileBrowser::deleteImages(target(), allRows(model));

    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QVERIFY(m_removed.isEmpty());
    QVERIFY(trashedNames().isEmpty());
    QCOMPARE(QDir(m_folder).entryList(QDir::Files).size(), 4);
}

void CImageDeletionTest::severalImagesWithOneFailureGiveOneMessage()
{
    // Four rows: a plain image, a missing file, a raw image with a companion, and an empty path.
    // The failure in the second row must not stop the third, and the empty path must not bring a
    // message of its own.
    QStandardItemModel model;
    // gone.jpg was listed, then removed by another program: its move fails.
    fill(model, {m_folder + "/b.jpg", m_folder + "/gone.jpg", m_folder + "/pair.crw", QString()});
    QovTest::CModalAnswerer answerer;
    answerer.press(QStringLiteral("Yes"), "delete these images");
    answerer.press(QStringLiteral("Close"), "Some files could not be moved to the trash");

    FileBrowser::deleteImages(target(), allRows(model));

    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QCOMPARE(answerer.texts().size(), 2); // the question and one message; no progress dialog
    // pair.jpg is trashed with its raw image but not reported here, unlike in the deletion of a
    // single raw image.
    QCOMPARE(m_removed, (QStringList{"b.jpg", "pair.crw"}));
    QCOMPARE(trashedNames(), (QStringList{"b.jpg", "pair.crw", "pair.jpg"}));
}

void CImageDeletionTest::progressDialogAppearsOnlyAfterTwoSeconds()
{
    CFileBrowserProgressDialog dialog(&m_view, 3);
    QElapsedTimer clock;
    clock.start();

    dialog.show();
    QVERIFY(!dialog.isVisible());
    // Waiting runs the event loop, so the delay timer advances; at half the delay the dialog must
    // still be hidden.
    QTest::qWait(CFileBrowserProgressDialog::kShowDelayMs / 2);
    dialog.show(); // asking again does not hurry it
    QVERIFY(!dialog.isVisible());
    QTRY_VERIFY(dialog.isVisible());
    // The 200 ms of slack allow for a timer that fires slightly early.
    QVERIFY(clock.elapsed() >= CFileBrowserProgressDialog::kShowDelayMs - 200);

    dialog.stepIt(QFileInfo(m_folder + "/b.jpg"));
    QCOMPARE(dialog.currentFileName(), QString("b.jpg"));
    QCOMPARE(dialog.progress(), 1);
    // A step without a file counts too: these two bring the progress from 1 to the total of 3.
    dialog.stepIt();
    dialog.stepIt();
    QVERIFY(!dialog.isVisible()); // done: it closes itself
}

void CImageDeletionTest::cancelWhileWaitingForAPoolThreadDoesNotHang()
{
    // Every pool thread is busy, so the deletion's work waits in the queue.
    QThreadPool* pool = QThreadPool::globalInstance();
    // Starts at 0, so each job blocks in acquire until the release below. The jobs hold it by
    // reference, so it must live until they have ended.
    QSemaphore release;
    const int busy = pool->maxThreadCount();
    for (int i = 0; i < busy; ++i)
        pool->start([&release] { release.acquire(); });
    QStandardItemModel model;
    fill(model, {m_folder + "/b.jpg", m_folder + "/c.jpg"});
    QovTest::CModalAnswerer answerer;
    answerer.press(QStringLiteral("Yes"), "delete these images");
    // Fires from the event loop that runs during deleteImages. topLevelWidgets lists hidden
    // windows too, so the dialog is found even if its show delay hasn't passed.
    QTimer::singleShot(300, this, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<CFileBrowserProgressDialog*>(widget))
                dialog->findChild<QAbstractButton*>("pushButtonCancel")->click();
        }
    });

    FileBrowser::deleteImages(target(), allRows(model));
    // Reached only if deleteImages returns while the pool is still blocked, which is the point of
    // the test.
    release.release(busy);
    // Drains the queue before the checks, so a deletion job left behind would have run by now and
    // would show up as missing files.
    pool->waitForDone();

    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    // Cancelled before it started: nothing was moved, and the work never runs later.
    QVERIFY(m_removed.isEmpty());
    QCOMPARE(QDir(m_folder).entryList(QDir::Files).size(), 4);
}

QOV_TEST_MAIN(CImageDeletionTest)
#include "tst_imageDeletion.moc"
