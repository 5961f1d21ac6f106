#pragma once

// The value records in which render tasks hand their results to the document
// engine through queued signals, and the kinds of work a caller can wait for.
// Records carry QImage, never QPixmap: they are made on the processing
// thread, and pixmaps may only be made on the main thread, where the receiver
// turns the image into one. Copies share the image and dictionary contents,
// so passing a result through a queued connection copies no pixels.

#include <Qov/Dictionary.h>

#include <QImage>
#include <QMetaType>
#include <QPointF>
#include <QRectF>
#include <QSize>

// A preview or full-resolution render.
class ImageProcessingResult
{
public:
    virtual ~ImageProcessingResult() = default;

    // Null when the render produced nothing. It may read the render's own
    // buffer, which nothing renders into again.
    QImage image;
    // The side's parameters the render was made with.
    Qov::Dictionary parameters;
    // The output size at full resolution; the image is a scaled rendering
    // of (a region of) it.
    QSize fullOutputSize{-1, -1};
};

class ImageLowResProcessingResult : public ImageProcessingResult
{
public:
    // The target's output parameters, "HistogramData" among them.
    Qov::Dictionary outputParameters;
};

class ImageHiResProcessingResult : public ImageProcessingResult
{
public:
    // The size, in full-resolution pixels, of the area the image covers.
    QSize areaSize{-1, -1};
    // The requested region in full-resolution output pixels (null: all).
    QRectF rect;
};

// The mask of one local adjustment at preview size.
struct LoResMaskProcessingResult
{
    QImage mask;
    QSize fullOutputSize{-1, -1};
};

// The mask of one local adjustment over a region at the zoom's scale.
struct HiResMaskProcessingResult
{
    QImage mask;
    // The area the mask covers, in full-resolution pixels.
    QSize size{-1, -1};
    QPointF topLeft;
};

Q_DECLARE_METATYPE(ImageProcessingResult)
Q_DECLARE_METATYPE(ImageLowResProcessingResult)
Q_DECLARE_METATYPE(ImageHiResProcessingResult)
Q_DECLARE_METATYPE(LoResMaskProcessingResult)
Q_DECLARE_METATYPE(HiResMaskProcessingResult)

// The work a caller asks about or waits for: image processing (previews,
// tiles, masks, rotations: the image job) and output processing (saves,
// snapshots, prints, preset thumbnails: the output job).
enum ProcessingType
{
    ImageProcessing = 1,
    OutputProcessing = 2,
};
Q_DECLARE_FLAGS(ProcessingTypes, ProcessingType)
Q_DECLARE_OPERATORS_FOR_FLAGS(ProcessingTypes)

// Registers the records and the document engine's types
// (registerDocumentEngineMetaTypes, ProcessEngineTask.h) for queued
// connections. Safe to call more than once, from the main thread.
void registerProcessEngineMetaTypes();
