#include "ProcessEngineOutputTask.h"

#include <processEngine/IImageProcessingDataProvider.h>
#include <processEngine/ProcessEngineTasks.h>

#include <loggerSupport/qovLog.h>

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

QovImageProxyWeakPtr openImageOf(const IImageProcessingDataProvider* provider)
{
    return provider ? provider->initialImage().toWeakRef() : QovImageProxyWeakPtr();
}

} // namespace

CProcessEngineOutputTask::CProcessEngineOutputTask(IImageProcessingDataProvider* provider, const QString& id,
                                                   const QRectF& subRect)
    : CBaseQovImageTask(id, subRect, openImageOf(provider))
    , m_provider(provider)
{
    ASSERT_X(provider, "Bug!!!");
}

bool CProcessEngineOutputTask::emitsProcessingError() const
{
    return true;
}

int CProcessEngineOutputTask::processingOptions() const
{
    return m_provider ? m_provider->processingOptions() : 0;
}

void CProcessEngineOutputTask::rawInfo(bool& isRaw, bool& isPocketa, bool& isKind2) const
{
    isRaw = isPocketa = isKind2 = false;
    if (m_provider)
        m_provider->rawInfo(isRaw, isPocketa, isKind2);
}

int CProcessEngineOutputTask::imageOrientation() const
{
    return m_provider ? m_provider->imageOrientation() : 1;
}

int CProcessEngineOutputTask::lowResScale(const IImageProcessingDataProvider& provider, const QSize& targetSize)
{
    // One rule for previews and output renders.
    return CProcessEngineTask::calculateLowResScale(targetSize, provider.imageSize(), provider.defaultCropRect(),
                                                    provider.getCropRect(true, false));
}
