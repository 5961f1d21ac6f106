#pragma once

// What the render tasks and the document engine ask about the open image.
// The jobs pool answers; the tasks ask from the processing thread while they
// run, so every answer is read under the lock of what it reads.

#include <correctionEngine/qovimageproxy.h>

#include <Qov/Dictionary.h>
#include <Qov/ValueArray.h>

#include <QSize>

namespace Qov {
class CalibrationModule;
}

class IImageProcessingDataProvider
{
public:
    // The image's RGB size from its metadata; (-1, -1) without metadata.
    virtual QSize imageSize() const = 0;
    // The open image; empty when the pool holds none.
    virtual const QovImageProxyPtr& initialImage() const = 0;
    // Copies of the before and after sides' parameters.
    virtual Qov::Dictionary beforeDictionary() const = 0;
    virtual Qov::Dictionary afterDictionary() const = 0;
    virtual const Qov::CalibrationModule* cafModule() const = 0;
    virtual Qov::ValueArray defaultCropRect() const = 0;
    virtual Qov::ValueArray getCropRect(bool oriented, bool fromPendingDictionary) const = 0;
    virtual int currentOrientation() const = 0;
    virtual int imageOrientation() const = 0;
    virtual int processingOptions() const = 0;
    // Raw image, the maker's own camera, raw kind 2; all false without image.
    virtual void rawInfo(bool& isRaw, bool& isPocketa, bool& isKind2) const = 0;
    virtual double zoomFactor() const = 0;
    virtual double keystoningHorizon(bool fromPendingDictionary) const = 0;
    virtual Qov::Dictionary removeDefaultParameters(const Qov::Dictionary& parameters) const = 0;

protected:
    ~IImageProcessingDataProvider() = default;
};
