/*
 * Prepares the stages in order and sorts those that are not neutral into geometry, folded into one
 * output-to-source map and a final size, and pixel stages, kept as a list to run. It also derives
 * hashes of the geometry and of each prefix of the pixel stages, and gathers the parameter keys
 * that were read. The work is done in the constructor; the other methods here read its results.
 */
#include "pipeline.h"

#include "engineLog.h"
#include "operations/cropOperation.h"
#include "operations/outputColourOperation.h"
#include <QovPixelOperation/parameterReader.h>
#include "pipelineStages.h"

#include <Qov/DictionaryReadLog.h>
#include <Qov/Value.h>
#include <Qov/ValueArray.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace Qov {

CPipeline::CPipeline(const Dictionary& params, const CPrepareContext& context)
    : m_stages(makeStages())
{
    // What the engine's own stages look up goes into this log; the pixel stages keep logs of their own.
    const DictionaryReadLog reads(params);
    CSizeF size{double(context.sourceWidth), double(context.sourceHeight)};
    CHasher geometry;
    geometry.add(context.sourceWidth);
    geometry.add(context.sourceHeight);
    m_luminosityMap = Parameters::flag(params, "LuminosityMapActive");
    // A luminosity map is sRGB-encoded whatever the output profile.
    Dictionary outputParams = params;
    // The display choice has to go as well, since in mode 2 it would override the sRGB set here.
    if (m_luminosityMap) {
        outputParams.SetValueForKey("OutputICCProfile", Value("sRGB"));
        outputParams.RemoveValueForKey("DisplayICCProfile");
    }
    const ValueArray masks = params.GetValueForKey("RasterizationMaskArray").AsValueArray();
    if (masks.Count() > 0)
        m_maskId = masks[0].AsString();
    for (const CStage& stage : m_stages) {
        IOperation* operation = stage.operation.get();
        // A failed prepare marks the pipeline invalid but does not stop it: the stage goes on with
        // the state its prepare left, such as the sRGB fallback.
        if (!operation->prepare(stage.stage == EStage::OutputColour ? outputParams : params, context))
            m_valid = false;
        if (operation->isNeutral())
            continue;
        if (const CLensWarp* warp = operation->sourceWarp()) {
            // Only the first geometry operation may warp: it acts on the stored pixels.
            if (size.width == context.sourceWidth && size.height == context.sourceHeight && !m_warp
                && m_outputToSource.a == 1 && m_outputToSource.d == 1 && m_outputToSource.b == 0
                && m_outputToSource.c == 0 && m_outputToSource.tx == 0 && m_outputToSource.ty == 0)
                m_warp = warp;
        }
        if (operation->changesGeometry()) {
            // Set before this operation's own map is chained in, because its input is the output
            // of the geometry operations before it.
            operation->setInputToSource(m_outputToSource);
            // Compose: output of this operation -> source.
            m_outputToSource = CAffine::chain(operation->outputToInput(size), m_outputToSource);
            // Updated after outputToInput(), which needs the input size; the next operation then
            // sees this one's output size.
            size = operation->outputSize(size);
            geometry.add(std::string(operation->name()));
            operation->hashParameters(geometry);
        } else {
            m_pixelStages.push_back(operation);
        }
    }
    // Neutral stages are not in this list, so a mask that belongs to one counts as not drawn.
    if (!m_maskId.empty() && std::none_of(m_pixelStages.begin(), m_pixelStages.end(), [this](const IOperation* stage) {
            return stage->drawsMask(m_maskId);
        }))
        engineLog(ELogLevel::Info, "mask output: no operation draws local adjustment \"%s\", the mask is empty",
                  m_maskId.c_str());
    m_width = std::max(1, int(std::lround(size.width)));
    m_height = std::max(1, int(std::lround(size.height)));
    if (!m_outputToSource.inverted(m_sourceToOutput))
        m_sourceToOutput = {};
    m_geometryHash = geometry.value();
    // Copied after the loop, so the hash covers the geometry operations that come after a pixel
    // stage too.
    CHasher stages = geometry;
    // Entry i covers the geometry and the first i pixel stages, so there is one entry more than
    // stages. With three stages, a change to the second alters entries 2 and 3 and leaves 0 and 1.
    m_stageHashes.push_back(stages.value());
    for (const IOperation* stage : m_pixelStages) {
        stages.add(std::string(stage->name()));
        stage->hashParameters(stages);
        m_stageHashes.push_back(stages.value());
    }
    const double angle = Parameters::number(params, "KeystoningHorizon");
    // Computed from the source size whether or not a crop is active. An angle beyond 45 degrees
    // counts as 0, matching the horizon operation, which refuses it.
    m_automaticCrop = automaticCropRect(context.sourceWidth, context.sourceHeight,
                                        std::isfinite(angle) && std::abs(angle) <= 45.0 ? angle : 0.0,
                                        Parameters::number(params, "CropRatio", 0.0));
    m_keysRead = reads.Keys();
    // Adds the keys from the stages' own logs, leaving out those already listed.
    for (const CStage& stage : m_stages)
        for (std::string& key : stage.operation->keysRead())
            if (std::find(m_keysRead.begin(), m_keysRead.end(), key) == m_keysRead.end())
                m_keysRead.push_back(std::move(key));
}

void CPipeline::outputSize(int scale, int& width, int& height) const
{
    // Each step halves the size, rounding down: 6000 at scale 2 is 1500. The clamp keeps the shift
    // within the width of an int, and a side never drops below 1.
    scale = std::clamp(scale, 0, 30);
    width = std::max(1, m_width >> scale);
    height = std::max(1, m_height >> scale);
}

std::vector<uint8_t> CPipeline::outputProfile() const
{
    // The cast relies on the OutputColour stage holding a COutputColourOperation.
    for (const CStage& stage : m_stages)
        if (stage.stage == EStage::OutputColour)
            return static_cast<const COutputColourOperation*>(stage.operation.get())->profile();
    return {};
}

} // namespace Qov
