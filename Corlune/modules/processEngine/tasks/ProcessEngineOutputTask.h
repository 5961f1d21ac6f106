#pragma once

// The shared layer of the open image's output tasks (snapshots, preset
// thumbnails, saves, the host hand-back and print renders): a render task
// bound to the open image's data provider (the jobs pool), which it asks for
// the image, the dictionaries, the crop and the inputs of the
// render-dictionary completion. Results carry a weak reference to the image
// the task was made for, so a receiver can drop results of an image that has
// since been closed. Results reach the receiver through ISaveResultReceiver and
// IOutputResultReceiver
// (TaskResultReceivers.h).

#include <processEngine/ProcessEngineTask.h>

class CProcessEngineOutputTask : public CProcessEngineTask
{
    Q_OBJECT
public:
    // The initial image is the provider's open image at construction.
    // provider is borrowed: the jobs pool outlives every task it queued.
    CProcessEngineOutputTask(IImageProcessingDataProvider* provider, const QString& id, const QRectF& subRect);
};
