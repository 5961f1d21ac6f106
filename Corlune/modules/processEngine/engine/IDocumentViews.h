#pragma once

// What opening an image asks of the editing side of the document engine:
// the previews, the rotation and the snapshots (CProcessEngine). An engine
// that only saves (CDocumentEngine alone) has no views, and the opening then
// skips these steps. Main thread.

#include "ProcessEngineOpening.h"

#include <correctionEngine/ImageOrientation.h>

#include <Qov/Dictionary.h>

class CProcessEngineJobsPool;

class IDocumentViews
{
public:
    // Before an open, once the previous image is closed: its previews go,
    // the snapshots start over (a save-only open keeps none) and a rotation
    // still running is answered.
    virtual void resetViews(EOpenPurpose purpose) = 0;
    // The new image's pool is about to replace the open one: the kept tile
    // requests and histograms go, and a rotation still running is answered.
    virtual void letGoOfImage() = 0;
    // The new image's pool is the open one now.
    virtual void documentStarted(CProcessEngineJobsPool& pool) = 0;
    // The orientation of an image opened only to be saved: written without
    // rendering or announcing sizes.
    virtual void setOrientationWithoutPreviews(ImageOrientation orientation) = 0;
    // An image opened for editing: its digital-zoom thumbnail (flags), then
    // the turn to its initial orientation (turned) or its first previews.
    virtual void startEditing(int flags, ImageOrientation initial, bool turned,
                              const Qov::Dictionary& initialAfterParams) = 0;

protected:
    virtual ~IDocumentViews() = default;
};
