// The thumbnail loaders and the thumbnail list on the real engine and the
// repository's photos: disk cache hits, changed files, orientation,
// cancellation, the full-decode grace time, pictures fitted to the cells on
// the loader threads and again when the cells change, damaged and
// unreachable files.

#include <programSession.h>
#include "browserTestFiles.h"

#include <imageComparison.h>
#include <qovTestSupport.h>

#include <fileBrowser/FileBrowserThumbnailList.h>
#include <fileBrowser/FileBrowserTypes.h>
#include <fileBrowser/diskCache/CachedImageInfo.h>
#include <fileBrowser/diskCache/ImageDiskCache.h>
#include <fileBrowser/tasks/ThumbnailLoaderPool.h>

#include <Qov/Image.h>
#include <Qov/Progress.h>

#include <QImageReader>
#include <QSemaphore>

#include <algorithm>
#include <atomic>
#include <QSignalSpy>
#include <QtTest>

using namespace FileBrowser;
using DiskCache::CImageDiskCache;

namespace {

// Runs one load on the calling thread, with no pool or event loop involved, so a test can check it
// right after the call. The result is returned by value because the task that made it ends with
// this function.
CThumbnailResult runTask(const QString& path, bool full, const std::shared_ptr<CImageDiskCache>& cache)
{
    CThumbnailLoaderTask task(path, full, cache);
    // The progress is tied to the task's own cancelable, the same pairing the cancellation test
    // uses to stop a run through setCancelFlag().
    Qov::Progress progress(&task.cancelable());
    task.markRunStarted();
    // The return value is left aside on purpose: a failed load is an expected case here, and
    // callers read it from the result's outcome and errorText.
    task.run(task.agentProvider(), progress);
    return task.result();
}

// The stored (unturned) size of a JPEG.
QSize storedSize(const QString& path)
{
    // Asks for the size without reading the picture itself. Tests compare it directly with
    // imageSize, or transposed when the file carries orientation six.
    QImageReader reader(path);
    reader.setAutoTransform(false);
    return reader.size();
}

// Counts the full decodes running at once, each held until the test lets
// it go; previews only count themselves. Loads nothing.
class CCountingTask : public CThumbnailLoaderTask
{
public:
    // The counters and the semaphore are held by reference, so they must outlive the task. Tests
    // therefore declare them before the pool, which is then destroyed first.
    CCountingTask(const QString& path, bool full, std::atomic<int>& running, std::atomic<int>& most,
                  std::atomic<int>& previewsDone, QSemaphore& release, DiskCachePtr cache = nullptr)
        : CThumbnailLoaderTask(path, full, std::move(cache))
        , m_running(running)
        , m_most(most)
        , m_previewsDone(previewsDone)
        , m_release(release)
    {
    }
    bool run(IQovAgentProvider*, Qov::Progress&) override
    {
        // A preview neither touches the running count nor waits for the semaphore, so it can
        // finish while every full decode is still held.
        if (!isFull()) {
            ++m_previewsDone;
            return true;
        }
        // The increment yields this thread's own view of the count, which the loop below needs;
        // reading m_running again could already give another thread's value.
        const int now = ++m_running;
        // Raises m_most to now without a lock. A failed exchange reloads seen, so the loop either
        // retries or stops because a higher peak is already recorded: with now 3 and seen 2, if
        // another thread stores 4 first, seen becomes 4 and the loop ends.
        for (int seen = m_most; now > seen && !m_most.compare_exchange_weak(seen, now);)
            ;
        // Blocks the loader thread until the test hands out a permit. Each full task uses up one,
        // so a test must release as many permits as it queued full tasks, or the pool stays busy.
        m_release.acquire();
        --m_running;
        return true;
    }

private:
    std::atomic<int>& m_running;
    std::atomic<int>& m_most;
    std::atomic<int>& m_previewsDone;
    QSemaphore& m_release;
};

} // namespace

// The tests work on three levels: a task run by hand, a pool with its threads, and a list that
// owns a pool. The photo folder is made once and shared, while the disk cache is opened anew for
// each test, so a test that alters a photo must leave it usable for those after it.
class TestThumbnailLoaders : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_engineDir.isValid());
        // The engine has to be up before the first task runs, since tasks decode through it;
        // cleanupTestCase() releases it after the last test.
        QVERIFY(QovTest::CProgramSession::startBareEngine(m_engineDir.path()));
        m_folder = QovTest::scratchFolder("photos");
        QVERIFY(QovTest::makeTree(m_folder, {{"small.jpg", BrowserTest::photo(BrowserTest::kJpeg)},
                                             {"other.jpg", BrowserTest::photo(BrowserTest::kOtherJpeg)},
                                             {"turned6.jpg", BrowserTest::withOrientation(6)},
                                             {"truncated.jpg", BrowserTest::truncatedJpeg()},
                                             {"corrupt.jpg", BrowserTest::corruptBytes()}}));
        // Catches an empty orientation fixture here, where the cause is plain, and not later as a
        // puzzling decode failure.
        QVERIFY(QFileInfo(path("turned6.jpg")).size() > 0);
    }
    void cleanupTestCase() { CeUtils::releaseQovEngine(); }

    // Qt Test calls this before every test function and again for every data row. Several tests
    // count on a cache without keys at their start.
    void init() { m_cache = CImageDiskCache::open(QovTest::scratchFolder("cache"), 100); }
    // Gives up only the fixture's share of the cache; by now the tasks, pools and lists local to
    // the test are gone with their own shares.
    void cleanup() { m_cache.reset(); }

    void previewIsStoredAndThenServedFromTheCache()
    {
        const CThumbnailResult first = runTask(path("small.jpg"), false, m_cache);
        QCOMPARE(first.outcome, CThumbnailResult::Outcome::Loaded);
        QVERIFY(!first.image.isNull());
        QVERIFY(!first.fromDiskCache);
        // The stored entry is marked as a preview, and this mark is what keeps it from answering a
        // full request later.
        QVERIFY(m_cache->userData(key("small.jpg")).value<CachedImageInfo>().isPreview);

        const CThumbnailResult second = runTask(path("small.jpg"), false, m_cache);
        QCOMPARE(second.outcome, CThumbnailResult::Outcome::Loaded);
        QVERIFY(second.fromDiskCache);
        QVERIFY(!second.full);
        // The cached picture must come back at the size it was loaded with, not scaled once more
        // on its way through the cache.
        QCOMPARE(second.image.size(), first.image.size());
    }

    void fullDecodeAnswersLaterPreviews()
    {
        const CThumbnailResult full = runTask(path("other.jpg"), true, m_cache);
        QCOMPARE(full.outcome, CThumbnailResult::Outcome::Loaded);
        QCOMPARE(full.imageSize, storedSize(path("other.jpg")));
        // Two sizes are in play: imageSize is that of the photo in the file, while image is the
        // reduced rendering, whose long side stays within 700 pixels.
        QVERIFY(std::max(full.image.width(), full.image.height()) <= 700);
        const CachedImageInfo stored = m_cache->userData(key("other.jpg")).value<CachedImageInfo>();
        QVERIFY(!stored.isPreview);
        QCOMPARE(stored.imageSize, full.imageSize);

        // A preview request for a file rendered whole gets the rendering.
        const CThumbnailResult preview = runTask(path("other.jpg"), false, m_cache);
        QVERIFY(preview.fromDiskCache);
        // The full flag tells what the picture is, not what was asked for: the request was for a
        // preview, yet the result says full.
        QVERIFY(preview.full);
        QCOMPARE(preview.imageSize, full.imageSize);
    }

    void previewIsTheThumbnailTheCameraEmbedded()
    {
        // The file carries a 160 x 120 thumbnail: the preview shows it without decoding the photo.
        const CThumbnailResult preview = runTask(path("other.jpg"), false, m_cache);
        QCOMPARE(preview.outcome, CThumbnailResult::Outcome::Loaded);
        QCOMPARE(preview.image.size(), QSize(160, 120));
    }

    void fullRequestIsServedOnlyByAStoredRendering()
    {
        // A stored preview does not answer a full request: it renders.
        QVERIFY(runTask(path("other.jpg"), false, m_cache).outcome == CThumbnailResult::Outcome::Loaded);
        // The cache now holds a preview of this very file, so the checks below show that it was
        // passed over and a real render took place.
        const CThumbnailResult rendered = runTask(path("other.jpg"), true, m_cache);
        QCOMPARE(rendered.outcome, CThumbnailResult::Outcome::Loaded);
        QVERIFY(!rendered.fromDiskCache);
        QVERIFY(rendered.full);

        // Asked again (its pixmap evicted, say), the stored rendering answers without a decode.
        const CThumbnailResult again = runTask(path("other.jpg"), true, m_cache);
        QCOMPARE(again.outcome, CThumbnailResult::Outcome::Loaded);
        QVERIFY(again.fromDiskCache);
        QVERIFY(again.full);
        QCOMPARE(again.imageSize, rendered.imageSize);
        QCOMPARE(again.image.size(), rendered.image.size());
    }

    void changedFileIsLoadedAgain()
    {
        QVERIFY(runTask(path("small.jpg"), false, m_cache).outcome == CThumbnailResult::Outcome::Loaded);
        QFile file(path("small.jpg"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Only the modification time moves, by a whole minute so that coarse file system
        // timestamps still differ. The content stays the same, which shows that the time alone
        // makes the cached entry stale.
        const QDateTime later = QFileInfo(file).lastModified().addSecs(60);
        QVERIFY(file.setFileTime(later, QFileDevice::FileModificationTime));
        // Closed before the task opens the same path, so that the load does not meet a handle
        // still open for writing.
        file.close();

        const CThumbnailResult again = runTask(path("small.jpg"), false, m_cache);
        QCOMPARE(again.outcome, CThumbnailResult::Outcome::Loaded);
        QVERIFY(!again.fromDiskCache);
        // The reload must also store the new time. If the old one stayed in the entry, each later
        // request would find it stale and load the file again.
        QCOMPARE(m_cache->fileTime(key("small.jpg")), later);
        QVERIFY(!m_cache->needsUpdate(key("small.jpg"), later));
    }

    void orientationSixSwapsTheSize()
    {
        const CThumbnailResult full = runTask(path("turned6.jpg"), true, m_cache);
        QCOMPARE(full.outcome, CThumbnailResult::Outcome::Loaded);
        const QSize stored = storedSize(path("turned6.jpg"));
        // A square photo would look the same before and after the turn, and the checks below would
        // pass without proving anything.
        QVERIFY(stored.width() != stored.height());
        QCOMPARE(full.imageSize, stored.transposed());
        // The shape of the rendering must be turned as well as the reported size. A photo stored
        // as 1200 x 800 has to give a picture taller than wide, so both sides of the comparison
        // are false.
        QVERIFY((full.image.width() > full.image.height()) == (stored.height() > stored.width()));
    }

    void fullRenderOfATurnedPhotoIsReducedAndUpright()
    {
        // Built by hand instead of through runTask(), because the decoded image is inspected after
        // the run and lives in the task.
        CThumbnailLoaderTask task(path("turned6.jpg"), true, m_cache);
        Qov::Progress progress(&task.cancelable());
        task.markRunStarted();
        QVERIFY(task.run(task.agentProvider(), progress));
        const CThumbnailResult& result = task.result();
        QCOMPARE(result.outcome, CThumbnailResult::Outcome::Loaded);
        const QSize stored = storedSize(path("turned6.jpg"));
        QCOMPARE(result.imageSize, stored.transposed());

        // Decoded at a reduced scale that still covers the cache's bound, as stored.
        const Qov::Size decoded = task.image()->Size();
        const int decodedLong = int(std::max(decoded.Width(), decoded.Height()));
        QVERIFY2(decodedLong < std::max(stored.width(), stored.height()), qPrintable(QString::number(decodedLong)));
        // The decode has to lie between two limits: smaller than the stored photo, or nothing was
        // saved, and no smaller than the cache's bound, or the rendering would be scaled up. With
        // a bound of 700 and a stored long side of 3000, 750 passes while 3000 and 375 fail.
        QVERIFY2(decodedLong >= m_cache->boundSize(), qPrintable(QString::number(decodedLong)));
        // The engine's image still has the stored orientation; the turn shows only in the result's
        // picture, so the decode is compared with the untransposed size.
        QCOMPARE(decoded.Width() > decoded.Height(), stored.width() > stored.height());
        QCOMPARE(std::max(result.image.width(), result.image.height()), m_cache->boundSize());

        // Shown upright: like the file turned by its orientation, unlike it turned the other way.
        QImageReader reader(path("turned6.jpg"));
        reader.setAutoTransform(true);
        // Brought to exactly the rendering's size, ignoring small rounding differences in the
        // aspect ratio, so that the two can be compared pixel by pixel.
        const QImage upright = reader.read().scaled(result.image.size(), Qt::IgnoreAspectRatio,
                                                    Qt::SmoothTransformation);
        // A quarter turn in the wrong direction ends up 180 degrees away from the right one. That
        // keeps width and height, so no size check could notice it.
        const QImage turnedOver = upright.transformed(QTransform().rotate(180));
        const double right = QovTest::meanDifference(result.image, upright);
        const double wrong = QovTest::meanDifference(result.image, turnedOver);
        // The ratio guards against a photo that looks much the same upside down. Differences of 2
        // and 30 pass; 5 and 12 fail, since three times 5 is not below 12.
        QVERIFY2(right < 6 && 3 * right < wrong, qPrintable(QStringLiteral("%1 against %2").arg(right).arg(wrong)));
    }

    void withoutDiskCacheNothingIsStored()
    {
        // The fixture's cache is open but not given to the task, so any key found in it afterwards
        // would mean the loader reached it by another way.
        const CThumbnailResult full = runTask(path("small.jpg"), true, nullptr);
        QCOMPARE(full.outcome, CThumbnailResult::Outcome::Loaded);
        QVERIFY(!full.image.isNull());
        QVERIFY(m_cache->keys().isEmpty());
    }

    void damagedFilesFailWithTheirReason_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("truncated") << "truncated.jpg";
        QTest::newRow("corrupt") << "corrupt.jpg";
    }
    void damagedFilesFailWithTheirReason()
    {
        QFETCH(QString, name);
        const CThumbnailResult full = runTask(path(name), true, m_cache);
        QCOMPARE(full.outcome, CThumbnailResult::Outcome::Failed);
        QVERIFY(!full.errorText.isEmpty());
        // A failure leaves no entry behind, so a damaged picture cannot be served from the cache
        // later.
        QVERIFY(m_cache->keys().isEmpty());
    }

    void cancelledTasksReportNothing()
    {
        CThumbnailLoaderPool pool(2);
        QSignalSpy results(&pool, &CThumbnailLoaderPool::resultReady);
        QSignalSpy dropped(&pool, &CThumbnailLoaderPool::taskDropped);
        // Pausing first keeps both tasks in the queue, so the cancel below meets waiting tasks
        // only and the outcome does not depend on thread timing.
        pool.setPaused(true);
        pool.addTask(new CThumbnailLoaderTask(path("small.jpg"), false, m_cache));
        pool.addTask(new CThumbnailLoaderTask(path("other.jpg"), true, m_cache));
        pool.cancelTasks([](const CThumbnailLoaderTask& task) { return task.isFull(); });
        // A waiting task is reported as dropped within cancelTasks() itself, so the count is
        // checked at once without running the event loop.
        QCOMPARE(dropped.size(), 1);
        QCOMPARE(dropped.first().at(0).toString(), path("other.jpg"));
        pool.setPaused(false);
        QTRY_COMPARE(results.size(), 1);
        QVERIFY(!pool.isBusy());
        QCOMPARE(results.first().at(0).value<CThumbnailResult>().filePath, path("small.jpg"));

        // A task cancelled while it runs ends without a result.
        CThumbnailLoaderTask task(path("other.jpg"), true, nullptr);
        // Setting the flag before the run makes the cancellation certain; set from another thread,
        // it could come after the decode had finished.
        task.setCancelFlag(true);
        Qov::Progress progress(&task.cancelable());
        QVERIFY(!task.run(task.agentProvider(), progress));
        QCOMPARE(task.result().outcome, CThumbnailResult::Outcome::Cancelled);

        // ... and the pool says it was dropped once it ended, so that its row asks for it again.
        std::atomic<int> running = 0;
        std::atomic<int> most = 0;
        std::atomic<int> previewsDone = 0;
        QSemaphore release;
        CThumbnailLoaderPool busy(1);
        QSignalSpy busyDropped(&busy, &CThumbnailLoaderPool::taskDropped);
        busy.addTask(new CCountingTask(QStringLiteral("/running.nef"), true, running, most, previewsDone, release));
        // The task must be inside run(), held by the semaphore, before it is cancelled. If it were
        // still queued it would be dropped at once and the check for an empty spy would fail.
        QTRY_COMPARE(running.load(), 1);
        busy.cancelTasks([](const CThumbnailLoaderTask&) { return true; });
        QVERIFY(busyDropped.isEmpty()); // it still runs
        release.release();
        QTRY_COMPARE(busyDropped.size(), 1);
        QCOMPARE(busyDropped.first().at(0).toString(), QStringLiteral("/running.nef"));
        // The second argument names the kind of request, true for this full one, so the receiver
        // knows which of a file's two loads has ended.
        QCOMPARE(busyDropped.first().at(1).toBool(), true);
    }

    void fullDecodesAreHeldToTheirLimit()
    {
        std::atomic<int> running = 0;
        std::atomic<int> most = 0;
        std::atomic<int> previewsDone = 0;
        QSemaphore release;
        CThumbnailLoaderPool pool(8);
        // The pool stays paused while all 24 tasks are queued, with the full decodes first, so the
        // previews really have to overtake them.
        pool.setPaused(true);
        for (int i = 0; i < 12; ++i)
            pool.addTask(
                new CCountingTask(QStringLiteral("/full%1.nef").arg(i), true, running, most, previewsDone, release));
        for (int i = 0; i < 12; ++i)
            pool.addTask(new CCountingTask(QStringLiteral("/preview%1.jpg").arg(i), false, running, most, previewsDone,
                                           release));
        pool.setPaused(false);
        // The previews pass the full decodes that wait for their turn.
        QTRY_COMPARE(previewsDone.load(), 12);
        // With the previews done, threads are free and full decodes are still waiting, so only the
        // limit can keep the count from rising further.
        QTRY_COMPARE(running.load(), CThumbnailLoaderPool::kMaxParallelFullDecodes);
        // One permit for each of the twelve full tasks, including those not started yet; they find
        // theirs waiting when their turn comes.
        release.release(12);
        QTRY_VERIFY(!pool.isBusy());
        // The peak covers the whole run, so it also catches an overshoot while finished decodes
        // were handing over to waiting ones.
        QCOMPARE(most.load(), CThumbnailLoaderPool::kMaxParallelFullDecodes);
    }

    void reducedJpegDecodesAreNotHeldToTheLimit()
    {
        // A JPEG or TIFF decodes at reduced scale, for the cache's bound or without one for the
        // small render: every thread may run one. A raw's decode holds the whole image.
        std::atomic<int> running = 0;
        std::atomic<int> most = 0;
        std::atomic<int> previewsDone = 0;
        QSemaphore release;
        CThumbnailLoaderPool pool(6);
        pool.setPaused(true);
        for (int i = 0; i < 8; ++i)
            pool.addTask(new CCountingTask(QStringLiteral("/full%1.jpg").arg(i), true, running, most, previewsDone,
                                           release, m_cache));
        auto* raw = new CCountingTask(QStringLiteral("/full.nef"), true, running, most, previewsDone, release, m_cache);
        // Asked before addTask(), because from then on the pool decides how long the task lives.
        // These paths need not exist: the counting tasks open no file, and the answer follows from
        // the kind of file and not its content.
        QVERIFY(raw->holdsWholeImage());
        QVERIFY(!CThumbnailLoaderTask(QStringLiteral("/a.jpg"), true, m_cache).holdsWholeImage());
        QVERIFY(!CThumbnailLoaderTask(QStringLiteral("/a.jpg"), true, nullptr).holdsWholeImage());
        QVERIFY(!CThumbnailLoaderTask(QStringLiteral("/scan.tif"), true, nullptr).holdsWholeImage());
        QVERIFY(CThumbnailLoaderTask(QStringLiteral("/a.nef"), true, nullptr).holdsWholeImage());
        pool.addTask(raw);
        pool.setPaused(false);
        // Six held decodes on six threads show that each thread took one. Nine permits follow, for
        // eight JPEGs and one raw.
        QTRY_COMPARE(running.load(), 6);
        release.release(9);
        QTRY_VERIFY(!pool.isBusy());
        QCOMPARE(most.load(), 6);
    }

    void sameFileAndKindReplacesAWaitingTask()
    {
        // A single thread makes the results arrive in queue order, which the checks at the end
        // rely on.
        CThumbnailLoaderPool pool(1);
        QSignalSpy results(&pool, &CThumbnailLoaderPool::resultReady);
        pool.setPaused(true);
        pool.addTask(new CThumbnailLoaderTask(path("small.jpg"), false, nullptr));
        pool.addTask(new CThumbnailLoaderTask(path("small.jpg"), true, nullptr));
        // Same file and kind as the first task, which it replaces. The queue goes from preview,
        // full to full, preview, and two results come out of three requests.
        pool.addTask(new CThumbnailLoaderTask(path("small.jpg"), false, nullptr));
        pool.setPaused(false);
        QTRY_VERIFY(!pool.isBusy());
        QTRY_COMPARE(results.size(), 2);
        // The replacing request takes the replaced one's place at the end.
        QVERIFY(results.at(0).at(0).value<CThumbnailResult>().full);
        QVERIFY(!results.at(1).at(0).value<CThumbnailResult>().full);
    }

    void listShowsPreviewThenFullAfterTheGraceTime()
    {
        CFileBrowserThumbnailList list(m_folder, m_cache, 2);
        QVERIFY(list.addLine(QFileInfo(path("other.jpg")), 0, true));
        list.commitPendingLines(nullptr);
        // Asking for the pixmap is what starts the load: the first call returns nothing and leaves
        // the row pending.
        QVERIFY(list.queryPixmap(0).isNull());
        QCOMPARE(list.thumbnailState(0), int(PreviewPending));
        QTRY_COMPARE(list.thumbnailState(0), int(Preview));
        // This query does double duty: it returns the preview and also asks for the full rendering
        // awaited below.
        QVERIFY(!list.queryPixmap(0).isNull());
        // Asked again: the full decode waits for the grace time first.
        QCOMPARE(list.thumbnailState(0), int(Preview));
        QTRY_COMPARE(list.thumbnailState(0), int(Full));
        QCOMPARE(list.line(0)->imageSize(), storedSize(path("other.jpg")));
        QVERIFY(!list.queryPixmap(0).isNull());
    }

    // The loader fits the picture to the cells; the list keeps the source
    // and fits it again, without loading, when the cells change size.
    void picturesAreFittedToTheCellsAndAgainWhenTheyChange()
    {
        CThumbnailLoaderTask task(path("other.jpg"), false, nullptr, QSize(60, 60));
        Qov::Progress progress(&task.cancelable());
        task.markRunStarted();
        task.run(task.agentProvider(), progress);
        const CThumbnailResult& result = task.result();
        QCOMPARE(result.outcome, CThumbnailResult::Outcome::Loaded);
        // The fit keeps the aspect ratio inside the box: a 160 x 120 preview in 60 x 60 becomes 60
        // x 45. The unfitted picture stays in image beside it.
        QCOMPARE(result.shown.size(), result.image.size().scaled(60, 60, Qt::KeepAspectRatio));

        CFileBrowserThumbnailList list(m_folder, m_cache, 2);
        list.setShownSize(QSize(60, 60));
        QVERIFY(list.addLine(QFileInfo(path("other.jpg")), 0, true));
        list.commitPendingLines(nullptr);
        list.queryPixmap(0);
        // Both states are accepted because the full rendering may already have replaced the
        // preview by the time the state is polled.
        QTRY_VERIFY(list.thumbnailState(0) == Preview || list.thumbnailState(0) == Full);
        // No more loads: only a new fit can change the picture from here.
        list.enableProcessing(false);
        const int state = list.thumbnailState(0);
        // Fitted: the long side fills the box.
        const auto fills = [](const QSize& size, int side) { return std::max(size.width(), size.height()) == side; };
        QVERIFY(fills(list.queryPixmap(0).size(), 60));

        QSignalSpy loaded(&list, &CFileBrowserThumbnailList::pixmapLoaded);
        list.setShownSize(QSize(120, 120));
        // The old fit shows until the new one is made off the GUI thread.
        QVERIFY(fills(list.queryPixmap(0).size(), 60));
        QTRY_VERIFY(fills(list.queryPixmap(0).size(), 120));
        // The polling above asked for the pixmap repeatedly while the new fit was being made, yet
        // only one picture may be announced.
        QCOMPARE(loaded.size(), 1);
        // Asking for the pixmap of a preview also requests its full rendering, which stays pending
        // while processing is off. Hence a second state is allowed here.
        QVERIFY(list.thumbnailState(0) == state || list.thumbnailState(0) == FullPending);
    }

    // The list goes while its loads still wait: the pool it owns drops them
    // as it goes, and that must not reach the list's state torn down before.
    void listDestroyedWithWaitingLoads_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("one waiting load") << 1;
        QTest::newRow("a screen of waiting loads") << 400;
    }
    void listDestroyedWithWaitingLoads()
    {
        QFETCH(int, rows);
        QStringList names;
        for (int i = 0; i < rows; ++i)
            names << QString("many%1.jpg").arg(i);
        // Links to one photo give many distinct paths at little cost. Those made for an earlier
        // data row or round are found again and reused.
        for (const QString& name : names)
            QVERIFY(QFile::exists(path(name)) || QFile::link(path("small.jpg"), path(name)));
        for (int round = 0; round < 5; ++round) {
            // Held by pointer so that the test picks the moment of destruction and can still look
            // at the spy afterwards.
            auto list = std::make_unique<CFileBrowserThumbnailList>(m_folder, m_cache, 1);
            // With processing off no load can finish, so every requested row is still waiting when
            // the list is destroyed.
            list->enableProcessing(false);
            for (const QString& name : names)
                QVERIFY(list->addLine(QFileInfo(path(name)), 0, true));
            QCOMPARE(list->commitPendingLines(nullptr), rows);
            for (int row = 0; row < rows; ++row)
                list->queryPixmap(row);
            QCOMPARE(list->thumbnailState(rows - 1), int(PreviewPending));
            QSignalSpy loaded(list.get(), &CFileBrowserThumbnailList::pixmapLoaded);
            list.reset();
            // The spy outlives the list, so a signal sent during the teardown would still be
            // counted.
            QCOMPARE(loaded.size(), 0);
        }
    }

    // Loads of rows out of sight are dropped; those kept stay queued, and a
    // dropped row is loaded again when it is asked for again.
    void loadsOutOfSightAreDropped()
    {
        CFileBrowserThumbnailList list(m_folder, m_cache, 1);
        list.enableProcessing(false);
        const QStringList names{"small.jpg", "other.jpg", "turned6.jpg"};
        for (const QString& name : names)
            QVERIFY(list.addLine(QFileInfo(path(name)), 0, true));
        list.commitPendingLines(nullptr);
        for (int row = 0; row < names.size(); ++row)
            list.queryPixmap(row);

        // Takes the paths to keep, not those to drop: only other.jpg stays queued, and the rows on
        // either side of it fall back to Empty at once.
        list.dropPendingLoadsExcept({path("other.jpg")});

        QCOMPARE(list.thumbnailState(0), int(Empty));
        QCOMPARE(list.thumbnailState(1), int(PreviewPending));
        QCOMPARE(list.thumbnailState(2), int(Empty));
        list.queryPixmap(2);
        list.enableProcessing(true);
        QTRY_COMPARE(list.thumbnailState(2), int(Preview));
        QTRY_COMPARE(list.thumbnailState(1), int(Preview));
        // Row 0 was dropped and not asked for since. It must stay Empty, as dropping a load does
        // not queue it again by itself.
        QCOMPARE(list.thumbnailState(0), int(Empty));
    }

    // The shown folder renamed while loads wait: its rows are loaded again under the new path.
    void loadsWaitingWhenTheFolderIsRenamedComeAgain()
    {
        const QString moved = QovTest::scratchFolder("renamedPhotos");
        CFileBrowserThumbnailList list(m_folder, m_cache, 1);
        list.enableProcessing(false);
        for (const QString name : {"small.jpg", "other.jpg"}) {
            // The files are copied under the same names, so the rows, listed from the old folder,
            // find their photos in the new one.
            QVERIFY(QFile::copy(path(name), moved + "/" + name));
            QVERIFY(list.addLine(QFileInfo(path(name)), 0, true));
        }
        list.commitPendingLines(nullptr);
        list.queryPixmap(0);
        list.queryPixmap(1);
        QCOMPARE(list.thumbnailState(1), int(PreviewPending));

        list.changeDirectory(moved);

        // The rows are Empty right after the call, before any event is handled. A row left pending
        // would wait for a load of the old path and not ask for the new one.
        QCOMPARE(list.thumbnailState(0), int(Empty));
        QCOMPARE(list.thumbnailState(1), int(Empty));
        list.enableProcessing(true);
        list.queryPixmap(0);
        list.queryPixmap(1);
        QTRY_COMPARE(list.thumbnailState(0), int(Preview));
        QTRY_COMPARE(list.thumbnailState(1), int(Preview));
    }

    void damagedFilesEndAsFailedRows_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("truncated") << "truncated.jpg";
        QTest::newRow("corrupt") << "corrupt.jpg";
    }
    void damagedFilesEndAsFailedRows()
    {
        QFETCH(QString, name);
        CFileBrowserThumbnailList list(m_folder, m_cache, 2);
        QVERIFY(list.addLine(QFileInfo(path(name)), 0, true));
        list.commitPendingLines(nullptr);
        // A view asks again whenever a thumbnail lands.
        QTRY_VERIFY((list.queryPixmap(0), list.thumbnailState(0) == Failed));
        QVERIFY(!list.line(0)->errorText().isEmpty());
        QVERIFY(list.queryPixmap(0).isNull());
        // The query just before must not restart the load, or each repaint would decode a damaged
        // file again.
        QCOMPARE(list.thumbnailState(0), int(Failed));
    }

    void unreachableFileStopsRetrying()
    {
        const QString gone = path("gone.jpg");
        // This test uses a file of its own because it deletes it; the shared photos have to stay
        // for the other tests.
        QVERIFY(QovTest::writeFile(gone, BrowserTest::photo(BrowserTest::kJpeg)));
        CFileBrowserThumbnailList list(m_folder, m_cache, 2);
        QVERIFY(list.addLine(QFileInfo(gone), 0, true));
        list.commitPendingLines(nullptr);
        // A folder where the file was: it cannot be opened, whoever asks.
        QVERIFY(QFile::remove(gone));
        // Taking away read permission would not stop a privileged user, but opening a folder as a
        // file fails for anyone.
        QVERIFY(QDir().mkpath(gone));
        QSignalSpy loaded(&list, &CFileBrowserThumbnailList::pixmapLoaded);
        list.queryPixmap(0);
        QTRY_COMPARE(list.thumbnailState(0), int(Failed));
        // Only the final failure is announced; attempts made before giving up send no signal of
        // their own.
        QCOMPARE(loaded.size(), 1);
        QVERIFY(!list.line(0)->errorText().isEmpty());
        // Painting it again does not load it again.
        list.queryPixmap(0);
        // Waits for two retry intervals, so that a retry still scheduled would run and show up in
        // the signal count.
        QTest::qWait(CFileBrowserThumbnailList::kReachRetryMs * 2);
        QCOMPARE(list.thumbnailState(0), int(Failed));
        QCOMPARE(loaded.size(), 1);
        // Frees the path again, so that no folder with a photo's name is left in the shared tree.
        QVERIFY(QDir(gone).removeRecursively());
    }

private:
    QString path(const QString& name) const { return QDir(m_folder).absoluteFilePath(name); }
    // Builds a new QFileInfo each time, so the key reflects the file as it is now and not file
    // data cached before a test changed it.
    QString key(const QString& name) const { return CImageDiskCache::keyFor(QFileInfo(path(name))); }

    // The engine's folder must last as long as the engine does. As a member it is deleted with the
    // test object, after cleanupTestCase() has released the engine.
    QTemporaryDir m_engineDir;
    QString m_folder;
    // Shared with the tasks and lists a test creates, so each of them can hold the cache open for
    // as long as it needs it.
    std::shared_ptr<CImageDiskCache> m_cache;
};

QOV_TEST_MAIN(TestThumbnailLoaders)
#include "tst_thumbnailLoaders.moc"
