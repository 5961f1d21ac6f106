#include "pipelineStages.h"

#include "filmFraming.h"
#include "operations/cropOperation.h"
#include "operations/horizonOperation.h"
#include "operations/luminosityOperation.h"
#include "operations/opticsOperation.h"
#include "operations/orientationOperation.h"
#include "operations/outputColourOperation.h"
#include "operations/printSizeOperation.h"
#include "pixelOperationAdapter.h"

#include <QovPixelOperation/operationRegistry.h>

namespace Qov {

namespace {

using EngineMaker = std::unique_ptr<IOperation> (*)(const CFramedPicturePtr& spPicture);

// One of the engine's own stages.
struct CStageRow
{
    EStage stage;
    EngineMaker engine;
};

template <typename T>
std::unique_ptr<IOperation> engineOwn(const CFramedPicturePtr&)
{
    return std::make_unique<T>();
}

template <typename T>
std::unique_ptr<IOperation> framed(const CFramedPicturePtr& spPicture)
{
    return std::make_unique<T>(spPicture);
}

// Geometry first, composed into one map.
const CStageRow kGeometryStages[] = {
    {EStage::Optics, engineOwn<COpticsOperation>},
    {EStage::Horizon, engineOwn<CHorizonOperation>},
    {EStage::Crop, engineOwn<CCropOperation>},
    {EStage::Orientation, engineOwn<COrientationOperation>},
    // The outside frame's size comes from the frame pack; the pixel stages share its layout.
    {EStage::Framing, framed<CFilmFramingOperation>},
    {EStage::PrintSize, engineOwn<CPrintSizeOperation>},
    {EStage::FinalSize, framed<CFinalSizeProbe>},
};

// After every pixel group.
const CStageRow kOutputStages[] = {
    {EStage::LuminosityMap, engineOwn<CLuminosityOperation>},
    {EStage::OutputColour, engineOwn<COutputColourOperation>},
};

} // namespace

std::vector<CStage> makeStages()
{
    auto spPicture = std::make_shared<CFramedPicture>();
    // The pixel groups in the order their operation files give (docs/QovCorrectionEngine.md): white
    // balance ... raw detail on the colour picture, the film rendering, then what acts on the
    // rendered film, the frame last.
    const std::vector<CPixelOperationEntry> groups = registeredPixelOperations();
    std::vector<CStage> stages;
    stages.reserve(std::size(kGeometryStages) + groups.size() + std::size(kOutputStages));
    for (const CStageRow& row : kGeometryStages)
        stages.push_back({row.stage, row.engine(spPicture)});
    for (const CPixelOperationEntry& entry : groups)
        stages.push_back({EStage::PixelGroup, std::make_unique<CPixelOperationAdapter>(entry, spPicture)});
    for (const CStageRow& row : kOutputStages)
        stages.push_back({row.stage, row.engine(spPicture)});
    return stages;
}

} // namespace Qov
