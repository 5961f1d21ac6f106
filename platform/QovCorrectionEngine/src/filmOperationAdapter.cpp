#include "filmOperationAdapter.h"

#include "adapterViews.h"
#include "engineLog.h"
#include "toneOperationAdapter.h"

#include <QovFilmOps/artisticVignetteOperation.h>
#include <QovFilmOps/filmRenderingOperation.h>
#include <QovFilmOps/frameOperation.h>
#include <QovFilmOps/grainOperation.h>
#include <QovFilmOps/lightLeakOperation.h>
#include <QovFilmOps/localCorrectionsOperation.h>
#include <QovFilmOps/textureOperation.h>
#include <QovFilmOps/vignettedBlurOperation.h>

#include <cmath>

namespace Qov {

CFilmOperationAdapter::CFilmOperationAdapter(std::string name, Factory factory, CFramedPicturePtr spPicture,
                                             bool seeded, bool isFrame)
    : m_name(std::move(name)), m_factory(std::move(factory)), m_spPicture(std::move(spPicture)), m_seeded(seeded),
      m_isFrame(isFrame)
{
}

uint32_t CFilmOperationAdapter::seedForImage(uint64_t imageId)
{
    // SplitMix64 finaliser: neighbouring identities give unrelated seeds.
    uint64_t z = imageId + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return uint32_t(z ^ (z >> 31));
}

bool CFilmOperationAdapter::prepare(const Dictionary &params, const CPrepareContext &context)
{
    (void)context;
    m_upOperation = m_factory(m_spPicture->paths, 0);
    m_params = params;
    m_info.isRaw = false;
    m_info.fullWidth = m_spPicture->pictureWidth;
    m_info.fullHeight = m_spPicture->pictureHeight;
    bool usable = false;
    uint64_t readHash = 0;
    {
        // Only the keys the operation reads feed its hash (see the tone adapter).
        const DictionaryReadLog log(params);
        usable = m_upOperation->prepare(params, m_info);
        readHash = readKeysHash(params, log);
    }
    if (!usable)
        engineLog(ELogLevel::Warning, "%s: parameters or data unusable, group left neutral", m_name.c_str());
    m_neutral = !usable || m_upOperation->isNeutral();
    if (m_neutral) {
        m_parametersHash = 0;
        return usable;
    }
    CHasher hasher;
    hasher.add(readHash);
    hasher.add(m_spPicture->paths.looksPath);
    hasher.add(m_spPicture->paths.grainDataPath);
    hasher.add(m_spPicture->paths.resourcesFolder);
    hasher.add(m_info.fullWidth);
    hasher.add(m_info.fullHeight);
    m_parametersHash = hasher.value();
    return usable;
}

CTileHints CFilmOperationAdapter::hints(int scale) const
{
    CTileHints hints;
    const int overlap = m_upOperation ? m_upOperation->overlapPx(m_spPicture->expectedScale(scale)) : 0;
    hints.overlapPx = overlap > 0 ? overlap + 1 : 0;
    hints.memoryFactor = overlap > 0 ? 2.f : 1.f;
    return hints;
}

const Film::IFilmOperation *CFilmOperationAdapter::operationFor(uint64_t imageId) const
{
    if (!m_seeded)
        return m_upOperation.get();
    std::lock_guard<std::mutex> lock(m_seedMutex);
    if (!m_spSeeded || m_seededImageId != imageId) {
        std::unique_ptr<Film::IFilmOperation> upOperation = m_factory(m_spPicture->paths, seedForImage(imageId));
        if (!upOperation->prepare(m_params, m_info))
            return nullptr;
        m_spSeeded = std::move(upOperation);
        m_seededImageId = imageId;
    }
    return m_spSeeded.get();
}

bool CFilmOperationAdapter::process(const CFloatTile &in, CFloatTile &out, const CRenderContext &context) const
{
    const Film::IFilmOperation *operation = operationFor(context.imageId);
    if (!operation)
        return false;
    const double scale = m_spPicture->renderScale(context.frameWidth);
    const int shiftX = m_spPicture->pictureX(scale);
    const int shiftY = m_spPicture->pictureY(scale);
    // The frame reads the picture in picture coordinates and writes the framed output.
    Film::CTileView inView = m_isFrame ? viewOf<Film::CTileView>(in, shiftX, shiftY, scale)
                                       : coveredViewOf<Film::CTileView>(in, context.frameWidth, context.frameHeight,
                                                                        shiftX, shiftY, scale);
    Film::CTileView outView = m_isFrame ? viewOf<Film::CTileView>(out, 0, 0, scale)
                                        : coveredViewOf<Film::CTileView>(out, context.frameWidth, context.frameHeight,
                                                                         shiftX, shiftY, scale);
    if (inView.width <= 0 || inView.height <= 0 || outView.width <= 0 || outView.height <= 0)
        return true;
    operation->process(inView, outView);
    return true;
}

void appendFilmOperations(std::vector<std::unique_ptr<IOperation>> &operations, const CFramedPicturePtr &spPicture)
{
    using Paths = CFilmDataPaths;
    auto add = [&](const char *name, CFilmOperationAdapter::Factory factory, bool seeded = false,
                   bool isFrame = false) {
        operations.push_back(
            std::make_unique<CFilmOperationAdapter>(name, std::move(factory), spPicture, seeded, isFrame));
    };
    add("film rendering", [](const Paths &p, uint32_t) {
        return std::make_unique<Film::CFilmRenderingOperation>(p.looksPath, p.grainDataPath);
    });
    add("local corrections", [](const Paths &, uint32_t) { return std::make_unique<Film::CLocalCorrectionsOperation>(); });
    add("grain", [](const Paths &p, uint32_t seed) {
            auto upGrain = std::make_unique<Film::CGrainOperation>(p.grainDataPath, p.looksPath);
            upGrain->setSeed(seed);
            return upGrain;
        }, true);
    add("artistic vignetting",
        [](const Paths &, uint32_t) { return std::make_unique<Film::CArtisticVignetteOperation>(); });
    add("vignetted blur", [](const Paths &, uint32_t) { return std::make_unique<Film::CVignettedBlurOperation>(); });
    add("texture", [](const Paths &p, uint32_t) {
        return std::make_unique<Film::CTextureOperation>(p.resourcesFolder, p.looksPath);
    });
    add("light leak", [](const Paths &p, uint32_t) { return std::make_unique<Film::CLightLeakOperation>(p.resourcesFolder); });
    add("frame", [](const Paths &p, uint32_t) { return std::make_unique<Film::CFrameOperation>(p.resourcesFolder); }, false,
        true);
}

} // namespace Qov
