#include "pipeline.h"

#include "filmFraming.h"
#include "filmOperationAdapter.h"
#include "operations/cropOperation.h"
#include "operations/framingOperation.h"
#include "operations/horizonOperation.h"
#include "operations/luminosityOperation.h"
#include "operations/opticsOperation.h"
#include "operations/orientationOperation.h"
#include "operations/outputColourOperation.h"
#include "operations/printSizeOperation.h"
#include "engineLog.h"
#include "parameters.h"
#include "toneOperationAdapter.h"

#include <Qov/Value.h>
#include <Qov/ValueArray.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace Qov {

namespace {

// The pipeline order: adding an operation is one line here (and its class).
std::vector<std::unique_ptr<IOperation>> makeOperations()
{
    std::vector<std::unique_ptr<IOperation>> operations;
    operations.push_back(std::make_unique<COpticsOperation>());
    operations.push_back(std::make_unique<CHorizonOperation>());
    operations.push_back(std::make_unique<CCropOperation>());
    operations.push_back(std::make_unique<COrientationOperation>());
    // The outside frame's size comes from the frame pack; tone and film stages share its layout.
    auto spPicture = std::make_shared<CFramedPicture>();
    operations.push_back(std::make_unique<CFilmFramingOperation>(spPicture));
    operations.push_back(std::make_unique<CPrintSizeOperation>());
    operations.push_back(std::make_unique<CFinalSizeProbe>(spPicture));
    // White balance ... colour filter, tone curves, noise removal, raw detail: on the colour picture.
    std::vector<CToneOperationEntry> toneOperations = createToneOperations();
    appendToneOperations(operations, spPicture, toneOperations, EToneGroups::BeforeFilmRendering);
    appendFilmRendering(operations, spPicture);
    // Black and white and split toning act on the rendered film (a B&W film keeps its toning).
    appendToneOperations(operations, spPicture, toneOperations, EToneGroups::AfterFilmRendering);
    appendFilmEffects(operations, spPicture); // local corrections ... frame
    operations.push_back(std::make_unique<CLuminosityOperation>());
    operations.push_back(std::make_unique<COutputColourOperation>());
    return operations;
}

} // namespace

CPipeline::CPipeline(const Dictionary& params, const CPrepareContext& context)
    : m_operations(makeOperations())
{
    CSizeF size{double(context.sourceWidth), double(context.sourceHeight)};
    CHasher geometry;
    geometry.add(context.sourceWidth);
    geometry.add(context.sourceHeight);
    m_luminosityMap = Parameters::readBool(params, "LuminosityMapActive", false);
    // A luminosity map is sRGB-encoded whatever the output profile.
    Dictionary outputParams = params;
    if (m_luminosityMap) {
        outputParams.SetValueForKey("OutputICCProfile", Value("sRGB"));
        outputParams.RemoveValueForKey("DisplayICCProfile");
    }
    const ValueArray masks = params.GetValueForKey("RasterizationMaskArray").AsValueArray();
    if (masks.Count() > 0)
        m_maskId = masks[0].AsString();
    for (const auto& operation : m_operations) {
        const bool outputColour = std::string_view(operation->name()) == "output colour";
        if (!operation->prepare(outputColour ? outputParams : params, context))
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
            operation->setInputToSource(m_outputToSource);
            // Compose: output of this operation -> source.
            m_outputToSource = CAffine::chain(operation->outputToInput(size), m_outputToSource);
            size = operation->outputSize(size);
            geometry.add(std::string(operation->name()));
            operation->hashParameters(geometry);
        } else {
            m_pixelStages.push_back(operation.get());
        }
    }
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
    CHasher stages = geometry;
    m_stageHashes.push_back(stages.value());
    for (const IOperation* stage : m_pixelStages) {
        stages.add(std::string(stage->name()));
        stage->hashParameters(stages);
        m_stageHashes.push_back(stages.value());
    }
    const double angle = Parameters::readDouble(params, "KeystoningHorizon", 0.0);
    m_automaticCrop = automaticCropRect(context.sourceWidth, context.sourceHeight,
                                        std::isfinite(angle) && std::abs(angle) <= 45.0 ? angle : 0.0,
                                        Parameters::readDouble(params, "CropRatio", 0.0));
}

void CPipeline::outputSize(int scale, int& width, int& height) const
{
    scale = std::clamp(scale, 0, 30);
    width = std::max(1, m_width >> scale);
    height = std::max(1, m_height >> scale);
}

std::vector<uint8_t> CPipeline::outputProfile() const
{
    for (const auto& operation : m_operations)
        if (std::string_view(operation->name()) == "output colour")
            return static_cast<const COutputColourOperation*>(operation.get())->profile();
    return {};
}

} // namespace Qov
