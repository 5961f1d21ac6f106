/*
 * Hands its arguments to the render task base; the assert runs only after that base has received
 * the provider.
 */
#include "ProcessEngineOutputTask.h"

#include <loggerSupport/qovLog.h>

CProcessEngineOutputTask::CProcessEngineOutputTask(IImageProcessingDataProvider* provider, const QString& id,
                                                   const QRectF& subRect)
    : CProcessEngineTask(provider, id, subRect)
{
    ASSERT_X(provider, "Bug!!!");
}

#include "moc_ProcessEngineOutputTask.cpp"
