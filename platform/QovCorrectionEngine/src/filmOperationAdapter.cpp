/*
 * Wraps operations of the film library as pipeline stages, and lists those stages in the order
 * they run. Preparing a stage builds a fresh operation through its factory, gives it the picture's
 * size and stroke mapping from the shared CFramedPicture, and derives a hash of what its result
 * depends on. Hints and processing then use that prepared operation, so preparation must come
 * first, and the framing must have filled the shared record before it. At render time the tiles
 * become views in picture coordinates, and a displayed mask is copied back into the tile's mask
 * plane.
 */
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

#include <QovColour/srgbTransfer.h>

#include <algorithm>
#include <cmath>

namespace Qov {

CFilmOperationAdapter::CFilmOperationAdapter(std::string name, Factory factory, CFramedPicturePtr spPicture,
                                             bool seeded, bool isFrame)
    : m_name(std::move(name))
    , m_factory(std::move(factory))
    , m_spPicture(std::move(spPicture))
    , m_seeded(seeded)
    , m_isFrame(isFrame)
{
}

// Depends on contentId alone, so equal identities give equal seeds. The unsigned arithmetic wraps
// at 64 bits by design, and the low 32 bits of the mixed value are kept.
uint32_t CFilmOperationAdapter::seedForImage(uint64_t contentId)
{
    // SplitMix64 finaliser: neighbouring identities give unrelated seeds.
    uint64_t z = contentId + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return uint32_t(z ^ (z >> 31));
}

bool CFilmOperationAdapter::prepare(const Dictionary& params, const CPrepareContext& context)
{
    // Seeded operations take their seed from the picture's content, so the same photo shows the same
    // grain whenever it is opened, in every tile, preview and target.
    m_upOperation = m_factory(m_spPicture->paths, m_seeded ? seedForImage(context.contentId) : 0);
    m_info.isRaw = context.rawCamera != nullptr;
    // Uses the size recorded by the framing, without the outside border, rather than the size in
    // the context.
    m_info.fullWidth = m_spPicture->pictureWidth;
    m_info.fullHeight = m_spPicture->pictureHeight;
    // Strokes are fractions of the stored image: scale them to source pixels, then follow crop,
    // straightening and orientation into the picture.
    CAffine sourceToPicture;
    // Without a source size or an invertible map there is nothing to derive the stroke mapping
    // from, so m_info keeps the values it has.
    if (m_spPicture->sourceWidth > 0 && m_spPicture->sourceHeight > 0
        && m_spPicture->pictureToSource.inverted(sourceToPicture)) {
        const double w = m_spPicture->sourceWidth;
        const double h = m_spPicture->sourceHeight;
        const CAffine& m = sourceToPicture;
        // Scaling the columns by w and h lets the map take fractions directly. For a 6000 x 4000
        // source cropped by 1000 pixels on the left, tx is -1000 and the fraction (0.5, 0.5) lands
        // at (2000, 2000).
        const double map[6] = {m.a * w, m.b * h, m.tx, m.c * w, m.d * h, m.ty};
        std::copy(map, map + 6, m_info.strokeMap);
        // The square root of the determinant's size is the linear scale of the map: rotations and
        // mirrorings give 1, and halving both axes gives 0.5.
        m_info.strokeSizeScale = std::sqrt(std::abs(m.a * m.d - m.b * m.c));
    }
    // Only the keys the operation reads feed its hash (see the tone adapter).
    uint64_t readHash = 0;
    const bool usable = prepareHashingReads(
        params, [&] { return m_upOperation->prepare(params, m_info); }, readHash);
    if (!usable)
        engineLog(ELogLevel::Warning, "%s: parameters or data unusable, group left neutral", m_name.c_str());
    // An operation that failed to prepare is not asked whether it is neutral; the failure alone
    // makes the stage neutral.
    m_neutral = !usable || m_upOperation->isNeutral();
    if (m_neutral) {
        // Neutral settings share one hash, so edits that have no effect do not look like a change.
        m_parametersHash = 0;
        return usable;
    }
    // The operation also depends on inputs that are not parameters: data paths, picture size and
    // stroke map. They have to be added here, or a change in them would leave the hash as it was.
    CHasher hasher;
    hasher.add(readHash);
    hasher.add(m_spPicture->paths.looksPath);
    hasher.add(m_spPicture->paths.grainDataPath);
    hasher.add(m_spPicture->paths.resourcesFolder);
    hasher.add(m_info.fullWidth);
    hasher.add(m_info.fullHeight);
    hasher.add(m_info.strokeMap, sizeof(m_info.strokeMap));
    // The content identity counts only for seeded stages, so other stages hash alike for different
    // pictures when the rest agrees.
    if (m_seeded)
        hasher.add(context.contentId);
    m_parametersHash = hasher.value();
    return usable;
}

// Before preparation the overlap is 0. An operation that needs neighbouring pixels gets one more
// than it asks for, so 12 becomes 13, and a doubled memory factor; one that needs none keeps 0 and
// 1.
CTileHints CFilmOperationAdapter::hints(int scale) const
{
    CTileHints hints;
    const int overlap = m_upOperation ? m_upOperation->overlapPx(m_spPicture->expectedScale(scale)) : 0;
    hints.overlapPx = overlap > 0 ? overlap + 1 : 0;
    hints.memoryFactor = overlap > 0 ? 2.f : 1.f;
    return hints;
}

bool CFilmOperationAdapter::process(const CFloatTile& in, CFloatTile& out, const CRenderContext& context) const
{
    const Film::IFilmOperation* operation = m_upOperation.get();
    if (!operation)
        return false;
    // Taken from the actual frame width, not the estimate used for the hints, so the shifts match
    // this render's rounding.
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
    // A tile can have no part of the picture in view, for example one lying wholly in the border.
    // That counts as success, and the operation is not run.
    if (inView.width <= 0 || inView.height <= 0 || outView.width <= 0 || outView.height <= 0)
        return true;
    operation->process(inView, outView);
    // Must follow process, because the coverage is read back from the pixels just written to out.
    if (out.mask && operation->drawsMask())
        copyMaskCoverage(out, *out.mask);
    return true;
}

// The id is tested only for being non-empty; which adjustment is shown was settled when the
// operation was prepared.
bool CFilmOperationAdapter::drawsMask(const std::string& id) const
{
    return !id.empty() && !m_neutral && m_upOperation && m_upOperation->drawsMask();
}

// Works on the intersection of the two rectangles, since the mask and the tile may have different
// origins and sizes. Encoding to sRGB undoes the decoding and restores the coverage.
void CFilmOperationAdapter::copyMaskCoverage(const CFloatTile& shown, CMaskPlane& mask)
{
    // The operation shows the coverage as sRGB-decoded grey; the mask plane holds the coverage.
    const int x0 = std::max(mask.x, shown.x);
    const int y0 = std::max(mask.y, shown.y);
    const int x1 = std::min(mask.x + mask.width, shown.x + shown.width);
    const int y1 = std::min(mask.y + mask.height, shown.y + shown.height);
    for (int y = y0; y < y1; ++y) {
        // The tile has three floats per pixel and the mask one, so the column offsets differ by
        // that factor. Reading the first channel is enough because the pixels are grey.
        const float* grey = shown.row(y - shown.y) + size_t(x0 - shown.x) * 3;
        float* coverage = mask.row(y - mask.y) + (x0 - mask.x);
        for (int x = x0; x < x1; ++x, grey += 3, ++coverage) {
            *coverage = Colour::srgbEncode(grey[0]);
        }
    }
}

void appendFilmRendering(std::vector<std::unique_ptr<IOperation>>& operations, const CFramedPicturePtr& spPicture)
{
    // The factory receives the paths at each preparation, not here, so a later change of
    // configuration reaches the next operation it makes.
    operations.push_back(std::make_unique<CFilmOperationAdapter>(
        "film rendering",
        [](const CFilmDataPaths& p, uint32_t) {
            return std::make_unique<Film::CFilmRenderingOperation>(p.looksPath, p.grainDataPath);
        },
        spPicture));
}

void appendFilmEffects(std::vector<std::unique_ptr<IOperation>>& operations, const CFramedPicturePtr& spPicture)
{
    using Paths = CFilmDataPaths;
    // Captures by reference, which is fine only because the helper is used before this function
    // returns. The order of the calls below is the order of the stages.
    auto add = [&](const char* name, CFilmOperationAdapter::Factory factory, bool seeded = false,
                   bool isFrame = false) {
        operations.push_back(
            std::make_unique<CFilmOperationAdapter>(name, std::move(factory), spPicture, seeded, isFrame));
    };
    add("local corrections",
        [](const Paths&, uint32_t) { return std::make_unique<Film::CLocalCorrectionsOperation>(); });
    add(
        "grain",
        [](const Paths& p, uint32_t seed) {
            auto upGrain = std::make_unique<Film::CGrainOperation>(p.grainDataPath, p.looksPath);
            // Set before the operation is handed over, so its preparation already sees the
            // picture's seed. The true below marks the stage as seeded; without it the seed would
            // be 0.
            upGrain->setSeed(seed);
            return upGrain;
        },
        true);
    add("artistic vignetting",
        [](const Paths&, uint32_t) { return std::make_unique<Film::CArtisticVignetteOperation>(); });
    add("vignetted blur", [](const Paths&, uint32_t) { return std::make_unique<Film::CVignettedBlurOperation>(); });
    add("texture", [](const Paths& p, uint32_t) {
        return std::make_unique<Film::CTextureOperation>(p.resourcesFolder, p.looksPath);
    });
    add("light leak",
        [](const Paths& p, uint32_t) { return std::make_unique<Film::CLightLeakOperation>(p.resourcesFolder); });
    // The last argument marks the frame stage: it reads the picture at its shifted position but
    // writes from the corner of the framed output.
    add(
        "frame", [](const Paths& p, uint32_t) { return std::make_unique<Film::CFrameOperation>(p.resourcesFolder); },
        false, true);
}

} // namespace Qov
