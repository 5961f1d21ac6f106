#include "engineTestSupport.h"

#include <logCapture.h>
#include <qovTestSupport.h>

#include <processEngine/ProcessEngineJobsPool.h>
#include <processEngine/ProcessEngineTasks.h>
#include <processEngine/TaskResultReceivers.h>
#include <processEngine/job/RenderSide.h>

#include <QCoreApplication>
#include <QThread>

namespace {

constexpr int kWaitMs = 30000;

// Takes only previews, and notes the kind and the thread of each one.
class CPreviewRecorder : public QObject, public IPreviewResultReceiver
{
    Q_OBJECT
public:
    QList<QImage> images;
    // "preview", "united" or "tile", one per image.
    QStringList kinds;
    int offMainThread = 0;

    void onLoResImageProcessed(const QovImageProxyWeakPtr&, bool, const ImageLowResProcessingResult& result) override
    {
        record(QStringLiteral("preview"), result.image);
    }
    void onUnitedLoResImageProcessed(const QovImageProxyWeakPtr&, const ImageLowResProcessingResult& result) override
    {
        record(QStringLiteral("united"), result.image);
    }
    void onHiResImageProcessed(const QovImageProxyWeakPtr&, bool, const ImageHiResProcessingResult& result) override
    {
        record(QStringLiteral("tile"), result.image);
    }
    void onLastTransformationParametersChanged(const QovImageProxyWeakPtr&) override {}

private:
    void record(const QString& kind, const QImage& image)
    {
        if (QThread::currentThread() != thread())
            ++offMainThread;
        images.append(image);
        kinds.append(kind);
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
        m_log.start();
        m_session.startRenderEngine();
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
        // In either order: the tile waits for its push, but runs first if the processing thread
        // has not taken the preview by then.
        QStringList kinds = recorder.kinds;
        kinds.sort();
        QCOMPARE(kinds, QStringList({"preview", "tile"}));
        QCOMPARE(recorder.images.at(recorder.kinds.indexOf(QStringLiteral("preview"))).size(), QSize(497, 331));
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
        // Everything the task posted is delivered now: one answer, not more.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(recorder.failedOrientations, QList<int>{6});
        QCOMPARE(recorder.finished, 0);

        QObject deaf;
        m_log.newLines();
        auto* unheard = new CProcessEngineUnitedRotationTask(&pool, ImageOrientation(3));
        unheard->setFailureReceiver(&deaf);
        destroyTask(unheard);
        QCOMPARE(m_log.countNew(QStringLiteral("the receiver takes no rotation results")), 1);
    }

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_taskResultReceivers")};
    QovTest::CProgramSession m_session;
};

QOV_TEST_MAIN(CTaskResultReceiversTest)
#include "tst_taskResultReceivers.moc"
