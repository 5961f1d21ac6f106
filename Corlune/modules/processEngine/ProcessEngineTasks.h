#pragma once

// The render tasks of the open image: the preview, tile, mask and rotation
// tasks, built on the layer that binds the engine image task to the jobs
// pool's data provider (ProcessEngineTask.h). Each task carries a weak
// reference to the image it was made for; the document engine drops results
// of an image that is no longer open. Results reach the receiver through IPreviewResultReceiver and
// IRotationResultReceiver (TaskResultReceivers.h).

#include <processEngine/ProcessEngineTask.h>
#include <processEngine/ProcessEngineResults.h>

#include <correctionEngine/ImageOrientation.h>

#include <QRectF>
#include <QSize>

#include <QPointer>

#include <atomic>
#include <memory>

// Renders the before or the after side with correction mode 2.
class CImageProcessEngineTask : public CProcessEngineTask
{
    Q_OBJECT
public:
    CImageProcessEngineTask(IImageProcessingDataProvider* provider, bool isBefore, const QString& id,
                            const QRectF& subRect);
    CImageProcessEngineTask(const CImageProcessEngineTask& other);

    bool isBefore() const { return m_isBefore; }

    // A copy of the side's parameters with the colour-profile keys.
    Qov::Dictionary getDictionaryParameters() override;
    Qov::Target* createTarget(const Qov::Dictionary& parameters, IQovAgentProvider* provider) override;
    RenderSideKind renderSide() const override;
    // Sets the scale just before the target is made.
    virtual void prepareScale() = 0;

    // The side's parameters as the render took them (without the keys the
    // render itself adds).
    const Qov::Dictionary& renderedParameters() const { return m_renderedParameters; }

protected:
    void setBefore(bool isBefore) { m_isBefore = isBefore; }
    // Scale for a 500 x 500 preview; stays as it is without an open image.
    void prepareLowResScale();
    // 2 below a zoom of 0.25, 1 below 0.75, else 0.
    void prepareZoomScale();

private:
    bool m_isBefore;
    Qov::Dictionary m_renderedParameters;
};

// Lo-res previews: the whole picture, with its histogram.
class CProcessEngineBaseLoResTask : public CImageProcessEngineTask
{
    Q_OBJECT
public:
    static constexpr int kPreviewSide = 500;
    // The histogram pass runs at the scale that brings the shorter side to
    // this size or below.
    static constexpr int kHistogramSide = 900;

    CProcessEngineBaseLoResTask(IImageProcessingDataProvider* provider, bool isBefore, const QString& id);

    Qov::Dictionary getDictionaryParameters() override;
    Qov::Target* createTarget(const Qov::Dictionary& parameters, IQovAgentProvider* provider) override;
    void onOutputComputed(int width, int height, IQovAgentProvider* provider, Qov::Target* target,
                          Qov::Progress* progress) override;
    void prepareScale() override;

    const Qov::Dictionary& outputParameters() const { return m_outputParameters; }

protected:
    ImageLowResProcessingResult makeResult(const PixelDataPtr& pixels, uint32_t fullWidth, uint32_t fullHeight) const;

private:
    Qov::Dictionary m_outputParameters;
};

class CProcessEngineLoResTask : public CProcessEngineBaseLoResTask
{
    Q_OBJECT
public:
    CProcessEngineLoResTask(IImageProcessingDataProvider* provider, bool isBefore);

    int type() const override;
    void connectResultSignals(QObject* receiver) override;
    void sendResult(const PixelDataPtr& pixels, uint32_t fullWidth, uint32_t fullHeight) override;

signals:
    void loResImageProcessed(const QovImageProxyWeakPtr& pInitialImagePtr, bool isBeforeImage,
                             ImageLowResProcessingResult imgResult);
};

// One preview serving as both before and after image.
class CProcessEngineLoResUnitedTask : public CProcessEngineBaseLoResTask
{
    Q_OBJECT
public:
    explicit CProcessEngineLoResUnitedTask(IImageProcessingDataProvider* provider);

    int type() const override;
    void connectResultSignals(QObject* receiver) override;
    void sendResult(const PixelDataPtr& pixels, uint32_t fullWidth, uint32_t fullHeight) override;

signals:
    void unitedLoResImageProcessed(const QovImageProxyWeakPtr& pInitialImagePtr, ImageLowResProcessingResult imgResult);
};

// A region (null: the whole picture) at the zoom's scale.
class CProcessEngineHiResTask : public CImageProcessEngineTask
{
    Q_OBJECT
public:
    CProcessEngineHiResTask(IImageProcessingDataProvider* provider, bool isBefore, const QRectF& rect);
    // A copy with the same provider, side, rectangle, scale and image; its
    // cancel flag is clear.
    CProcessEngineHiResTask(const CProcessEngineHiResTask& other);

    int type() const override;
    // The same side, scale and rectangle: the other request repeats this one.
    bool isSameTask(const CBaseTask* other) const override;
    void connectResultSignals(QObject* receiver) override;
    void onOutputComputed(int width, int height, IQovAgentProvider* provider, Qov::Target* target,
                          Qov::Progress* progress) override;
    void sendResult(const PixelDataPtr& pixels, uint32_t fullWidth, uint32_t fullHeight) override;
    void prepareScale() override;

    void setRect(const QRectF& rect);

signals:
    void lastTransformationParametersChanged(const QovImageProxyWeakPtr& pInitialImagePtr);
    void hiResImageProcessed(const QovImageProxyWeakPtr& pInitialImagePtr, bool isBeforeImage,
                             ImageHiResProcessingResult res);
};

// The size, in full-resolution pixels, of the part of a sub-rectangle inside
// the output; the full size for a null sub-rectangle.
QSize areaSizeOf(const QRectF& subRect, const QSize& fullOutputSize);

// The rendered 8-bit RGB pixels as an RGB32 image, converted on the calling
// (worker) thread so that the GUI thread only wraps it in a pixmap. Null
// without pixels.
QImage renderedImage(const PixelDataPtr& pixels);

// The mask of one local adjustment (its "Id" is the index as decimal text)
// at preview size.
class CProcessEngineLoResMaskRasterizationTask : public CImageProcessEngineTask
{
    Q_OBJECT
public:
    // A negative index is logged and the task is cancelled at once.
    CProcessEngineLoResMaskRasterizationTask(IImageProcessingDataProvider* provider, int maskIndex);

    int type() const override;
    // The after parameters with "RasterizationMaskArray" naming the
    // adjustment; cancels the task when there is no such adjustment.
    Qov::Dictionary getDictionaryParameters() override;
    // The engine connects the mask signals itself.
    void connectResultSignals(QObject* receiver) override;
    void sendResult(const PixelDataPtr& pixels, uint32_t fullWidth, uint32_t fullHeight) override;
    void prepareScale() override;
    // A fresh target: the mask parameters never disturb the after preview's.
    RenderSideKind renderSide() const override;

    int maskIndex() const { return m_maskIndex; }

signals:
    void loResMaskProcessed(LoResMaskProcessingResult result);

protected:
    CProcessEngineLoResMaskRasterizationTask(IImageProcessingDataProvider* provider, int maskIndex, const QString& id,
                                             const QRectF& subRect);

private:
    int m_maskIndex;
};

class CProcessEngineHiResMaskRasterizationTask : public CProcessEngineLoResMaskRasterizationTask
{
    Q_OBJECT
public:
    CProcessEngineHiResMaskRasterizationTask(IImageProcessingDataProvider* provider, int maskIndex, const QRectF& rect);

    int type() const override;
    void sendResult(const PixelDataPtr& pixels, uint32_t fullWidth, uint32_t fullHeight) override;
    void prepareScale() override;

signals:
    void hiResMaskProcessed(HiResMaskProcessingResult result);
};

// New previews of both sides at an orientation, delivered together. Both
// variants give up silently when the orientation is no longer the current
// one (a newer rotation brings the previews).
class CProcessEngineBaseRotationTask : public CProcessEngineBaseLoResTask
{
    Q_OBJECT
public:
    CProcessEngineBaseRotationTask(IImageProcessingDataProvider* provider, ImageOrientation orientation);
    ~CProcessEngineBaseRotationTask() override;

    int type() const override;
    void connectResultSignals(QObject* receiver) override;
    void onProcessingFailed(bool cancelled) override;
    // Told when the task will never report (removed from the queue, or its
    // run threw): the engine is told the rotation failed, so that whoever
    // waits for the rotation's end is released.
    void onEndedWithoutResult(ETaskEnd reason) override;

    ImageOrientation orientation() const { return m_orientation; }
    // The receiver (an IRotationResultReceiver) told of a failure when the
    // task never runs; the one connectResultSignals gets otherwise.
    void setFailureReceiver(QObject* receiver);

signals:
    void rotationImageProcessed(const QovImageProxyWeakPtr& pInitialImagePtr, ImageOrientation r,
                                ImageLowResProcessingResult beforeImageResult,
                                ImageLowResProcessingResult afterImageResult);
    void rotationFailed(const QovImageProxyWeakPtr& pInitialImagePtr, ImageOrientation r);

protected:
    bool isCurrentOrientation() const;
    bool failed() const { return m_failed; }
    // Each emits at most once per task, and only one of the two.
    void reportFinished(const ImageLowResProcessingResult& before, const ImageLowResProcessingResult& after);
    void reportFailed();
    // rotationFailed when nothing was reported yet and the orientation is
    // still the current one.
    void reportIfSilent();

private:
    ImageOrientation m_orientation;
    bool m_failed = false;
    std::atomic<bool> m_reported{false};
    // Where the failure report goes when the task ends unrun.
    QPointer<QObject> m_receiver;
};

// One render serving both sides (the before and after parameters are equal).
class CProcessEngineUnitedRotationTask : public CProcessEngineBaseRotationTask
{
    Q_OBJECT
public:
    CProcessEngineUnitedRotationTask(IImageProcessingDataProvider* provider, ImageOrientation orientation);

    bool run(IQovAgentProvider* provider, Qov::Progress& progress) override;
    void sendResult(const PixelDataPtr& pixels, uint32_t fullWidth, uint32_t fullHeight) override;
};

// The after side, then the before side.
class CProcessEngineRotationTask : public CProcessEngineBaseRotationTask
{
    Q_OBJECT
public:
    CProcessEngineRotationTask(IImageProcessingDataProvider* provider, ImageOrientation orientation);
    ~CProcessEngineRotationTask() override;

    bool run(IQovAgentProvider* provider, Qov::Progress& progress) override;
    void sendResult(const PixelDataPtr& pixels, uint32_t fullWidth, uint32_t fullHeight) override;

private:
    std::unique_ptr<ImageLowResProcessingResult> m_beforeResult;
    std::unique_ptr<ImageLowResProcessingResult> m_afterResult;
};
