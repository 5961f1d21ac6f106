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

#include <QovEngineOps/channelMixerOperation.h>
#include <QovEngineOps/colorFilterOperation.h>
#include <QovEngineOps/colorModeOperation.h>
#include <QovEngineOps/contrastEnhancementOperation.h>
#include <QovEngineOps/contrastOperation.h>
#include <QovEngineOps/exposureOperation.h>
#include <QovEngineOps/hazeRemovalOperation.h>
#include <QovEngineOps/highlightRecoveryOperation.h>
#include <QovEngineOps/hslOperation.h>
#include <QovEngineOps/lightingOperation.h>
#include <QovEngineOps/microContrastOperation.h>
#include <QovEngineOps/noiseRemovalOperation.h>
#include <QovEngineOps/rawDetailOperation.h>
#include <QovEngineOps/splitToningOperation.h>
#include <QovEngineOps/toneCurveOperation.h>
#include <QovEngineOps/vibrancyOperation.h>
#include <QovEngineOps/whiteBalanceOperation.h>
#include <QovFilmOps/artisticVignetteOperation.h>
#include <QovFilmOps/filmRenderingOperation.h>
#include <QovFilmOps/frameOperation.h>
#include <QovFilmOps/grainOperation.h>
#include <QovFilmOps/lightLeakOperation.h>
#include <QovFilmOps/localCorrectionsOperation.h>
#include <QovFilmOps/textureOperation.h>
#include <QovFilmOps/vignettedBlurOperation.h>

namespace Qov {

namespace {

using EngineMaker = std::unique_ptr<IOperation> (*)(const CFramedPicturePtr& spPicture);
using PixelMaker = std::unique_ptr<IPixelOperation> (*)(const CFilmDataPaths& paths, uint32_t seed);

// One stage: an engine-own operation, or a group of the operation libraries with the name it has
// in logs and stage hashes.
struct CStageRow
{
    EStage stage;
    EngineMaker engine = nullptr;
    const char* name = nullptr;
    PixelMaker pixel = nullptr;
    CPixelOperationAdapter::COptions options{};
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

template <typename T>
std::unique_ptr<IPixelOperation> plain(const CFilmDataPaths&, uint32_t)
{
    return std::make_unique<T>();
}

std::unique_ptr<IPixelOperation> filmRendering(const CFilmDataPaths& p, uint32_t)
{
    return std::make_unique<Film::CFilmRenderingOperation>(p.looksPath, p.grainDataPath);
}

std::unique_ptr<IPixelOperation> grain(const CFilmDataPaths& p, uint32_t seed)
{
    auto upGrain = std::make_unique<Film::CGrainOperation>(p.grainDataPath, p.looksPath);
    upGrain->setSeed(seed);
    return upGrain;
}

std::unique_ptr<IPixelOperation> texture(const CFilmDataPaths& p, uint32_t)
{
    return std::make_unique<Film::CTextureOperation>(p.resourcesFolder, p.looksPath);
}

std::unique_ptr<IPixelOperation> lightLeak(const CFilmDataPaths& p, uint32_t)
{
    return std::make_unique<Film::CLightLeakOperation>(p.resourcesFolder);
}

std::unique_ptr<IPixelOperation> frame(const CFilmDataPaths& p, uint32_t)
{
    return std::make_unique<Film::CFrameOperation>(p.resourcesFolder);
}

// The order. Geometry first, composed into one map. Then white balance ... raw detail on the colour
// picture: the film's curve and colour response act on the white-balanced, exposed, denoised colour
// picture, like light on the emulsion (a B&W film applies its own channel weights, so the colour
// filter stands aside for it). Colour / B&W and split toning act on the rendered film, so a B&W film
// sees colour and a toned B&W picture keeps its toning; local corrections dodge and burn the
// rendered picture; grain sits on the final tones; the frame is last, over everything.
const CStageRow kStages[] = {
    {EStage::Optics, engineOwn<COpticsOperation>},
    {EStage::Horizon, engineOwn<CHorizonOperation>},
    {EStage::Crop, engineOwn<CCropOperation>},
    {EStage::Orientation, engineOwn<COrientationOperation>},
    // The outside frame's size comes from the frame pack; the pixel stages share its layout.
    {EStage::Framing, framed<CFilmFramingOperation>},
    {EStage::PrintSize, engineOwn<CPrintSizeOperation>},
    {EStage::FinalSize, framed<CFinalSizeProbe>},
    {EStage::WhiteBalance, nullptr, "whiteBalance", plain<CWhiteBalanceOperation>},
    {EStage::Exposure, nullptr, "exposure", plain<CExposureOperation>},
    {EStage::HighlightRecovery, nullptr, "highlightRecovery", plain<CHighlightRecoveryOperation>},
    {EStage::Lighting, nullptr, "lighting", plain<CLightingOperation>},
    {EStage::HazeRemoval, nullptr, "hazeRemoval", plain<CHazeRemovalOperation>},
    {EStage::Contrast, nullptr, "contrast", plain<CContrastOperation>},
    {EStage::MicroContrast, nullptr, "microContrast", plain<CMicroContrastOperation>},
    {EStage::ContrastEnhancement, nullptr, "contrastEnhancement", plain<CContrastEnhancementOperation>},
    {EStage::Vibrancy, nullptr, "vibrancy", plain<CVibrancyOperation>},
    {EStage::Hsl, nullptr, "hsl", plain<CHslOperation>},
    {EStage::ChannelMixer, nullptr, "channelMixer", plain<CChannelMixerOperation>},
    {EStage::ColorFilter, nullptr, "colorFilter", plain<CColorFilterOperation>},
    {EStage::ToneCurve, nullptr, "toneCurve", plain<CToneCurveOperation>},
    {EStage::NoiseRemoval, nullptr, "noiseRemoval", plain<CNoiseRemovalOperation>},
    {EStage::RawDetail, nullptr, "rawDetail", plain<CRawDetailOperation>},
    {EStage::FilmRendering, nullptr, "film rendering", filmRendering},
    {EStage::ColorMode, nullptr, "colorMode", plain<CColorModeOperation>},
    {EStage::SplitToning, nullptr, "splitToning", plain<CSplitToningOperation>},
    {EStage::LocalCorrections, nullptr, "local corrections", plain<Film::CLocalCorrectionsOperation>},
    {EStage::Grain, nullptr, "grain", grain, {true, false}},
    {EStage::ArtisticVignetting, nullptr, "artistic vignetting", plain<Film::CArtisticVignetteOperation>},
    {EStage::VignettedBlur, nullptr, "vignetted blur", plain<Film::CVignettedBlurOperation>},
    {EStage::Texture, nullptr, "texture", texture},
    {EStage::LightLeak, nullptr, "light leak", lightLeak},
    {EStage::Frame, nullptr, "frame", frame, {false, true}},
    {EStage::LuminosityMap, engineOwn<CLuminosityOperation>},
    {EStage::OutputColour, engineOwn<COutputColourOperation>},
};

} // namespace

std::vector<CStage> makeStages()
{
    auto spPicture = std::make_shared<CFramedPicture>();
    std::vector<CStage> stages;
    stages.reserve(std::size(kStages));
    for (const CStageRow& row : kStages) {
        if (row.engine)
            stages.push_back({row.stage, row.engine(spPicture)});
        else
            stages.push_back({row.stage, std::make_unique<CPixelOperationAdapter>(row.stage, row.name, row.pixel,
                                                                                  spPicture, row.options)});
    }
    return stages;
}

} // namespace Qov
