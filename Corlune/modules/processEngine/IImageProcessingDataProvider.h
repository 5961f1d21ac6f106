#pragma once

// What the render and output tasks, and the document engine, ask about the
// open image: sizes, orientations, the before and after dictionaries, crop
// rectangles, colours, gray levels and white balance. The jobs pool of the
// open image answers. The operations that make the engine compute
// (getGrayLevelAtPoint, colorAtPoint, getBrushImage, getWhiteBalanceFromColor,
// sizeOfProcessedAfterImage) are called from the main thread only; the others
// from any thread.

#include <correctionEngine/qovimageproxy.h>

#include <Qov/Color.h>
#include <Qov/Dictionary.h>
#include <Qov/Metadata.h>
#include <Qov/Size.h>
#include <Qov/ValueArray.h>

#include <QImage>
#include <QPointF>
#include <QSize>

#include <optional>

namespace Qov {
class CalibrationModule;
}

// The three values the brush tool hands over: stamp radius in pixels,
// feather and opacity in percent.
struct BrushParameters
{
    int size = 0;
    int feather = 0;
    int opacity = 100;
};

class IImageProcessingDataProvider
{
public:
    // The image's RGB size as its metadata reports it; (-1, -1) without image.
    virtual QSize imageSize() const = 0;
    // The open image; empty when none.
    virtual const QovImageProxyPtr& initialImage() const = 0;
    // Copies taken under the sides' locks.
    virtual Qov::Dictionary beforeDictionary() const = 0;
    virtual Qov::Dictionary afterDictionary() const = 0;
    // The render agent's calibration module; null when none.
    virtual const Qov::CalibrationModule* cafModule() const = 0;
    virtual Qov::ValueArray defaultCropRect() const = 0;
    virtual Qov::ValueArray getCropRect(bool oriented, bool fromPendingDictionary) const = 0;
    virtual int currentOrientation() const = 0;
    virtual int imageOrientation() const = 0;
    virtual int processingOptions() const = 0;
    // Raw image, the maker's own camera, raw kind 2; all false without image.
    virtual void rawInfo(bool& isRaw, bool& isPocketa, bool& isKind2) const = 0;
    virtual float getGrayLevelAtPoint(const QPointF& point) = 0;
    virtual Qov::Color colorAtPoint(const QPointF& point) = 0;
    virtual QImage getBrushImage(const BrushParameters& brush) = 0;
    virtual std::optional<Qov::Metadata::WhiteBalanceEntry> getWhiteBalanceFromColor(const Qov::Color& color) = 0;
    virtual Qov::Size sizeOfProcessedAfterImage() = 0;
    virtual double zoomFactor() const = 0;
    virtual double keystoningHorizon(bool fromPendingDictionary) const = 0;
    virtual Qov::Dictionary removeDefaultParameters(const Qov::Dictionary& parameters) const = 0;

protected:
    // Never deleted through the interface.
    ~IImageProcessingDataProvider() = default;
};
