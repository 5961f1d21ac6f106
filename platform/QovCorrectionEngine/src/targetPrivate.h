#pragma once

#include "pipeline.h"
#include "renderer.h"
#include "stageCache.h"

#include <Qov/Target.h>
#include <Qov/TileImage.h>

#include <memory>
#include <mutex>

namespace Qov {

class TargetPrivate final
{
public:
    TargetPrivate(CRenderSourcePtr source, std::string name, int mode, int filter);
    ~TargetPrivate();

    std::shared_ptr<const CPipeline> currentPipeline(Dictionary* paramsOut = nullptr) const;
    bool setParameters(const Dictionary& params);
    void setStatus(int code, const std::string& message);
    // Renders a region at a scale through the target's cache; records status and histogram. When
    // `keep` holds the pixels of `pixels` (8-bit RGB, a whole frame), they become the last output.
    bool renderRegion(COutputBuffer& pixels, int scale, int x, int y, int width, int height, Progress* progress,
                      bool wholeFrame, std::vector<uint8_t>* keep = nullptr);

    // The optical corrections of the agent's calibration module (null: none); prepares again.
    void setLens(std::shared_ptr<const CalibrationModule::Correction> correction);

    const CRenderSourcePtr source;
    const std::string name;
    const int mode;
    const int filter;

    mutable std::mutex stateMutex; // guards everything below but the cache and the render lock
    Dictionary params;
    std::shared_ptr<const CalibrationModule::Correction> lens;
    std::shared_ptr<const CPipeline> pipeline;
    CEngineStatus status;
    CHistogram histogram{};
    uint64_t histogramKey = 0;
    int histogramScale = -1;
    bool histogramValid = false;
    std::vector<uint8_t> lastOutput;
    int lastScale = -1;
    Size lastSize;
    int lastLayout = 9;         // 9 RGB or 1 gray
    uint64_t lastOutputKey = 0; // stage hash of the pipeline that made it

    TileImage* outputImage = nullptr; // one reference held; replaced by the next GetOutputImage
    uint64_t outputImageKey = 0;
    int outputImageScale = -1;

    std::mutex renderMutex; // one render of this target at a time
    CStageCache cache;
};

} // namespace Qov
