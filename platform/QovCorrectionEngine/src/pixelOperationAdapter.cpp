#include "pixelOperationAdapter.h"

#include "adapterViews.h"
#include "engineLog.h"

#include <Qov/DictionaryReadLog.h>
#include <Qov/RenderSource.h>

#include <QovColour/srgbTransfer.h>
#include <QovFilmOps/filmLooks.h>

#include <algorithm>
#include <cmath>

namespace Qov {

namespace {

// Hash of a whole dictionary (its ordered text form).
uint64_t dictionaryHash(const Dictionary& params)
{
    CHasher hasher;
    hasher.add(params.OrderedStringRepr(std::string()));
    return hasher.value();
}

uint64_t readKeysHash(const Dictionary& params, const DictionaryReadLog& log)
{
    if (log.ReadWhole())
        return dictionaryHash(params);
    std::vector<std::string> keys = log.Keys();
    std::sort(keys.begin(), keys.end());
    CHasher hasher;
    for (const std::string& key : keys) {
        hasher.add(key);
        const Value& value = params.GetValueForKey(key);
        hasher.add(value.IsValid());
        if (value.IsValid())
            hasher.add(value.StringRepr());
    }
    return hasher.value();
}

} // namespace

bool prepareHashingReads(const Dictionary& params, const std::function<bool()>& prepare, uint64_t& readHash,
                         std::vector<std::string>* keysRead)
{
    const DictionaryReadLog log(params);
    const bool usable = prepare();
    readHash = readKeysHash(params, log);
    if (keysRead)
        *keysRead = log.Keys();
    return usable;
}

CPixelOperationAdapter::CPixelOperationAdapter(const CPixelOperationEntry& entry, CFramedPicturePtr spPicture)
    : m_entry(entry)
    , m_spPicture(std::move(spPicture))
{
}

uint32_t CPixelOperationAdapter::seedForImage(uint64_t contentId)
{
    // SplitMix64 finaliser: neighbouring identities give unrelated seeds.
    uint64_t z = contentId + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return uint32_t(z ^ (z >> 31));
}

CImageInfo CPixelOperationAdapter::imageInfo(const CPrepareContext& context) const
{
    CImageInfo info;
    if (const CRawCamera* camera = context.rawCamera) {
        info.isRaw = true;
        info.cameraMultipliers = camera->asShotMultipliers;
        info.cameraToXyz = camera->cameraToXyz;
        info.asShotTemperature = camera->asShotTemperature;
        info.asShotTint = camera->asShotTint;
    }
    info.fullWidth = m_spPicture->pictureWidth;
    info.fullHeight = m_spPicture->pictureHeight;
    // Strokes are fractions of the stored image: scale them to source pixels, then follow crop,
    // straightening and orientation into the picture.
    CAffine sourceToPicture;
    if (m_spPicture->sourceWidth > 0 && m_spPicture->sourceHeight > 0
        && m_spPicture->pictureToSource.inverted(sourceToPicture)) {
        const double w = m_spPicture->sourceWidth;
        const double h = m_spPicture->sourceHeight;
        const CAffine& m = sourceToPicture;
        const double map[6] = {m.a * w, m.b * h, m.tx, m.c * w, m.d * h, m.ty};
        std::copy(map, map + 6, info.strokeMap);
        info.strokeSizeScale = std::sqrt(std::abs(m.a * m.d - m.b * m.c));
    }
    return info;
}

bool CPixelOperationAdapter::prepare(const Dictionary& params, const CPrepareContext& context)
{
    // Seeded operations take their seed from the picture's content, so the same photo shows the same
    // grain whenever it is opened, in every tile, preview and target.
    const CFilmDataPaths& paths = m_spPicture->paths;
    m_upOperation = m_entry.make({paths.looksPath, paths.grainDataPath, paths.resourcesFolder,
                                  m_entry.seeded ? seedForImage(context.contentId) : 0});
    const CImageInfo info = imageInfo(context);
    // The stage's hash covers the keys the operation reads (and the film rendering the colour filter
    // looks at), so a change of another group leaves this stage's cached results valid.
    uint64_t readHash = 0;
    const bool usable = prepareHashingReads(
        params,
        [&] {
            if (m_entry.yieldsToMonoFilm && Film::isMonoRendering(params, m_spPicture->paths.looksPath)) {
                // A B&W film folds the lens filter into its channel weights; filtering its colour input
                // as well would apply the filter twice.
                Dictionary withoutFilter = params;
                withoutFilter.SetValueForKey("ColorFilterActive", Value(false));
                return m_upOperation->prepare(withoutFilter, info);
            }
            return m_upOperation->prepare(params, info);
        },
        readHash, &m_keysRead);
    // The operation's own words, when it has any ("unknown texture ...", a pack it cannot read).
    const std::string error = m_upOperation->lastError();
    if (!usable)
        engineLog(ELogLevel::Warning, "%s: %s, group left neutral", m_entry.name,
                  error.empty() ? "parameters or data unusable" : error.c_str());
    else if (!error.empty())
        engineLog(ELogLevel::Warning, "%s: %s", m_entry.name, error.c_str());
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
    hasher.add(info.fullWidth);
    hasher.add(info.fullHeight);
    hasher.add(info.strokeMap, sizeof(info.strokeMap));
    if (m_entry.seeded)
        hasher.add(context.contentId);
    m_parametersHash = hasher.value();
    return usable;
}

CTileHints CPixelOperationAdapter::hints(int scale) const
{
    CTileHints hints;
    // One pixel more than asked: the render scale derived from the frame width can be a little
    // above the expected one when the frame size was rounded down.
    const int overlap = m_upOperation ? m_upOperation->overlapPx(m_spPicture->expectedScale(scale)) : 0;
    hints.overlapPx = overlap > 0 ? overlap + 1 : 0;
    hints.memoryFactor = overlap > 0 ? 2.f : 1.f;
    return hints;
}

bool CPixelOperationAdapter::process(const CFloatTile& in, CFloatTile& out, const CRenderContext& context) const
{
    const IPixelOperation* operation = m_upOperation.get();
    if (!operation)
        return false;
    const double scale = m_spPicture->renderScale(context.frameWidth);
    const int shiftX = m_spPicture->pictureX(scale);
    const int shiftY = m_spPicture->pictureY(scale);
    // The frame reads the picture in picture coordinates and writes the framed output; every other
    // operation writes only the part inside the frame (later stages' padding can reach past it).
    const bool frame = m_entry.isFrame;
    const CTileView inView = frame ? viewOf<CTileView>(in, shiftX, shiftY, scale)
                                   : coveredViewOf<CTileView>(in, context.frameWidth, context.frameHeight, shiftX,
                                                              shiftY, scale);
    CTileView outView = frame ? viewOf<CTileView>(out, 0, 0, scale)
                              : coveredViewOf<CTileView>(out, context.frameWidth, context.frameHeight, shiftX, shiftY,
                                                         scale);
    if (inView.width <= 0 || inView.height <= 0 || outView.width <= 0 || outView.height <= 0)
        return true;
    operation->process(inView, outView);
    if (out.mask && operation->drawsMask()) {
        // Around the picture lies the blank border of an outside frame, which the frame covers in
        // the picture: a mask has nothing to act on there, whatever the border's level.
        const int right = int(std::lround((m_spPicture->layout.pictureX + m_spPicture->pictureWidth) * scale));
        const int bottom = int(std::lround((m_spPicture->layout.pictureY + m_spPicture->pictureHeight) * scale));
        copyMaskCoverage(out, shiftX, shiftY, right, bottom, *out.mask);
    }
    return true;
}

void CPixelOperationAdapter::processRowPlanes(float* r, float* g, float* b, int x, int y, int width,
                                              const CRenderContext& context) const
{
    // As process(): only the pixels inside the frame are written.
    const int x0 = std::max(x, 0);
    const int x1 = std::min(x + width, context.frameWidth);
    if (y < 0 || y >= context.frameHeight || x1 <= x0)
        return;
    const double scale = m_spPicture->renderScale(context.frameWidth);
    const size_t skip = size_t(x0 - x);
    const CRowPlanes row{
        r + skip, g + skip, b + skip, x1 - x0, x0 - m_spPicture->pictureX(scale), y - m_spPicture->pictureY(scale),
        scale};
    m_upOperation->processPlanes(row);
}

bool CPixelOperationAdapter::drawsMask(const std::string& id) const
{
    return !id.empty() && !m_neutral && m_upOperation && m_upOperation->drawsMask();
}

void CPixelOperationAdapter::copyMaskCoverage(const CFloatTile& shown, int left, int top, int right, int bottom,
                                              CMaskPlane& mask)
{
    // The operation shows the coverage as sRGB-decoded grey; the mask plane holds the coverage.
    const int x0 = std::max({mask.x, shown.x, left});
    const int y0 = std::max({mask.y, shown.y, top});
    const int x1 = std::min({mask.x + mask.width, shown.x + shown.width, right});
    const int y1 = std::min({mask.y + mask.height, shown.y + shown.height, bottom});
    for (int y = y0; y < y1; ++y) {
        const float* grey = shown.row(y - shown.y) + size_t(x0 - shown.x) * 3;
        float* coverage = mask.row(y - mask.y) + (x0 - mask.x);
        for (int x = x0; x < x1; ++x, grey += 3, ++coverage)
            *coverage = Colour::srgbEncode(grey[0]);
    }
}

} // namespace Qov
