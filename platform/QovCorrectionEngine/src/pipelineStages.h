#pragma once

// The pipeline's stages in their one order, each with its typed identity. The table in
// pipelineStages.cpp is the order: geometry first (composed into one map), then the pixel stages.
// Adding a group is one row there.

#include "operation.h"

#include <memory>
#include <vector>

namespace Qov {

enum class EStage
{
    // geometry
    Optics,
    Horizon,
    Crop,
    Orientation,
    Framing,
    PrintSize,
    FinalSize,
    // tone and colour, on the colour picture
    WhiteBalance,
    Exposure,
    HighlightRecovery,
    Lighting,
    HazeRemoval,
    Contrast,
    MicroContrast,
    ContrastEnhancement,
    Vibrancy,
    Hsl,
    ChannelMixer,
    ColorFilter,
    ToneCurve,
    NoiseRemoval,
    RawDetail,
    // the film and what acts on its result
    FilmRendering,
    ColorMode,
    SplitToning,
    LocalCorrections,
    Grain,
    ArtisticVignetting,
    VignettedBlur,
    Texture,
    LightLeak,
    Frame,
    // output
    LuminosityMap,
    OutputColour
};

struct CStage
{
    EStage stage;
    std::unique_ptr<IOperation> operation;
};

// A fresh set of every stage, in the pipeline's order.
std::vector<CStage> makeStages();

} // namespace Qov
