/*
 * Checks how the jobs pool sorts tasks between its image job and its output job, which older tasks
 * a new one pushes out, and how calibration changes reach the render provider. Dummy tasks and the
 * fake provider write what happens to them into a shared journal, and the tests compare its
 * entries, mostly counts and order. A blocking task usually occupies the processing thread first,
 * so that tasks added afterwards stay where the pool put them until the test releases or cancels
 * it. The started and released flags are static, so they must be reset before each new blocker.
 */
#include "dummyTasks.h"

#include <qovTestSupport.h>

#include <keys/correctionEngineKeys.h>
#include <processEngine/ProcessEngineJobsPool.h>
#include <processEngine/ProcessingRemovers.h>
#include <processEngine/job/ProcessEngineJob.h>
#include <processEngine/job/IQovAgentProvider.h>
#include <processEngine/job/RenderSide.h>
#include <processEngine/job/private/GlobalTasksPool.h>
#include <utilsDll/tasks/threadSafeVariable.h>

#include <Qov/Value.h>

#include <QSignalSpy>
#include <QTimer>

#include <memory>

namespace {

// The seven image kinds with their remover bits.
const QList<QPair<int, int>> kKinds = {
    {LoResBeforeTaskType, 1}, {LoResAfterTaskType, 2}, {HiResBeforeTaskType, 4}, {HiResAfterTaskType, 8},
    {RotationTaskType, 16},   {LoResMaskTaskType, 32}, {HiResMaskTaskType, 64},
};

// Records calibration changes; renders nothing.
class CFakeProvider : public IQovAgentProvider
{
public:
    // The journal is borrowed, not owned, and must outlive the provider.
    explicit CFakeProvider(CTaskJournal* journal)
        : m_journal(journal)
    {
    }
    const Qov::CalibrationModule* cafModule() const override { return module; }
    bool setCafModule(const Qov::CalibrationModule* value) override
    {
        // Recorded before the answer is decided, so refused calls are counted too. A refusal
        // leaves the stored module as it was.
        m_journal->record(QStringLiteral("caf"));
        thread = QThread::currentThread();
        if (!accept)
            return false;
        module = value;
        return true;
    }
    // The rest of the interface deals with render targets. These stubs do nothing or answer with
    // null, false or an empty dictionary.
    void releaseTarget(Qov::Target*, const CBaseTask*) override {}
    void removeTarget(Qov::Target*) override {}
    void removeTarget(const std::string&) override {}
    Qov::Target* addTarget(const std::string&, int, const Qov::Dictionary&) override { return nullptr; }
    Qov::Target* addTarget(int, const Qov::Dictionary&, CBaseTask*) override { return nullptr; }
    Qov::Target* addTarget(int, const Qov::Dictionary&) override { return nullptr; }
    Qov::Target* addTarget(const Qov::Dictionary&) override { return nullptr; }
    void updateTargetParameters(const std::string&, const Qov::Dictionary&) override {}
    bool scheduleThreadGraphProcess(const std::string&, unsigned, const Qov::Rect*, Qov::Progress*) override
    {
        return false;
    }
    Qov::Dictionary getOutputParameters(const std::string&, unsigned) override { return {}; }

    const Qov::CalibrationModule* module = nullptr;
    // Atomic because the test thread changes it while setCafModule reads it on the processing
    // thread.
    std::atomic<bool> accept{true};
    // The thread of the latest setCafModule call, whether accepted or refused. The test reads it
    // after the pool's call has returned.
    QThread* thread = nullptr;

private:
    CTaskJournal* m_journal;
};

// Joins a prefix and a type number into an id: name("queued", 5) gives "queued5". The ids must
// differ per kind and per list, because a task added with the id of a waiting one replaces it and
// is journalled as "notrun", which would look like a superseded task.
QString name(const char* prefix, int type)
{
    return QString::fromLatin1(prefix) + QString::number(type);
}

} // namespace

class CProcessEngineJobsPoolTest : public QObject
{
    Q_OBJECT

    CTaskJournal m_journal;
    CDoneReceiver m_receiver;
    // The pool gets the address of this variable, not its value. As a member of the test object it
    // outlives the pools, which are locals of the test functions.
    ThreadSafeVariable<double> m_zoom{0.5};

    // The provider and the render state are both null here, which is enough for tests that run
    // only dummy tasks. The pool still offers a usable renderState(), as dictionariesAndValues
    // relies on.
    std::unique_ptr<CProcessEngineJobsPool> makePool(int options = 1, const Qov::Dictionary& after = {})
    {
        return std::make_unique<CProcessEngineJobsPool>(QSharedPointer<IQovAgentProvider>(),
                                                        QSharedPointer<CProcessEngineRenderState>(), options,
                                                        &m_receiver, &m_zoom, after);
    }

    CDummyTask* task(const QString& id, int type, CDummyTask::EBehaviour behaviour = CDummyTask::EBehaviour::Quick)
    {
        return new CDummyTask(id, type, &m_journal, behaviour);
    }

    // Waits up to ten seconds for the started flag and returns false if no task sets it. The flag
    // is shared by all dummy tasks, so a value left from an earlier blocker would end the wait at
    // once; call resetRun() before a second blocker in the same test.
    bool startBlocker(CProcessEngineJob& job, int type)
    {
        job.addTask(task(QStringLiteral("blocker"), type, CDummyTask::EBehaviour::Block), {}, true);
        return QTest::qWaitFor([] { return CDummyTask::started.load(); }, 10000);
    }

    // Call this only when no blocker is left running: with released back at false, a blocker that
    // has not yet seen its release would go on blocking.
    void resetRun()
    {
        m_journal.clear();
        CDummyTask::started = false;
        CDummyTask::released = false;
    }

private slots:
    void init() { resetRun(); }
    void cleanup()
    {
        // Also frees a blocker left behind by a check that failed halfway. The queue is shared by
        // all jobs in the process, so it has to be empty before the next test counts anything.
        CDummyTask::released = true;
        QTRY_COMPARE(CGlobalTasksPool::instance().queuedTaskCount(), 0);
    }

    // A new image task drops the pending and queued tasks of the kinds it
    // supersedes and cancels a running one of the kinds it cancels; other
    // kinds, and a queued lo-res united task, are left alone. A running
    // preview of the new preview's own side renders to its end, so that a
    // drag shows previews while the hand moves.
    void supersedeTable_data()
    {
        QTest::addColumn<int>("newType");
        // Both masks are sums of the bits in kKinds: mask selects the waiting tasks to drop,
        // cancelledMask the running kinds to cancel. 127 is 1+2+4+8+16+32+64, all seven kinds.
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("cancelledMask");
        QTest::newRow("rotation") << int(RotationTaskType) << 127 << 127;
        QTest::newRow("lo-res united") << int(LoResUnitedTaskType) << 127 << 127;
        QTest::newRow("hi-res after") << int(HiResAfterTaskType) << 8 << 8;
        QTest::newRow("hi-res before") << int(HiResBeforeTaskType) << 4 << 4;
        QTest::newRow("lo-res mask") << int(LoResMaskTaskType) << 32 << 32;
        QTest::newRow("hi-res mask") << int(HiResMaskTaskType) << 64 << 64;
        // Here the masks differ. 10 is 2+8, so waiting lo-res after and hi-res after tasks are
        // dropped, but only bit 8 is cancelled: a running lo-res after preview (bit 2) goes on.
        // The next row does the same for the before side with 5 = 1+4 and 4.
        QTest::newRow("lo-res after") << int(LoResAfterTaskType) << 10 << 8;
        QTest::newRow("lo-res before") << int(LoResBeforeTaskType) << 5 << 4;
        QTest::newRow("priority thumbnail") << int(PriorityPresetThumbnailTaskType) << 0 << 0;
    }
    void supersedeTable()
    {
        QFETCH(int, newType);
        QFETCH(int, mask);
        QFETCH(int, cancelledMask);
        // Each row is repeated with every kind as the running task, since only one task can hold
        // the processing thread at a time.
        for (const auto& [runningType, runningBit] : kKinds) {
            resetRun();
            auto pool = makePool();
            CProcessEngineJob& imageJob = pool->imageJob();
            // One minute, far longer than a case should take, so the pending tasks are not pushed
            // into the queue before the new task arrives.
            imageJob.setPushInterval(60000);
            QVERIFY(startBlocker(imageJob, runningType));
            for (const auto& [type, bit] : kKinds) {
                imageJob.addTask(task(name("pending", type), type));
                imageJob.addTask(task(name("queued", type), type), {}, true);
            }
            // The united type has no bit in kKinds, so no mask can select it. It must survive even
            // the rows with mask 127, including the one where the new task is itself united.
            imageJob.addTask(task(QStringLiteral("united"), LoResUnitedTaskType), {}, true);
            QSignalSpy rotation(pool.get(), &CProcessEngineJobsPool::updateOfCurrentRotationRequired);

            pool->addTask(task(QStringLiteral("new"), newType));

            // The signal is expected once even for the priority thumbnail, which supersedes
            // nothing: it follows from the image job being the target, not from tasks being
            // dropped.
            QCOMPARE(rotation.count(), 1);
            for (const auto& [type, bit] : kKinds) {
                const int dropped = (mask & bit) ? 1 : 0;
                QCOMPARE(m_journal.count("notrun:" + name("pending", type)), dropped);
                QCOMPARE(m_journal.count("notrun:" + name("queued", type)), dropped);
            }
            QCOMPARE(m_journal.count("notrun:united"), 0);
            if (cancelledMask & runningBit) {
                QTRY_COMPARE_WITH_TIMEOUT(m_journal.count("cancelled:blocker"), 1, 10000);
            } else {
                // Lets the blocker look at its cancel flag again after the new task was added.
                // Without this, a count of 0 could simply have been read too early.
                QVERIFY(waitForFreshCancelCheck());
                QCOMPARE(m_journal.count("cancelled:blocker"), 0);
                CDummyTask::released = true;
            }
            QTRY_COMPARE_WITH_TIMEOUT(m_journal.count("destroyed:blocker"), 1, 10000);
            // A task that had started is journalled as cancelled, not as "notrun", even when it
            // was superseded.
            QCOMPARE(m_journal.count("notrun:blocker"), 0);
            pool.reset();
            // The new task may have run once the blocker ended, or may still have been waiting
            // when the pool was destroyed. Either is fine, but it must report exactly one of the
            // two.
            QCOMPARE(m_journal.count("notrun:new") + m_journal.count("run:new"), 1);
        }
    }

    // Routing: image tasks go to the image job, at once except hi-res tiles
    // and the before preview; all other tasks go to the output job and
    // announce nothing, a save at once and the rest through its pending list.
    void routing_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("imageJob");
        QTest::addColumn<bool>("pending");
        QTest::newRow("priority thumbnail") << int(PriorityPresetThumbnailTaskType) << true << false;
        QTest::newRow("rotation") << int(RotationTaskType) << true << false;
        QTest::newRow("lo-res united") << int(LoResUnitedTaskType) << true << false;
        QTest::newRow("hi-res after") << int(HiResAfterTaskType) << true << true;
        QTest::newRow("hi-res before") << int(HiResBeforeTaskType) << true << true;
        QTest::newRow("lo-res mask") << int(LoResMaskTaskType) << true << false;
        QTest::newRow("lo-res after") << int(LoResAfterTaskType) << true << false;
        QTest::newRow("lo-res before") << int(LoResBeforeTaskType) << true << true;
        QTest::newRow("caf installer") << int(CafInstallerTaskType) << false << true;
        QTest::newRow("save") << int(SaveTaskType) << false << false;
        QTest::newRow("snapshot") << int(SnapshotTaskType) << false << true;
        QTest::newRow("print") << int(PrintTaskType) << false << true;
        QTest::newRow("preset thumbnail") << int(PresetThumbnailTaskType) << false << true;
        QTest::newRow("image loader") << int(HiResImageLoaderTaskType) << false << true;
    }
    void routing()
    {
        QFETCH(int, type);
        QFETCH(bool, imageJob);
        QFETCH(bool, pending);
        auto pool = makePool();
        // Holds the processing thread so that queued tasks stay queued.
        auto holder = std::make_unique<CProcessEngineJob>(QSharedPointer<IQovAgentProvider>(), nullptr);
        QVERIFY(startBlocker(*holder, SaveTaskType));
        QSignalSpy rotation(pool.get(), &CProcessEngineJobsPool::updateOfCurrentRotationRequired);
        pool->addTask(task(QStringLiteral("t"), type));
        CProcessEngineJob& target = imageJob ? pool->imageJob() : pool->outputJob();
        CProcessEngineJob& other = imageJob ? pool->outputJob() : pool->imageJob();
        QCOMPARE(rotation.count(), imageJob ? 1 : 0);
        QCOMPARE(target.pendingCount(), pending ? 1 : 0);
        // hasTasks() covers both places a task can wait: a task sent at once leaves pendingCount()
        // at 0 and is still found here, queued behind the holder's blocker.
        QVERIFY(target.hasTasks());
        QVERIFY(!other.hasTasks());
        QVERIFY(imageJob ? pool->isImageJobBusy() : pool->isOutputJobBusy());
        CDummyTask::released = true;
        target.wait();
        QTRY_COMPARE(m_journal.count("destroyed:t"), 1);
        QCOMPARE(m_journal.count("run:t"), 1);
        // Polled, because the busy state may clear slightly after the task's destruction is
        // journalled.
        QTRY_VERIFY(!pool->isImageJobBusy() && !pool->isOutputJobBusy());
    }

    // A save goes to the pool at once, and takes along the output tasks asked
    // for before it: the pool's queue runs them by kind, so a calibration
    // install asked for first still runs before the save, as it did when both
    // waited for the push.
    void saveTakesEarlierOutputTasksAlong()
    {
        auto pool = makePool();
        auto holder = std::make_unique<CProcessEngineJob>(QSharedPointer<IQovAgentProvider>(), nullptr);
        QVERIFY(startBlocker(*holder, SaveTaskType));
        pool->addTask(task(QStringLiteral("install"), CafInstallerTaskType));
        QCOMPARE(pool->outputJob().pendingCount(), 1);
        pool->addTask(task(QStringLiteral("save"), SaveTaskType));
        // Without a push interval having to pass, the count falls from 1 to 0 because the save
        // takes the install with it into the queue.
        QCOMPARE(pool->outputJob().pendingCount(), 0);
        CDummyTask::released = true;
        pool->outputJob().wait();
        QTRY_COMPARE(m_journal.count("destroyed:save"), 1);
        const QStringList events = m_journal.events();
        // The contains() check is needed: indexOf() gives -1 for a missing install, which would
        // count as earlier than the save.
        QVERIFY2(events.contains("run:install") && events.indexOf("run:install") < events.indexOf("run:save"),
                 qPrintable(events.join(' ')));
    }

    // Thumbnail removal spares "default" and priority thumbnails; the pool's
    // destruction drops what is left.
    void thumbnailRemoval()
    {
        auto pool = makePool();
        CProcessEngineJob& output = pool->outputJob();
        QVERIFY(startBlocker(output, SaveTaskType));
        const QString defaultId = CorrectionEngineKeys::kDefault.qString();
        output.addTask(task(defaultId, PresetThumbnailTaskType), {}, true);
        output.addTask(task("p1", PresetThumbnailTaskType), {}, true);
        output.addTask(task("p2", PresetThumbnailTaskType), {}, true);
        output.addTask(task("p3", PriorityPresetThumbnailTaskType), {}, true);
        // Of the three ids only p1 goes: the default one is spared by its id and p3 by its
        // priority type. p2 stays because it is not listed.
        pool->removeThumbnailTasks({"p1", defaultId, "p3"});
        QCOMPARE(m_journal.events("notrun:"), QStringList({"p1"}));
        // An empty list means all thumbnails, not none. It takes p2 and still spares the default
        // one and p3.
        pool->removeThumbnailTasks({});
        QCOMPARE(m_journal.events("notrun:"), QStringList({"p1", "p2"}));
        QCOMPARE(m_journal.count("cancelled:blocker"), 0);
        pool.reset();
        QCOMPARE(m_journal.count("cancelled:blocker"), 1);
        QCOMPARE(m_journal.count("notrun:" + defaultId), 1);
        QCOMPARE(m_journal.count("notrun:p3"), 1);
        QCOMPARE(m_journal.events("run:"), QStringList({"blocker"}));
    }

    // Which tasks each remover selects.
    void removerSelection_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("selected");
        QTest::newRow("all kinds, rotation") << 127 << int(RotationTaskType) << true;
        QTest::newRow("all kinds, united") << 127 << int(LoResUnitedTaskType) << false;
        QTest::newRow("all kinds, save") << 127 << int(SaveTaskType) << false;
        QTest::newRow("after tiles, before tile") << 8 << int(HiResBeforeTaskType) << false;
        // Mask 0 does not mean an empty selection: it turns the remover towards tasks outside the
        // image kinds, so a save is selected and a lo-res after preview is not.
        QTest::newRow("none, save") << 0 << int(SaveTaskType) << true;
        QTest::newRow("none, lo-res after") << 0 << int(LoResAfterTaskType) << false;
    }
    void removerSelection()
    {
        QFETCH(int, mask);
        QFETCH(int, type);
        QFETCH(bool, selected);
        // Lives on the stack because it is only shown to the predicate and never handed to a job.
        CDummyTask probe("probe", type, &m_journal);
        QCOMPARE(CImageProcessingRemover(mask).isTopTask(&probe, {}), selected);
        QVERIFY(!CImageProcessingRemover(mask).isTopTask(nullptr, {}));
    }

    // Calibration changes run on the processing thread after the running
    // render, while the caller waits; the flag follows the provider's answer.
    void calibrationModuleChanges()
    {
        auto provider = QSharedPointer<CFakeProvider>::create(&m_journal);
        CProcessEngineJobsPool pool(provider, {}, 1, &m_receiver, &m_zoom, {});
        QVERIFY(startBlocker(pool.imageJob(), LoResAfterTaskType));
        // The timer fires on this thread, so the blocker is released only if
        // applyCafModuleToRenderProvider processes events while it waits.
        QTimer::singleShot(30, this, [] { CDummyTask::released = true; });
        const int moduleToken = 0;
        // Just a distinct non-null address. The fake provider stores the pointer and never reads
        // through it.
        const auto* module = reinterpret_cast<const Qov::CalibrationModule*>(&moduleToken);
        QVERIFY(pool.applyCafModuleToRenderProvider(module));
        const QStringList events = m_journal.events();
        QVERIFY2(events.indexOf("caf") > events.indexOf("destroyed:blocker"), qPrintable(events.join(' ')));
        QCOMPARE(m_journal.count("cancelled:blocker"), 0);
        QCOMPARE(provider->thread, CGlobalTasksPool::instance().processingThread());
        QCOMPARE(provider->module, module);
        QVERIFY(pool.renderState().calibrationApplied());
        QCOMPARE(pool.processingOptions(), 1);
        // Parameters without a switch get the corrections on with the module.
        QCOMPARE(pool.afterDictionary().GetValueForKey(CorrectionEngineKeys::kDCVCustomActive.stdString()).AsBool(),
                 true);

        QVERIFY(pool.removeCafModule());
        // Removal reaches the provider as setCafModule with a null module, so it is journalled as
        // "caf" too.
        QVERIFY(!provider->module);
        QVERIFY(!pool.renderState().calibrationApplied());
        QCOMPARE(pool.processingOptions(), 0);
        QCOMPARE(pool.afterDictionary().GetValueForKey(CorrectionEngineKeys::kDCVCustomActive.stdString()).AsBool(),
                 false);

        // A module given for rendering the parameters as they are keeps the
        // corrections' switch they hold.
        QVERIFY(pool.applyCafModuleToRenderProvider(module));
        QVERIFY(pool.renderState().calibrationApplied());
        QCOMPARE(pool.afterDictionary().GetValueForKey(CorrectionEngineKeys::kDCVCustomActive.stdString()).AsBool(),
                 false);

        pool.renderState().setCalibrationApplied(true);
        // A refused removal must return false and leave the calibration flag set, so that the flag
        // keeps matching the module the provider still holds.
        provider->accept = false;
        QVERIFY(!pool.removeCafModule());
        QVERIFY(pool.renderState().calibrationApplied());
        // Apply, remove, apply again and the refused removal: four calls.
        QCOMPARE(m_journal.count("caf"), 4);
    }

    // The pool's dictionaries and values: the initial after parameters, the
    // pending dictionary, the calibration bit and the zoom factor.
    void dictionariesAndValues()
    {
        Qov::Dictionary after;
        after.SetValueForKey("Exposure", Qov::Value(0.5));
        auto pool = makePool(0x3, after);
        // With no calibration applied, the dictionary comes back exactly as given, without the
        // corrections' switch.
        QCOMPARE(pool->afterDictionary(), after);
        QVERIFY(pool->beforeDictionary().IsEmpty());
        // Bit 0x1 follows the render state's calibration flag. Given 0x3 with the flag off, the
        // pool reports 0x2, and 0x3 once the flag is set below; the other bit passes through
        // unchanged.
        QCOMPARE(pool->processingOptions(), 0x2);
        pool->renderState().setCalibrationApplied(true);
        QCOMPARE(pool->processingOptions(), 0x3);
        QCOMPARE(pool->afterDictionary().GetValueForKey(CorrectionEngineKeys::kDCVCustomActive.stdString()).AsBool(),
                 true);
        QVERIFY(pool->pendingDictionary().IsEmpty());
        pool->setPendingDictionary(after);
        QCOMPARE(pool->pendingDictionary(), after);
        QCOMPARE(pool->zoomFactor(), 0.5);
        QCOMPARE(pool->currentOrientation(), 1);
        pool->renderState().setCurrentOrientation(6);
        QCOMPARE(pool->currentOrientation(), 6);
        // The current orientation changed to 6 through the render state, but the image's own
        // orientation is kept apart and stays 1.
        QCOMPARE(pool->imageOrientation(), 1);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in this source file
// and not in a header.
QOV_TEST_GUILESS_MAIN(CProcessEngineJobsPoolTest)
#include "tst_processEngineJobsPool.moc"
