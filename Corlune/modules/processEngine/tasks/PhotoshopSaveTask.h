#pragma once

// The host hand-back: in host mode the rendered image goes to the host
// application in memory, synchronously, instead of to a file.
//
// CProcessEngineSavePSImageTask (provider, eightBit): renders like a save
//   (private agent, after dictionary, full resolution; type 602, id
//   "SaveTaskId") with 8-bit samples when the opened image has them, else
//   the host's 16-bit samples, rendered band by band into the handed-back
//   pixels. Emits photoshopImageSaveCompleted(image,
//   pixels) or, on any failure, saveFailed(image): exactly one of the two,
//   also when the task is dropped unrun or ended by an exception. Only the
//   processing signals go to the job's receiver; the waiter connects the
//   rest itself.
//
// CProcessEngineSavePSImageWaiter (task): made on the task before the task
//   is handed to the jobs pool; wait() blocks the main thread (user input
//   excluded) until the task delivered (true; result() holds the pixels) or
//   failed (false).

#include "SaveTasks.h"

#include <utilsDll/wait/excludeUserInputEventLoop.h>

class CProcessEngineSavePSImageTask : public CProcessEngineSaveTask
{
    Q_OBJECT
public:
    // eightBit: the opened image has 8-bit samples.
    CProcessEngineSavePSImageTask(IImageProcessingDataProvider* provider, bool eightBit);

    // Only the processing signals: the failure goes to the waiter alone, so
    // the document engine never takes it for a failed file save.
    void connectResultSignals(QObject* receiver) override;
    int outputSampleType() const override;
    void sendResult(const PixelDataPtr& pixels, uint32_t fullWidth, uint32_t fullHeight) override;

protected:
    // The whole picture renders band by band from the image's stored pixels
    // (Qov::CStreamingRender), so no float copy of the whole picture is made
    // beside the pixels handed back.
    bool runProcessing(IQovAgentProvider* agents, Qov::Target* target, Qov::Progress* progress) override;

signals:
    void photoshopImageSaveCompleted(const QovImageProxyWeakPtr& pInitialImagePtr, const PixelDataPtr& ptr);
};

class CProcessEngineSavePSImageWaiter : public QObject
{
    Q_OBJECT
public:
    // task may be null (wait then answers false at once).
    explicit CProcessEngineSavePSImageWaiter(CProcessEngineSavePSImageTask* task);
    ~CProcessEngineSavePSImageWaiter() override;

    Q_INVOKABLE bool wait();
    // Null until the task delivered for the waited image.
    const PixelDataPtr& result() const { return m_result; }

public slots:
    void onPhotoshopImageSaveCompleted(const QovImageProxyWeakPtr& pInitialImagePtr, const PixelDataPtr& ptr);
    void onPhotoshopImageSaveFailed(const QovImageProxyWeakPtr& pInitialImagePtr);

private:
    void finish(int code);

    QovImageProxyWeakPtr m_initialImage;
    PixelDataPtr m_result;
    CExcludeUserInpuEventLoop m_loop;
    // The exit code when the task ended before wait() started its loop.
    int m_earlyCode = -1;
};
