#pragma once

// The layer that binds the engine image task to the jobs pool's data
// provider (IImageProcessingDataProvider): the base of the preview, tile,
// mask and rotation tasks (ProcessEngineTasks.h) and of the output tasks,
// saves among them (tasks/ProcessEngineOutputTask.h). It stands apart from
// the preview tasks so that a program that only saves links none of their
// image code.

#include <processEngine/BaseProcessEngineTask.h>

#include <QRectF>
#include <QSize>

class IImageProcessingDataProvider;

// Registers the image proxy types, "ImageOrientation", Qov::Dictionary,
// Qov::FileFormat and PixelDataPtr for queued connections: the types a save's
// results and the document engine's signals carry. Safe to call more than
// once, from the main thread.
void registerDocumentEngineMetaTypes();

class CProcessEngineTask : public CBaseQovImageTask
{
    Q_OBJECT
public:
    // The initial image is the provider's open image at construction.
    CProcessEngineTask(IImageProcessingDataProvider* provider, const QString& id, const QRectF& subRect);
    CProcessEngineTask(const CProcessEngineTask& other);

    // The scale exponent at which the (cropped) image still covers the
    // target size in both directions; 0 for a target below 1 pixel.
    int calculateLowResScale(const QSize& targetSize) const;
    // The same rule over explicit inputs: the image's full size, the
    // default crop and the current crop (fractions {x, y, w, h}).
    static int calculateLowResScale(const QSize& targetSize, const QSize& fullSize, const Qov::ValueArray& defaultCrop,
                                    const Qov::ValueArray& currentCrop);

    bool emitsProcessingError() const override;
    int processingOptions() const override;
    void rawInfo(bool& isRaw, bool& isPocketa, bool& isKind2) const override;
    int imageOrientation() const override;

    IImageProcessingDataProvider* provider() const { return m_provider; }

private:
    IImageProcessingDataProvider* m_provider;
};
