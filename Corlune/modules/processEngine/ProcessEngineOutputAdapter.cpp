#include "ProcessEngineOutputAdapter.h"

#include <processEngine/BaseTask.h>

#include <loggerSupport/qovLog.h>

namespace ProcessEngineOutput {

bool available()
{
    return false;
}

CBaseTask* makeSaveToFileTask(IImageProcessingDataProvider*, const QString&, int, bool, bool, int)
{
    return nullptr;
}

CBaseTask* makeSnapshotTask(IImageProcessingDataProvider*, const QUuid&, const Qov::Dictionary&)
{
    return nullptr;
}

CBaseTask* makePresetThumbnailTask(IImageProcessingDataProvider*, const QString&, const QSize&, quint64)
{
    return nullptr;
}

CBaseTask* makePrintTask(IImageProcessingDataProvider*, double, double, const QString&, int)
{
    return nullptr;
}

PixelDataPtr renderForHost(IImageProcessingDataProvider*, bool, const std::function<void(CBaseTask*)>&, bool& waitOk,
                           QovImageProxyWeakPtr&)
{
    waitOk = false;
    return PixelDataPtr();
}

CHistogramDataPtr histogramFromOutputParameters(const Qov::Dictionary&)
{
    return CHistogramDataPtr();
}

} // namespace ProcessEngineOutput
