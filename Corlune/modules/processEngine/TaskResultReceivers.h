#pragma once

// How render tasks hand their results to the object that receives them (the
// document engine; recorders in tests). A job gives each task its receiver
// just before the run; the receiver is a QObject that also implements the
// interfaces below for the results it wants. A task connects each result
// signal to the matching interface function with the receiver as context, so
// the call runs in the receiver's thread (queued from the processing thread)
// and the connection ends with the receiver. Results of an interface the
// receiver does not implement are not delivered.

#include <correctionEngine/CETypedef.h>
#include <correctionEngine/ImageOrientation.h>
#include <correctionEngine/qovimageproxy.h>
#include <processEngine/ProcessEngineResults.h>

#include <Qov/FileFormat.h>

#include <QImage>
#include <QObject>
#include <QString>
#include <QUuid>

// Every image task that announces its work: started, failed, finished.
class IProcessingStateReceiver
{
public:
    virtual void onProcessingStarted(const QovImageProxyWeakPtr& image) = 0;
    virtual void onProcessingError(const QovImageProxyWeakPtr& image, int errorCode) = 0;
    virtual void onProcessingFinished(const QovImageProxyWeakPtr& image) = 0;

protected:
    virtual ~IProcessingStateReceiver() = default;
};

// The previews and tiles of the open image.
class IPreviewResultReceiver
{
public:
    virtual void onLoResImageProcessed(const QovImageProxyWeakPtr& image, bool isBeforeImage,
                                       const ImageLowResProcessingResult& result) = 0;
    // One preview serving as both the before and the after image.
    virtual void onUnitedLoResImageProcessed(const QovImageProxyWeakPtr& image,
                                             const ImageLowResProcessingResult& result) = 0;
    virtual void onHiResImageProcessed(const QovImageProxyWeakPtr& image, bool isBeforeImage,
                                       const ImageHiResProcessingResult& result) = 0;
    // A tile render set up its target with new transformation parameters.
    virtual void onLastTransformationParametersChanged(const QovImageProxyWeakPtr& image) = 0;

protected:
    virtual ~IPreviewResultReceiver() = default;
};

// The previews of both sides at a new orientation, or the rotation's failure.
class IRotationResultReceiver
{
public:
    virtual void onRotationFinished(const QovImageProxyWeakPtr& image, ImageOrientation orientation,
                                    const ImageLowResProcessingResult& beforeResult,
                                    const ImageLowResProcessingResult& afterResult) = 0;
    virtual void onRotationFailed(const QovImageProxyWeakPtr& image, ImageOrientation orientation) = 0;

protected:
    virtual ~IRotationResultReceiver() = default;
};

// The save tasks' results: all an engine that only saves receives from the
// output job.
class ISaveResultReceiver
{
public:
    // A save's render is `percent` done; optional (nothing by default).
    virtual void onSaveProgressed(const QovImageProxyWeakPtr& /*image*/, int /*percent*/) {}
    virtual void onSaveFailed(const QovImageProxyWeakPtr& image) = 0;
    virtual void onSaveImageToFileCompleted(const QovImageProxyWeakPtr& image, Qov::FileFormat format) = 0;

protected:
    virtual ~ISaveResultReceiver() = default;
};

// The output job's other results: snapshot images, preset thumbnails and
// print renders.
class IOutputResultReceiver
{
public:
    virtual void onImageForSnapshotCreated(const QovImageProxyWeakPtr& image, const QUuid& snapshotId,
                                           const QImage& snapshot) = 0;
    virtual void onThumbnailCreated(const QovImageProxyWeakPtr& image, const QString& presetId, const QImage& thumbnail,
                                    quint64 version) = 0;
    virtual void onPrintImageCreated(const QovImageProxyWeakPtr& image, const PixelDataPtr& pixels) = 0;

protected:
    virtual ~IOutputResultReceiver() = default;
};

// Connects the task's signal to the receiver's interface function; false
// (nothing connected) when the receiver is null or does not implement the
// interface.
template <typename Task, typename Signal, typename Interface, typename... Args>
bool connectToReceiver(const Task* task, Signal signal, QObject* receiver, void (Interface::*function)(Args...))
{
    auto* target = dynamic_cast<Interface*>(receiver);
    if (!target)
        return false;
    QObject::connect(task, signal, receiver, [target, function](Args... args) { (target->*function)(args...); });
    return true;
}
