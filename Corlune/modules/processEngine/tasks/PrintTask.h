#pragma once

// The print render: when the print manager's parameters come back through
// the print link, the document engine queues one print task on the output
// job (type 699, id "PrintTaskId"; a newer one replaces a queued one).
//
// CProcessEnginePrintTask (provider, width, height, size unit, resolution):
//   renders the after image cropped ("CropActive" forced on) and sized by
//   the engine so that its long side is max(width, height) in the unit at the
//   resolution in dpi, bicubic resampling, 8-bit, on the job's provider
//   (correction mode 1). Emits printImageCreated(image, pixels), connected
//   to the receiver's onPrintImageCreated; failures go through the
//   processing signals only. Putting the pixels on paper is the printing
//   module's job.

#include "ProcessEngineOutputTask.h"

class CProcessEnginePrintTask : public CProcessEngineOutputTask
{
    Q_OBJECT
public:
    CProcessEnginePrintTask(IImageProcessingDataProvider* provider, double width, double height,
                            const QString& sizeUnit, unsigned int resolution);

    const Qov::Dictionary& printParameters() const { return m_printParameters; }

    int type() const override;
    void connectResultSignals(QObject* receiver) override;
    Qov::Dictionary getDictionaryParameters() override;
    Qov::Target* createTarget(const Qov::Dictionary& parameters, IQovAgentProvider* provider) override;
    int outputSampleType() const override;
    void sendResult(const PixelDataPtr& pixels, uint32_t fullWidth, uint32_t fullHeight) override;

signals:
    void printImageCreated(const QovImageProxyWeakPtr& pInitialImagePtr, PixelDataPtr ptr);

private:
    Qov::Dictionary m_printParameters;
};
