/*
 * Renders the after image for paper by laying a fixed set of print parameters over the open
 * image's own. The constructor fills that set once; getDictionaryParameters merges it into the
 * provider's current after dictionary, createTarget renders with the result, and sendResult emits
 * the pixels to the receiver joined in connectResultSignals.
 */
#include "PrintTask.h"

#include <processEngine/IImageProcessingDataProvider.h>
#include <processEngine/TaskResultReceivers.h>
#include <processEngine/job/IQovAgentProvider.h>

#include <keys/processingIds.h>
#include <loggerSupport/qovLog.h>

#include <algorithm>

namespace {

constexpr int kFullResolutionMode = 1;

} // namespace

CProcessEnginePrintTask::CProcessEnginePrintTask(IImageProcessingDataProvider* provider, double width, double height,
                                                 const QString& sizeUnit, unsigned int resolution)
    : CProcessEngineOutputTask(provider, ProcessingTaskIds::kPrint, QRectF())
{
    registerImageProxyMetaTypes();
    m_printParameters.SetValueForKey("CropActive", Qov::Value(true));
    // Only the long side is given, so portrait and landscape ask for the same: 8 by 10 inches at
    // 300 dpi gives 10, a long side of 3000 pixels.
    m_printParameters.SetValueForKey("OutputSize", Qov::Value(std::max(width, height)));
    m_printParameters.SetValueForKey("OutputSizeUnit", Qov::Value(sizeUnit.toLatin1().toStdString()));
    m_printParameters.SetValueForKey("OutputResolution", Qov::Value(static_cast<int>(resolution)));
    m_printParameters.SetValueForKey("OutputResolutionUnit", Qov::Value("dpi"));
    m_printParameters.SetValueForKey("OutputInterpolation", Qov::Value("Bicubic"));
}

int CProcessEnginePrintTask::type() const
{
    return PrintTaskType;
}

void CProcessEnginePrintTask::connectResultSignals(QObject* receiver)
{
    CProcessEngineOutputTask::connectResultSignals(receiver);
    connectToReceiver(this, &CProcessEnginePrintTask::printImageCreated, receiver,
                      &IOutputResultReceiver::onPrintImageCreated);
}

Qov::Dictionary CProcessEnginePrintTask::getDictionaryParameters()
{
    Qov::Dictionary dictionary = provider() ? provider()->afterDictionary() : Qov::Dictionary();
    // Merged after the image's own entries so that the print values replace them; in the other
    // order an inactive crop in the image's settings would win.
    dictionary.AddEntriesFromDictionary(m_printParameters);
    addIccProfileParameters(dictionary);
    return dictionary;
}

Qov::Target* CProcessEnginePrintTask::createTarget(const Qov::Dictionary& parameters, IQovAgentProvider* provider)
{
    // Without an agent provider there is no target, and the caller gets null.
    return provider ? provider->addTarget(kFullResolutionMode, parameters) : nullptr;
}

int CProcessEnginePrintTask::outputSampleType() const
{
    return Qov::kSampleTypeUInt8;
}

void CProcessEnginePrintTask::sendResult(const PixelDataPtr& pixels, uint32_t, uint32_t)
{
    emit printImageCreated(initialImage(), pixels);
}

#include "moc_PrintTask.cpp"
