/*
 * Checks how rendered images travel from a jobs pool to its preview receiver. Each test gives a
 * recorder to a pool built over the session's photo, queues tasks, then runs the event loop until
 * the expected number of images has arrived. The session starts once before the tests and stops
 * after them, so both render the same photo.
 */
#include "engineTestSupport.h"

#include <qovTestSupport.h>

#include <processEngine/ProcessEngineJobsPool.h>
#include <processEngine/ProcessEngineTasks.h>
#include <processEngine/TaskResultReceivers.h>
#include <processEngine/job/RenderSide.h>

#include <QThread>

namespace {

constexpr int kWaitMs = 30000;

// Takes only previews, and notes the thread each one arrives on.
class CPreviewRecorder : public QObject, public IPreviewResultReceiver
{
    Q_OBJECT
public:
    QList<QImage> images;
    int offMainThread = 0;

    void onLoResImageProcessed(const QovImageProxyWeakPtr&, bool, const ImageLowResProcessingResult& result) override
    {
        record(result.image);
    }
    void onUnitedLoResImageProcessed(const QovImageProxyWeakPtr&, const ImageLowResProcessingResult& result) override
    {
        record(result.image);
    }
    void onHiResImageProcessed(const QovImageProxyWeakPtr&, bool, const ImageHiResProcessingResult& result) override
    {
        record(result.image);
    }
    void onLastTransformationParametersChanged(const QovImageProxyWeakPtr&) override {}

private:
    void record(const QImage& image)
    {
        // thread() is the thread the recorder was created on, here the test's own, so a direct
        // call from a worker is counted.
        if (QThread::currentThread() != thread())
            ++offMainThread;
        images.append(image);
    }
};

} // namespace

class CPreviewResultsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_session.start(); }

    void cleanupTestCase() { m_session.stop(); }

    // Previews and tiles rendered on the processing thread reach the receiver's interface on its own thread.
    void resultsArriveOnTheReceiversThread()
    {
        // Declared before the pool so that it is destroyed after it: the pool is given its
        // address.
        CPreviewRecorder recorder;
        CProcessEngineJobsPool pool(m_session.photo, &recorder, nullptr, Qov::Dictionary());
        pool.addTask(new CProcessEngineLoResTask(&pool, false));
        pool.addTask(new CProcessEngineHiResTask(&pool, false, QRectF(100, 100, 200, 100)));
        QTRY_COMPARE_WITH_TIMEOUT(recorder.images.size(), 2, kWaitMs);
        QCOMPARE(recorder.offMainThread, 0);
        for (const QImage& image : recorder.images)
            QVERIFY(!image.isNull());
        // The tile covers only a 200 x 100 region, so this size also shows that the preview,
        // queued first, arrived first.
        QCOMPARE(recorder.images.at(0).size(), QSize(497, 331));
    }

    // A delivered preview keeps its pixels while the same side renders again with other parameters.
    void deliveredImageIsNotRenderedIntoAgain()
    {
        CPreviewRecorder recorder;
        CProcessEngineJobsPool pool(m_session.photo, &recorder, nullptr, Qov::Dictionary());
        pool.addTask(new CProcessEngineLoResTask(&pool, false));
        QTRY_COMPARE_WITH_TIMEOUT(recorder.images.size(), 1, kWaitMs);
        const QImage first = recorder.images.at(0);
        // Plain assignment shares pixels between QImages; copy() makes separate ones, so a later
        // write into the delivered buffer would show as a difference.
        const QImage firstPixels = first.copy();

        Qov::Dictionary brighter;
        brighter.SetValueForKey("ExposureBias", Qov::Value(2.0));
        pool.renderState().afterSide().setParameters(brighter);
        pool.addTask(new CProcessEngineLoResTask(&pool, false));
        QTRY_COMPARE_WITH_TIMEOUT(recorder.images.size(), 2, kWaitMs);
        // Proves the second render has other pixels; with equal ones, the comparison below would
        // pass even if the buffer were reused.
        QVERIFY(EngineTest::meanLevel(recorder.images.at(1)) > EngineTest::meanLevel(first) + 10);
        QCOMPARE(first, firstPixels);
    }

private:
    EngineTest::CEngineSession m_session;
};

QOV_TEST_MAIN(CPreviewResultsTest)
#include "tst_previewResults.moc"
