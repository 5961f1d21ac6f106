#pragma once

// The shared layer of the open image's output tasks (snapshots, preset
// thumbnails, saves, the host hand-back and print renders): an engine image
// task bound to the open image's data provider (the jobs pool), which it
// asks for the image, the dictionaries, the crop and the inputs of the
// render-dictionary completion. Results carry a weak reference to the image
// the task was made for, so a receiver can drop results of an image that has
// since been closed.

#include <processEngine/BaseProcessEngineTask.h>

#include <QSize>

class IImageProcessingDataProvider;

class CProcessEngineOutputTask : public CBaseQovImageTask
{
    Q_OBJECT
public:
    // The initial image is the provider's open image at construction.
    // provider is borrowed: the jobs pool outlives every task it queued.
    CProcessEngineOutputTask(IImageProcessingDataProvider* provider, const QString& id, const QRectF& subRect);

    IImageProcessingDataProvider* provider() const { return m_provider; }

    bool emitsProcessingError() const override;
    int processingOptions() const override;
    void rawInfo(bool& isRaw, bool& isPocketa, bool& isKind2) const override;
    int imageOrientation() const override;

    // The power-of-two reduction that keeps the cropped picture at least
    // targetSize (and at least 32 pixels a side); 0 for a target below 1.
    static int lowResScale(const IImageProcessingDataProvider& provider, const QSize& targetSize);

private:
    IImageProcessingDataProvider* m_provider;
};
