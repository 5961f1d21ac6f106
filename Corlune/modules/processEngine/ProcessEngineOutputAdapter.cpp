/*
 * Builds output tasks for the document engine and, for a host render, also queues one and blocks
 * until it ends. The save and print factories only construct the task and return it unqueued, so
 * whoever calls them must pass it on or delete it. The host render passes its task to the caller's
 * callback and gets the pixels back through a waiter.
 */
#include "ProcessEngineOutputAdapter.h"

#include <processEngine/BaseTask.h>
#include <processEngine/tasks/PhotoshopSaveTask.h>
#include <processEngine/tasks/PrintTask.h>
#include <processEngine/tasks/SaveTasks.h>

#include <loggerSupport/qovLog.h>

#include <Qov/FileFormat.h>

#include <algorithm>

namespace ProcessEngineOutput {

CBaseTask* makeSaveToFileTask(IImageProcessingDataProvider* provider, const QString& path, int jpegQuality,
                              bool tiffCompress, bool tiffConvert, int fileFormat)
{
    // Converting a TIFF means writing it with 8-bit samples; JPEG always has them.
    const bool eightBit = tiffConvert || Qov::GetFileFormatFromPath(path.toStdString()) != Qov::kFileFormatTIFF;
    return new CProcessEngineSaveToFileTask(provider, path, jpegQuality, tiffCompress, eightBit, fileFormat);
}

CBaseTask* makePrintTask(IImageProcessingDataProvider* provider, double outputWidth, double outputHeight,
                         const QString& outputSizeUnit, int outputResolution)
{
    // A negative resolution becomes 0 before the cast, since -1 as unsigned would read as
    // 4294967295.
    return new CProcessEnginePrintTask(provider, outputWidth, outputHeight, outputSizeUnit,
                                       static_cast<unsigned int>(std::max(0, outputResolution)));
}

PixelDataPtr renderForHost(IImageProcessingDataProvider* provider, bool eightBit,
                           const std::function<void(CBaseTask*)>& addTask, bool& waitOk,
                           QovImageProxyWeakPtr& renderedImage)
{
    auto* task = new CProcessEngineSavePSImageTask(provider, eightBit);
    // Taken before addTask, because the pool owns the task from then on and the pointer must not
    // be used again.
    renderedImage = task->initialImage();
    // The waiter is made on the task before the pool owns it.
    CProcessEngineSavePSImageWaiter waiter(task);
    addTask(task);
    waitOk = waiter.wait();
    return waitOk ? waiter.result() : PixelDataPtr();
}

} // namespace ProcessEngineOutput
