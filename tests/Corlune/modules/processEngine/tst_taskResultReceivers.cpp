#include "../utilsDll/utilsTestLog.h"
#include "engineTestSupport.h"

#include <qovTestSupport.h>

#include <processEngine/ProcessEngineJobsPool.h>
#include <processEngine/ProcessEngineTasks.h>
#include <processEngine/TaskResultReceivers.h>
#include <processEngine/job/RenderSide.h>

#include <QThread>

namespace {

constexpr int kWaitMs = 30000;
const QString kLogName = QStringLiteral("tst_taskResultReceivers");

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
        if (QThread::currentThread() != thread())
            ++offMainThread;
        images.append(image);
    }
};

// Takes only rotation results.
class CRotationRecorder : public QObject, public IRotationResultReceiver
{
    Q_OBJECT
public:
    QList<int> failedOrientations;
    int finished = 0;

    void onRotationFinished(const QovImageProxyWeakPtr&, ImageOrientation, const ImageLowResProcessingResult&,
                            const ImageLowResProcessingResult&) override
    {
        ++finished;
    }
    void onRotationFailed(const QovImageProxyWeakPtr&, ImageOrientation orientation) override
    {
        failedOrientations.append(orientation.value());
    }
};

} // namespace

class CTaskResultReceiversTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        UtilsTest::startFileLogger(kLogName);
        m_session.start();
    }

    void cleanupTestCase() { m_session.stop(); }

    // Previews and tiles rendered on the processing thread reach the receiver's interface on its own thread.
    void resultsArriveOnTheReceiversThread()
    {
        CPreviewRecorder recorder;
        CProcessEngineJobsPool pool(m_session.photo, &recorder, nullptr, Qov::Dictionary());
        pool.addTask(new CProcessEngineLoResTask(&pool, false));
        pool.addTask(new CProcessEngineHiResTask(&pool, false, QRectF(100, 100, 200, 100)));
        QTRY_COMPARE_WITH_TIMEOUT(recorder.images.size(), 2, kWaitMs);
        QCOMPARE(recorder.offMainThread, 0);
        for (const QImage& image : recorder.images)
            QVERIFY(!image.isNull());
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
        const QImage firstPixels = first.copy();

        Qov::Dictionary brighter;
        brighter.SetValueForKey("ExposureBias", Qov::Value(2.0));
        pool.renderState().afterSide().setParameters(brighter);
        pool.addTask(new CProcessEngineLoResTask(&pool, false));
        QTRY_COMPARE_WITH_TIMEOUT(recorder.images.size(), 2, kWaitMs);
        QVERIFY(EngineTest::meanLevel(recorder.images.at(1)) > EngineTest::meanLevel(first) + 10);
        QCOMPARE(first, firstPixels);
    }

    // A rotation dropped before it ran answers its receiver once, later, on the receiver's thread; a receiver
    // that takes no rotation results cannot be answered, which is logged.
    void droppedRotationAnswersItsReceiver()
    {
        CRotationRecorder recorder;
        CProcessEngineJobsPool pool(m_session.photo, nullptr, nullptr, Qov::Dictionary());
        auto* task = new CProcessEngineUnitedRotationTask(&pool, ImageOrientation(6));
        task->setFailureReceiver(&recorder);
        destroyTask(task);
        QVERIFY(recorder.failedOrientations.isEmpty());
        QTRY_COMPARE(recorder.failedOrientations, QList<int>{6});
        QTest::qWait(20);
        QCOMPARE(recorder.failedOrientations.size(), 1);
        QCOMPARE(recorder.finished, 0);

        QObject deaf;
        const qsizetype mark = UtilsTest::logMark(kLogName);
        auto* unheard = new CProcessEngineUnitedRotationTask(&pool, ImageOrientation(3));
        unheard->setFailureReceiver(&deaf);
        destroyTask(unheard);
        QVERIFY(UtilsTest::logSince(kLogName, mark).contains(QStringLiteral("the receiver takes no rotation results")));
    }

private:
    EngineTest::CEngineSession m_session;
};

QOV_TEST_MAIN(CTaskResultReceiversTest)
#include "tst_taskResultReceivers.moc"
