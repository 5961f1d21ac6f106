// CProcessEngineJobsPool::getBrushImage apart from the rest of the pool: the
// stamp is a QImage, and a program that only saves links the pool without
// Qt Gui.

#include "ProcessEngineJobsPool.h"

#include <correctionEngine/CETypedef.h>
#include <loggerSupport/qovLog.h>

#include <Qov/ImageHelpers.h>
#include <Qov/PixelData.h>

#include <algorithm>
#include <string>

QImage CProcessEngineJobsPool::getBrushImage(const BrushParameters& brush)
{
    // A negative radius is refused by the framework; the stamp is then one
    // transparent pixel rather than a buffer of negative size.
    const int side = 2 * std::max(0, brush.size) + 1;
    auto* pixels = new Qov::PixelData(Qov::kSampleTypeUInt8, Qov::kSampleLayoutARGB32, side, side, std::string());
    ASSERT_X(Qov::GenerateOneBrushStampPattern(brush.size, static_cast<float>(brush.feather) / 100.f,
                                               static_cast<float>(brush.opacity) / 100.f, *pixels),
             "GenerateOneBrushStampPattern returned false");
    const PixelDataPtr handle(pixels);
    return handle.toQImage(Qov::kSampleLayoutARGB32, QImage::Format_ARGB32).copy();
}
