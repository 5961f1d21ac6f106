#include "engineTestSupport.h"

#include <logCapture.h>
#include <qovTestSupport.h>

#include <processEngine/job/AgentProviders.h>
#include <utilsDll/platform/fileManagement.h>
#include <utilsDll/settings/settings.h>
#include <processEngine/job/ProcessEngineJob.h>
#include <processEngine/tasks/SaveTasks.h>

#include <Qov/Agent.h>
#include <Qov/CalibrationModule.h>
#include <Qov/ColorSpace.h>
#include <Qov/Image.h>
#include <Qov/Exception.h>
#include <Qov/Progress.h>
#include <Qov/Target.h>

#include <QSemaphore>
#include <QSignalSpy>

#include <algorithm>
#include <cstring>

using EngineTest::CRecordingImageTask;
using Side = CBaseQovImageTask::RenderSideKind;

namespace {

constexpr int kPhotoWidth = 497;
constexpr int kPhotoHeight = 331;

// A provider under the test's control: fresh targets on its own agent,
// every call counted; can answer no target or throw.
class CFakeProvider : public IQovAgentProvider
{
public:
    explicit CFakeProvider(const QovImageProxyPtr& image)
        : agent(image->image())
    {
    }

    const Qov::CalibrationModule* cafModule() const override { return nullptr; }
    bool setCafModule(const Qov::CalibrationModule*) override { return false; }
    void releaseTarget(Qov::Target* target, const CBaseTask*) override
    {
        ++released;
        lastReleased = target;
        removeTarget(target);
    }
    void removeTarget(Qov::Target* target) override
    {
        if (target)
            agent.RemoveTarget(target->Name());
    }
    void removeTarget(const std::string& name) override { agent.RemoveTarget(name); }
    Qov::Target* addTarget(const std::string& name, int mode, const Qov::Dictionary& parameters) override
    {
        return agent.AddTarget(name, mode, parameters);
    }
    Qov::Target* addTarget(int mode, const Qov::Dictionary& parameters, CBaseTask*) override
    {
        if (throwOnAdd)
            throw Qov::Exception("FakeFailure", "the provider was told to throw");
        if (refuseTargets)
            return nullptr;
        return addTarget(mode, parameters);
    }
    Qov::Target* addTarget(int mode, const Qov::Dictionary& parameters) override
    {
        return agent.AddTarget(mode, parameters);
    }
    Qov::Target* addTarget(const Qov::Dictionary& parameters) override { return addTarget(1, parameters); }
    void updateTargetParameters(const std::string& name, const Qov::Dictionary& parameters) override
    {
        agent.UpdateParameters(name, parameters);
    }
    bool scheduleThreadGraphProcess(const std::string&, unsigned, const Qov::Rect*, Qov::Progress*) override
    {
        return false;
    }
    Qov::Dictionary getOutputParameters(const std::string&, unsigned) override { return Qov::Dictionary(); }

    Qov::Agent agent;
    int released = 0;
    Qov::Target* lastReleased = nullptr;
    bool refuseTargets = false;
    bool throwOnAdd = false;
};

bool samePixels(const PixelDataPtr& a, const PixelDataPtr& b)
{
    if (!a || !b || a->Width() != b->Width() || a->Height() != b->Height())
        return false;
    const QImage imageA = a.toQImage(9, QImage::Format_RGB888);
    const QImage imageB = b.toQImage(9, QImage::Format_RGB888);
    return imageA == imageB;
}

// A sub-image of the whole render at the same scale.
QImage cropOf(const PixelDataPtr& whole, const QRect& rect)
{
    return whole.toQImage(9, QImage::Format_RGB888).copy(rect);
}

// Holds its run inside the parameters step until the test lets it go, so
// the test can cancel it while it runs.
class CBlockingImageTask : public CRecordingImageTask
{
public:
    explicit CBlockingImageTask(const QovImageProxyPtr& image)
        : CRecordingImageTask(QRectF(), image, 0, Side::After)
    {
    }
    Qov::Dictionary getDictionaryParameters() override
    {
        entered.release();
        release.acquire();
        return CRecordingImageTask::getDictionaryParameters();
    }
    QSemaphore entered;
    QSemaphore release;
};

} // namespace

class CBaseQovImageTaskTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_log.start();
        m_session.startRenderEngine();
    }

    void cleanupTestCase() { m_session.stop(); }

    void rendersPhotoThroughFakeProvider_data()
    {
        QTest::addColumn<QRectF>("subRect");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QRect>("expectedFullRect"); // the part of the output rendered, at scale 0

        const QRect whole(0, 0, kPhotoWidth, kPhotoHeight);
        QTest::newRow("whole at scale 0") << QRectF() << 0 << whole;
        QTest::newRow("whole at scale 1") << QRectF() << 1 << whole;
        QTest::newRow("zero width renders everything") << QRectF(10, 10, 0, 100) << 0 << whole;
        QTest::newRow("inside") << QRectF(100, 50, 200, 120) << 0 << QRect(100, 50, 200, 120);
        QTest::newRow("inside at scale 1") << QRectF(100, 50, 200, 120) << 1 << QRect(100, 50, 200, 120);
        QTest::newRow("half pixel rounds away then clips") << QRectF(-0.5, 20.5, 50, 30) << 0 << QRect(0, 21, 49, 30);
        QTest::newRow("partly outside is clipped") << QRectF(400, 300, 300, 300) << 0 << QRect(400, 300, 97, 31);
    }

    void rendersPhotoThroughFakeProvider()
    {
        // A real photo rendered through the render path with a provider of the test's own.
        QFETCH(QRectF, subRect);
        QFETCH(int, scale);
        QFETCH(QRect, expectedFullRect);

        CFakeProvider provider(m_session.photo);
        CRecordingImageTask task(subRect, m_session.photo, scale);
        QSignalSpy started(&task, &CBaseQovImageTask::processingStarted);
        QSignalSpy errors(&task, &CBaseQovImageTask::processingError);
        QSignalSpy finished(&task, &CBaseQovImageTask::processingFinished);
        Qov::Progress progress(&task.cancelable());

        QVERIFY(task.run(&provider, progress));
        QCOMPARE(started.count(), 1);
        QCOMPARE(errors.count(), 0);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(task.failures, 0);
        QCOMPARE(task.fullSize, QSize(kPhotoWidth, kPhotoHeight));
        QVERIFY(task.result);
        // The target went back once and left the agent.
        QCOMPARE(provider.released, 1);
        QCOMPARE(provider.lastReleased, task.target);

        // The same part of a whole render at that scale, bit for bit.
        CRecordingImageTask whole(QRectF(), m_session.photo, scale);
        QVERIFY(whole.run(&provider, progress));
        const int divisor = 1 << scale;
        const QRect scaled(expectedFullRect.x() / divisor, expectedFullRect.y() / divisor, task.result->Width(),
                           task.result->Height());
        if (expectedFullRect.width() == kPhotoWidth) {
            QCOMPARE(task.result->Width(), kPhotoWidth / divisor);
            QCOMPARE(task.result->Height(), kPhotoHeight / divisor);
        } else if (scale == 0) {
            QCOMPARE(QSize(task.result->Width(), task.result->Height()), expectedFullRect.size());
        }
        QCOMPARE(task.result.toQImage(9, QImage::Format_RGB888), cropOf(whole.result, scaled));
        // A real picture, not a blank buffer.
        const QImage picture = whole.result.toQImage(9, QImage::Format_RGB888);
        QVERIFY(picture.pixel(10, 10) != picture.pixel(picture.width() / 2, picture.height() / 2));
    }

    void failuresEndTheRunWithoutResult_data()
    {
        QTest::addColumn<bool>("throwOnAdd");
        QTest::newRow("no target") << false;
        QTest::newRow("framework exception") << true;
    }

    void failuresEndTheRunWithoutResult()
    {
        // A provider without target, or one that throws, fails the run: no error signal, failure reported, finished.
        QFETCH(bool, throwOnAdd);
        CFakeProvider provider(m_session.photo);
        provider.refuseTargets = true;
        provider.throwOnAdd = throwOnAdd;
        CRecordingImageTask task(QRectF(), m_session.photo);
        QSignalSpy errors(&task, &CBaseQovImageTask::processingError);
        QSignalSpy finished(&task, &CBaseQovImageTask::processingFinished);
        Qov::Progress progress;
        m_log.newLines();

        QVERIFY(!task.run(&provider, progress));
        QCOMPARE(m_log.countNew(QStringLiteral("Warning! Qov exception 'FakeFailure' was occurred. Detailed "
                                               "description: the provider was told to throw")),
                 throwOnAdd ? 1 : 0);
        QCOMPARE(errors.count(), 0);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(task.failures, 1);
        QVERIFY(!task.failedCancelled);
        QVERIFY(!task.result);
        QCOMPARE(provider.released, 0);
    }

    void cancelledBeforeStartEmitsNothing()
    {
        // A task cancelled before its run, or run without provider, emits nothing and reports no failure.
        CFakeProvider provider(m_session.photo);
        CRecordingImageTask task(QRectF(), m_session.photo);
        QSignalSpy started(&task, &CBaseQovImageTask::processingStarted);
        Qov::Progress progress;
        QVERIFY(!task.run(nullptr, progress));
        task.setCancelFlag(true);
        QVERIFY(!task.run(&provider, progress));
        QCOMPARE(started.count(), 0);
        QCOMPARE(task.failures, 0);
    }

    void cancellingRealRenderIsFailureNotError()
    {
        // Cancelled while the engine renders: one processingError, failure with cancelled true, no result.
        CProcessEngineAgentProvider provider(m_session.photo);
        CRecordingImageTask task(QRectF(), m_session.photo, 0, Side::After);
        QSignalSpy errors(&task, &CBaseQovImageTask::processingError);
        QSignalSpy finished(&task, &CBaseQovImageTask::processingFinished);
        // Past the task's own checks, into the engine's per-tile polls.
        const EngineTest::CCancelAfterPolls cancelSoon(10);
        Qov::Progress progress(&cancelSoon);
        m_log.newLines();

        QVERIFY(!task.run(&provider, progress));
        QCOMPARE(m_log.countNew(QStringLiteral("CE processing error")), 0);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(task.failures, 1);
        QVERIFY(task.failedCancelled);
        QVERIFY(!task.result);
        // The engine says cancelled (code 3), which is not logged as an error.
        QVERIFY(task.target);
        QCOMPARE(task.target->GetError(0).code, 3);
    }

    void afterPreviewsReuseOneTarget()
    {
        // Two after-image renders share one target that stays in the agent; before renders get a fresh one.
        CProcessEngineAgentProvider provider(m_session.photo);
        Qov::Progress progress;

        CRecordingImageTask first(QRectF(), m_session.photo, 1, Side::After);
        QVERIFY(first.run(&provider, progress));
        CRecordingImageTask second(QRectF(), m_session.photo, 1, Side::After);
        second.parameters.SetValueForKey("KeystoningHorizon", Qov::Value(10.0));
        QVERIFY(second.run(&provider, progress));
        QCOMPARE(second.target, first.target);
        QCOMPARE(provider.cachedImageTarget(), first.target);
        QVERIFY(provider.agent()->GetTarget(first.targetName));
        // The second render used the new parameters on the kept target.
        QVERIFY(!samePixels(first.result, second.result));
        QCOMPARE(first.target->GetUserParameters().GetValueForKey("KeystoningHorizon").IsValid(), true);

        CRecordingImageTask before(QRectF(), m_session.photo, 1, Side::Before);
        QVERIFY(before.run(&provider, progress));
        QVERIFY(before.target != first.target);
        QVERIFY(!provider.agent()->GetTarget(before.targetName));

        CRecordingImageTask other(QRectF(), m_session.photo, 1, Side::None);
        QVERIFY(other.run(&provider, progress));
        QVERIFY(other.targetName != first.targetName);
        QVERIFY(!provider.agent()->GetTarget(other.targetName));
        QCOMPARE(provider.cachedImageTarget(), first.target);
    }

    void maskRendersReuseTheirOwnTarget()
    {
        // Mask renders share one target that stays in the agent, apart from the after previews' one.
        CProcessEngineAgentProvider provider(m_session.photo);
        Qov::Progress progress;
        CRecordingImageTask after(QRectF(), m_session.photo, 1, Side::After);
        QVERIFY(after.run(&provider, progress));
        CRecordingImageTask first(QRectF(), m_session.photo, 1, Side::Mask);
        QVERIFY(first.run(&provider, progress));
        CRecordingImageTask second(QRectF(), m_session.photo, 1, Side::Mask);
        second.parameters.SetValueForKey("KeystoningHorizon", Qov::Value(10.0));
        QVERIFY(second.run(&provider, progress));
        QCOMPARE(second.target, first.target);
        QCOMPARE(provider.cachedMaskTarget(), first.target);
        QVERIFY(first.target != after.target);
        QCOMPARE(provider.cachedImageTarget(), after.target);
        QVERIFY(provider.agent()->GetTarget(first.targetName));
        // The second render used its own parameters on the kept target.
        QVERIFY(!samePixels(first.result, second.result));
    }

    void histogramTargetIsCachedByName()
    {
        // "TestHisto" is made once; a second request updates its parameters and answers the same target.
        CProcessEngineAgentProvider provider(m_session.photo);
        Qov::Target* histogram = provider.addTarget("TestHisto", 2, Qov::Dictionary());
        QVERIFY(histogram);
        Qov::Dictionary changed;
        changed.SetValueForKey("KeystoningHorizon", Qov::Value(5.0));
        QCOMPARE(provider.addTarget("TestHisto", 2, changed), histogram);
        QVERIFY(histogram->GetUserParameters().GetValueForKey("KeystoningHorizon").IsValid());
        provider.releaseTarget(histogram, nullptr);
        QCOMPARE(provider.agent()->GetTarget("TestHisto"), histogram);
        // Other names are not cached.
        Qov::Target* plain = provider.addTarget("plain", 2, Qov::Dictionary());
        QVERIFY(plain && plain != histogram);
        provider.releaseTarget(plain, nullptr);
        QVERIFY(!provider.agent()->GetTarget("plain"));
    }

    void providerLogsTheImageItRendersOnce()
    {
        // The render provider names the image in three lines, each under its own name once.
        const Qov::Image& image = *m_session.photo->image();
        QVERIFY(image.PixelSize() > 0);
        m_log.newLines();
        CProcessEngineAgentProvider provider(m_session.photo);
        const QStringList lines = m_log.newLines();
        const QString prefix = QStringLiteral("CProcessEngineAgentProvider::CProcessEngineAgentProvider: ");
        for (const QString& message : QStringList{
                 QStringLiteral("Image loaded. Size: %1, %2").arg(kPhotoWidth).arg(kPhotoHeight),
              QStringLiteral("Pixel size: 0x%1").arg(image.PixelSize(), 0, 16),
              QStringLiteral("Pixel type: %1").arg(int(image.GetSampleType()))}) {
            const auto said = [&](const QString& line) { return line.trimmed().endsWith(prefix + message); };
            QVERIFY2(std::count_if(lines.cbegin(), lines.cend(), said) == 1, qPrintable(message));
        }
    }

    void providerWithoutImageAnswersNoTarget()
    {
        // A provider built without image has no agent: no targets, no module.
        CSequentialAgentProvider provider{QovImageProxyPtr()};
        QVERIFY(!provider.addTarget(2, Qov::Dictionary()));
        QVERIFY(!provider.addTarget(Qov::Dictionary()));
        QVERIFY(!provider.cafModule());
        QVERIFY(!provider.setCafModule(nullptr));
        QVERIFY(provider.getOutputParameters("x", 0).GetKeys().empty());
        QVERIFY(!provider.scheduleThreadGraphProcess("x", 0, nullptr, nullptr));
    }

    void refusedCalibrationModuleIsLoggedUnderTheProvidersName()
    {
        // A module the agent refuses (never loaded) is logged once, under the name of the
        // provider's own operation and no other.
        CProcessEngineSaveTask::AgentProvider provider(m_session.photo);
        auto* module = new Qov::CalibrationModule("/no/such/folder/module.caf");
        m_log.newLines();
        QVERIFY(!provider.setCafModule(module));
        const QStringList lines = m_log.newLines().filter(QStringLiteral("Cannot set caf"));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(
                     QStringLiteral(" - CProcessEngineSaveTask::AgentProvider::setCafModule: Cannot set caf ")),
                 qPrintable(lines.first()));
        QVERIFY2(!QovTest::CLogCapture::namesItsFunctionTwice(lines.first()), qPrintable(lines.first()));
        module->Release();
    }

    void scheduledProcessRunsOnNamedTarget()
    {
        // A named target's scheduled processing runs and its output parameters are then available.
        CSequentialAgentProvider provider(m_session.photo);
        Qov::Dictionary parameters;
        parameters.SetValueForKey("HistogramActive", Qov::Value(true));
        QVERIFY(provider.addTarget("scheduled", 2, parameters));
        Qov::Progress progress;
        QVERIFY(provider.scheduleThreadGraphProcess("scheduled", 2, nullptr, &progress));
        QVERIFY(!provider.scheduleThreadGraphProcess("", 2, nullptr, &progress));
        QVERIFY(provider.getOutputParameters("", 2).GetKeys().empty());
        QVERIFY(provider.getOutputParameters("scheduled", 2).GetValueForKey("HistogramData").IsValid());
    }

    void rendersOnProcessingThroughJob()
    {
        // A real render queued on a job runs on the processing thread and delivers the picture.
        QSharedPointer<IQovAgentProvider> provider(new CProcessEngineAgentProvider(m_session.photo));
        CProcessEngineJob job(provider, nullptr);
        auto* task = new CRecordingImageTask(QRectF(), m_session.photo, 2, Side::After);
        PixelDataPtr delivered;
        QSize fullSize;
        QSignalSpy finished(task, &CBaseQovImageTask::processingFinished);
        // The task is gone after its run; read its result as it finishes.
        connect(
            task, &CBaseQovImageTask::processingFinished, this,
            [&, task] {
                delivered = task->result;
                fullSize = task->fullSize;
            },
            Qt::DirectConnection);
        job.addTask(task, QVariant(), true);
        job.wait();
        QVERIFY(delivered);
        QCOMPARE(fullSize, QSize(kPhotoWidth, kPhotoHeight));
        QCOMPARE(delivered->Width(), kPhotoWidth / 4);
    }

    void jobStopCancelsRunningRender()
    {
        // A job stopped while its real render runs ends that render as cancelled, without result.
        QSharedPointer<IQovAgentProvider> provider(new CProcessEngineAgentProvider(m_session.photo));
        CProcessEngineJob job(provider, nullptr);
        auto* task = new CBlockingImageTask(m_session.photo);
        QSemaphore* entered = &task->entered;
        QSemaphore* release = &task->release;
        bool delivered = true;
        int failures = 0;
        bool failedCancelled = false;
        connect(
            task, &CBaseQovImageTask::processingFinished, this,
            [&, task] {
                delivered = bool(task->result);
                failures = task->failures;
                failedCancelled = task->failedCancelled;
            },
            Qt::DirectConnection);
        job.addTask(task, QVariant(), true);
        QVERIFY(entered->tryAcquire(1, 10000));
        job.stop(false);
        release->release();
        job.wait();
        QVERIFY(!delivered);
        QCOMPARE(failures, 1);
        QVERIFY(failedCancelled);
    }

    void iccProfileIsCheckedOncePerPath()
    {
        // A readable profile file is used as it is; an unreadable one falls back to sRGB.
        Qov::ColorSpace* adobe = Qov::ColorSpace::CreateAdobeRGB();
        const std::vector<uint8_t> bytes = adobe->GetICCProfile();
        adobe->Release();
        const QString good = m_session.dir.filePath(QStringLiteral("display.icc"));
        QFile file(good);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())), qint64(bytes.size()));
        file.close();
        const QString bad = m_session.dir.filePath(QStringLiteral("bad.icc"));
        QFile badFile(bad);
        QVERIFY(badFile.open(QIODevice::WriteOnly));
        QVERIFY(badFile.write("not a profile") > 0);
        badFile.close();

        QCOMPARE(IccProfile::GetValidIccProfile(good.toStdString()), good.toStdString());
        QCOMPARE(IccProfile::GetValidIccProfile(bad.toStdString()), std::string("sRGB"));
        QCOMPARE(IccProfile::GetValidIccProfile(std::string()), std::string("sRGB"));
        // The display profile set for the program goes into both profile keys.
        Qov::Dictionary plain;
        addIccProfileParameters(plain);
        QCOMPARE(plain.GetValueForKey("DisplayICCProfile").AsString(), std::string("sRGB"));
        QCOMPARE(plain.GetValueForKey("OutputICCProfile").AsString(), std::string("sRGB"));
        QVERIFY(!plain.GetValueForKey("OutputICCProfilePath").IsValid());
        {
            QOV_ztnv7::CSettings settings;
            settings.setValue(QOV_ztnv7::kDisplayIccProfileKey, good);
        }
        Qov::Dictionary custom;
        addIccProfileParameters(custom);
        QCOMPARE(custom.GetValueForKey("DisplayICCProfile").AsString(), std::string("Custom"));
        QCOMPARE(custom.GetValueForKey("OutputICCProfile").AsString(), std::string("Custom"));
        QCOMPARE(custom.GetValueForKey("DisplayICCProfilePath").AsString(), good.toStdString());
        QCOMPARE(custom.GetValueForKey("OutputICCProfilePath").AsString(), good.toStdString());
        {
            QOV_ztnv7::CSettings settings;
            settings.remove(QOV_ztnv7::kDisplayIccProfileKey);
        }

        // Remembered: a profile that became unreadable still answers as first checked.
        QVERIFY(QFile::remove(good));
        QCOMPARE(IccProfile::GetValidIccProfile(good.toStdString()), good.toStdString());
    }

    // Every line logged on the way names its function once: the logging
    // macro names it, so no message repeats the name.
    void noLineNamesItsFunctionTwice()
    {
        const QStringList twice = m_log.linesNamingTheirFunctionTwice();
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QLatin1Char('\n'))));
    }

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_baseQovImageTask")};
    QovTest::CProgramSession m_session;
};

QOV_TEST_MAIN(CBaseQovImageTaskTest)
#include "tst_baseQovImageTask.moc"
