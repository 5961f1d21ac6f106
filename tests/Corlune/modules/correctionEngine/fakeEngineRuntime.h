#pragma once

// An engine runtime for tests: records what the adapter asks and answers as
// told, so the adapter's start, release and checks run without the engine.

#include <correctionEngine/CorrectionEngineRuntime.h>

#include <Qov/Image.h>
#include <Qov/Metadata.h>

#include <mutex>
#include <optional>
#include <vector>

class CFakeEngineRuntime final : public CeUtils::ICorrectionEngineRuntime
{
public:
    int initialize(const CeUtils::EngineConfiguration& configuration) override
    {
        ++initializeCalls;
        lastConfiguration = configuration;
        return initializeStatus;
    }

    bool finalize() override
    {
        ++finalizeCalls;
        return finalizeResult;
    }

    // Answers outputSize when set, else the size the image's metadata
    // records (the image's own size without metadata).
    bool computeScaledOutputSize(const Qov::Image& image, const Qov::Dictionary& parameters, Qov::Size& size) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        askedParameters.push_back(parameters);
        if (!targetMade)
            return false;
        if (outputSize) {
            size = *outputSize;
        } else {
            const auto metadata = image.GetMetadata();
            size = metadata ? metadata->GetRGBImageSize() : image.Size();
        }
        return true;
    }

    int initializeStatus = 0;
    bool finalizeResult = true;
    bool targetMade = true;
    std::optional<Qov::Size> outputSize;

    int initializeCalls = 0;
    int finalizeCalls = 0;
    CeUtils::EngineConfiguration lastConfiguration;
    std::mutex mutex;
    std::vector<Qov::Dictionary> askedParameters;
};
