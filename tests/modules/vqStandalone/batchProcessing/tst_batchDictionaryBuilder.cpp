// The batch's per-photo dictionaries built on the thread pool: order kept,
// a cancel starts no further photo, and the builder never outlives the
// photos being read.

#include <vqStandalone/batchProcessing/batchDictionaryBuilder.h>

#include <Qov/Value.h>

#include <qovTestSupport.h>

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Each dictionary carries its own path under "path", which lets a test match a result to the photo
// it was built for.
Qov::Dictionary dictionaryNaming(const QString& path)
{
    Qov::Dictionary dictionary;
    dictionary.SetValueForKey("path", Qov::Value(path.toStdString()));
    return dictionary;
}

// A count of 3 gives /photos/0.jpg to /photos/2.jpg, and 0 gives an empty list. The builds here
// use only the path text, so the photos need not exist.
QStringList pathsUpTo(int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << QStringLiteral("/photos/%1.jpg").arg(i);
    return paths;
}

} // namespace

class TestBatchDictionaryBuilder : public QObject
{
    Q_OBJECT
private slots:
    void resultsFollowThePaths_data();
    void resultsFollowThePaths();
    void cancelStartsNoFurtherPhoto();
    void destroyingWaitsForThePhotosBeingRead();
};

void TestBatchDictionaryBuilder::resultsFollowThePaths_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("jobs");
    // An empty list still has to report finished(true) and hand back an empty result list.
    QTest::newRow("none") << 0 << 4;
    QTest::newRow("one job") << 5 << 1;
    QTest::newRow("more jobs than photos") << 3 << 8;
    QTest::newRow("many photos") << 60 << 4;
}

void TestBatchDictionaryBuilder::resultsFollowThePaths()
{
    QFETCH(int, count);
    QFETCH(int, jobs);
    CBatchDictionaryBuilder builder;
    QSignalSpy finished(&builder, &CBatchDictionaryBuilder::finished);
    const QStringList paths = pathsUpTo(count);
    // Later photos are quicker, so jobs end out of order.
    QVERIFY(builder.start(
        paths,
        [count](const QString& path) {
            std::this_thread::sleep_for(std::chrono::microseconds(200 * (count - path.section('/', 2).toInt(nullptr))));
            return dictionaryNaming(path);
        },
        jobs));
    // The wait below counts only signals emitted after it begins, so even a run without photos
    // must end from the event loop and not inside start().
    QVERIFY(builder.isRunning());
    // A start during a run is refused with false, and the first run's results must stay as they
    // are.
    QVERIFY(!builder.start(paths, dictionaryNaming, jobs));
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(!builder.isRunning());
    const QList<Qov::Dictionary> results = builder.takeResults();
    QCOMPARE(results.size(), paths.size());
    for (int i = 0; i < count; ++i)
        QCOMPARE(QString::fromStdString(results.at(i).GetValueForKey("path").AsString()), paths.at(i));
}

void TestBatchDictionaryBuilder::cancelStartsNoFurtherPhoto()
{
    CBatchDictionaryBuilder builder;
    QSignalSpy finished(&builder, &CBatchDictionaryBuilder::finished);
    constexpr int kJobs = 2;
    QSemaphore started;
    // Holds every build inside its photo until the test lets go, so no job can reach a second
    // photo before the cancel.
    QSemaphore release;
    std::atomic<int> builds{0};
    QVERIFY(builder.start(
        pathsUpTo(40),
        [&](const QString& path) {
            ++builds;
            started.release();
            release.acquire();
            return dictionaryNaming(path);
        },
        kJobs));
    // Both jobs are inside a build from here on, so the cancel meets exactly two photos under way.
    QVERIFY(started.tryAcquire(kJobs, 10000));
    builder.cancel();
    // One permit for each of the 40 paths: a build wrongly begun after the cancel would run
    // through and show in the count, not hang the test.
    release.release(40);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(builds.load(), kJobs);
    QVERIFY(builder.takeResults().isEmpty());
}

// The counters and the semaphore are declared outside the block because the build function holds
// them by reference while the destructor runs.
void TestBatchDictionaryBuilder::destroyingWaitsForThePhotosBeingRead()
{
    std::atomic<int> ended{0};
    std::atomic<int> begun{0};
    QSemaphore started;
    {
        CBatchDictionaryBuilder builder;
        QVERIFY(builder.start(
            pathsUpTo(10),
            [&](const QString& path) {
                ++begun;
                started.release();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                ++ended;
                return dictionaryNaming(path);
            },
            3));
        // Three builds are begun before the block ends, so the destructor meets photos still being
        // read.
        QVERIFY(started.tryAcquire(3, 10000));
    }
    // Every photo begun has ended by the time the builder is gone, and no
    // further one began after it.
    QCOMPARE(ended.load(), begun.load());
    // Three times the length of one build, time enough for a stray later build to show in the
    // counters.
    QTest::qWait(300);
    QCOMPARE(begun.load(), ended.load());
    // Fewer than ten begun means the destructor did not simply work through the remaining paths.
    QVERIFY(begun.load() < 10);
}

QOV_TEST_MAIN(TestBatchDictionaryBuilder)
#include "tst_batchDictionaryBuilder.moc"
