#pragma once

// The pipeline's stages in their one order, each with its typed identity: the engine's geometry
// first (composed into one map), then the pixel groups of the operation libraries in the order they
// register (<QovPixelOperation/operationRegistry.h>), then the luminosity map and the output colour.
// Adding a group is its operation file; nothing here changes.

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
    // a registered pixel group: tone and colour, the film and what acts on its result
    PixelGroup,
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
