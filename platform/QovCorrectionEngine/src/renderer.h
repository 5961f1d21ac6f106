#pragma once

// Renders a region of a target's output at a scale: cuts it into tiles, and on the pool runs for
// each tile the resampling of the source through the geometry, the pixel stages and the
// quantisation into the caller's buffer. Every output pixel is computed from its position in the
// output frame only, so a region renders exactly like the same part of a whole-frame render.

#include "pipeline.h"
#include "stageCache.h"

#include <Qov/OutputBuffer.h>
#include <Qov/RenderSource.h>

#include <array>
#include <cstdint>
#include <functional>

namespace Qov {

using CHistogram = std::array<std::array<uint32_t, 256>, 3>;

struct CRenderRequest
{
    const CRenderSource* source = nullptr;
    const CPipeline* pipeline = nullptr;
    int scale = 0;
    // Region of the output frame at `scale`; output must be exactly its size.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    COutputBuffer* output = nullptr;
    std::function<bool()> cancelled; // polled before every tile; may be empty
    // Told the fraction of the tiles done after each tile, on the worker threads (concurrently);
    // may be empty.
    std::function<void(double)> progressed;
    CStageCache* cache = nullptr;    // may be null
    CHistogram* histogram = nullptr; // filled (8-bit bins of the output) when not null
};

enum class ERenderStatus
{
    Ok = 0,
    Failed = 1,
    Cancelled = 3
};

ERenderStatus render(const CRenderRequest& request);

// Whether consecutive per-pixel stages that offer row planes share one split of each row into
// planes and one join (on by default). Off, every stage runs process() on its own: the reference
// the shared path must equal bit for bit. Takes effect from the next render.
void setRowPlaneFusion(bool enabled);

// Which pyramid level serves an output pixel, and how wide its footprint is there (in level
// pixels), for a map of the given linear part at `scale`.
void chooseLevel(const CAffine& map, int scale, int levelCount, int& level, double& footprint);

} // namespace Qov
