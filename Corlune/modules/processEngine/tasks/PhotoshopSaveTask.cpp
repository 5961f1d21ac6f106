/*
 * Renders the open image into a pixel buffer in memory and lets another thread's result be awaited
 * as if it were a plain call. The task allocates the buffer, renders into it and emits it through
 * sendResult; the waiter's slots store the pixels and end its event loop through finish. The
 * waiter has to be connected before the task can run, or the answer is lost.
 */
#include "PhotoshopSaveTask.h"

#include <loggerSupport/qovLog.h>

#include <Qov/StreamingRender.h>
#include <Qov/Target.h>

#include <QCoreApplication>

CProcessEngineSavePSImageTask::CProcessEngineSavePSImageTask(IImageProcessingDataProvider* provider, bool eightBit)
    : CProcessEngineSaveTask(provider, eightBit)
{
}

void CProcessEngineSavePSImageTask::connectResultSignals(QObject* receiver)
{
    // Goes past the direct base, CProcessEngineSaveTask, on purpose: calling that one would also
    // connect the save's results to the receiver.
    CProcessEngineOutputTask::connectResultSignals(receiver);
}

int CProcessEngineSavePSImageTask::outputSampleType() const
{
    return eightBit() ? Qov::kSampleTypeUInt8 : Qov::kSampleTypeHost16;
}

void CProcessEngineSavePSImageTask::sendResult(const PixelDataPtr& pixels, uint32_t, uint32_t)
{
    if (!pixels) {
        onProcessingFailed(false);
        return;
    }
    markEndReported();
    emit photoshopImageSaveCompleted(initialImage(), pixels);
}

bool CProcessEngineSavePSImageTask::runProcessing(IQovAgentProvider* agents, Qov::Target* target,
                                                  Qov::Progress* progress)
{
    // A sub-rectangle without area stands for the whole picture: 0 by 0 streams, while 100 by 50,
    // or a scale other than 0, takes the base class's path.
    const bool wholeOutput = scale() == 0 && (subRect().width() <= 0 || subRect().height() <= 0);
    if (!target || !wholeOutput)
        return CProcessEngineSaveTask::runProcessing(agents, target, progress);
    Qov::CStreamingRender render(*target, 0);
    const Qov::Size size = render.outputSize();
    const PixelDataPtr pixels = PixelDataPtr::forOverwrite(size, static_cast<Qov::SampleType>(outputSampleType()));
    if (!pixels || cancelled(progress))
        return false;
    Qov::COutputBuffer buffer{outputSampleType(), Qov::kSampleLayoutRGB, pixels->Width(), pixels->Height(),
                              pixels->Stride(), pixels->Buffer(0)};
    // Cancellation is tested once more after a successful render, so a picture finished too late
    // is not delivered.
    if (!render.renderInto(buffer, progress) || cancelled(progress)) {
        LOG_D("the render failed: "
              << QString::fromStdString(render.error()));
        return false;
    }
    sendResult(pixels, uint32_t(size.Width()), uint32_t(size.Height()));
    return true;
}

CProcessEngineSavePSImageWaiter::CProcessEngineSavePSImageWaiter(CProcessEngineSavePSImageTask* task)
    : m_initialImage(task ? task->initialImage() : QovImageProxyWeakPtr())
    , m_loop(QCoreApplication::instance())
{
    // The signals may cross threads, and Qt can queue their arguments only when the types are
    // registered.
    registerImageProxyMetaTypes();
    if (task) {
        connect(task, &CProcessEngineSavePSImageTask::photoshopImageSaveCompleted, this,
                &CProcessEngineSavePSImageWaiter::onPhotoshopImageSaveCompleted);
        connect(task, &CProcessEngineSaveTask::saveFailed, this,
                &CProcessEngineSavePSImageWaiter::onPhotoshopImageSaveFailed);
    }
}

CProcessEngineSavePSImageWaiter::~CProcessEngineSavePSImageWaiter() = default;

bool CProcessEngineSavePSImageWaiter::wait()
{
    // Tested before any early answer: once the image has been released, the result is false even
    // if the task delivered.
    if (!m_initialImage.toStrongRef()) {
        LOG_E("Initial image is not set");
        return false;
    }
    // The task may have ended before the wait began (dropped at once by a
    // stopped pool, for one): its answer is kept and the loop is not run.
    const int code = m_earlyCode >= 0 ? m_earlyCode : m_loop.exec();
    if (code == 0)
        return true;
    LOG_E("Wrong result: " << code);
    return false;
}

void CProcessEngineSavePSImageWaiter::onPhotoshopImageSaveCompleted(const QovImageProxyWeakPtr& pInitialImagePtr,
                                                                    const PixelDataPtr& ptr)
{
    // A delivery for another image still ends the wait with true but leaves result() null, so
    // callers must check the pixels too.
    if (pInitialImagePtr == m_initialImage)
        m_result = ptr;
    finish(0);
}

void CProcessEngineSavePSImageWaiter::onPhotoshopImageSaveFailed(const QovImageProxyWeakPtr&)
{
    finish(1);
}

void CProcessEngineSavePSImageWaiter::finish(int code)
{
    if (m_loop.isRunning()) {
        m_loop.exit(code);
        return;
    }
    // Exiting a loop that is not running would not stop a later exec(), so the code is kept for
    // wait(). The first end wins and is not reset.
    if (m_earlyCode < 0)
        m_earlyCode = code;
}

#include "moc_PhotoshopSaveTask.cpp"
