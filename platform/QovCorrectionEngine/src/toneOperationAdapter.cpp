#include "toneOperationAdapter.h"

#include "adapterViews.h"
#include "engineLog.h"

#include <Qov/RenderSource.h>
#include <QovEngineOps/toneOperations.h>
#include <QovFilmOps/filmLooks.h>

#include <Qov/DictionaryReadLog.h>

#include <algorithm>
#include <cmath>
#include <string_view>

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

bool prepareHashingReads(const Dictionary& params, const std::function<bool()>& prepare, uint64_t& readHash)
{
    const DictionaryReadLog log(params);
    const bool usable = prepare();
    readHash = readKeysHash(params, log);
    return usable;
}

CToneOperationAdapter::CToneOperationAdapter(std::string name, std::unique_ptr<IToneOperation> upOperation,
                                             CFramedPicturePtr spPicture)
    : m_name(std::move(name))
    , m_upOperation(std::move(upOperation))
    , m_spPicture(std::move(spPicture))
{
}

namespace {

// The groups that act on the film rendering's result rather than on its input: black and white
// flattens what the film rendered (a B&W film applies its own channel weights to colour input), and
// split toning tints the finished, possibly B&W, picture.
bool runsAfterFilm(std::string_view name)
{
    return name == "colorMode" || name == "splitToning";
}

} // namespace

bool CToneOperationAdapter::prepare(const Dictionary& params, const CPrepareContext& context)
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
    // The stage's hash covers the keys the operation reads (and the film rendering the colour
    // filter looks at), so a change of another group leaves this stage's cached results valid.
    uint64_t readHash = 0;
    const bool usable = prepareHashingReads(
        params,
        [&] {
            if (m_name == "colorFilter" && Film::isMonoRendering(params, m_spPicture->paths.looksPath)) {
                // A B&W film folds the lens filter into its channel weights; filtering its colour input
                // as well would apply the filter twice.
                Dictionary withoutFilter = params;
                withoutFilter.SetValueForKey("ColorFilterActive", Value(false));
                return m_upOperation->prepare(withoutFilter, info);
            }
            return m_upOperation->prepare(params, info);
        },
        readHash);
    if (!usable)
        engineLog(ELogLevel::Warning, "%s: parameters unusable, group left neutral", m_name.c_str());
    m_neutral = !usable || m_upOperation->isNeutral();
    m_parametersHash = m_neutral ? 0 : readHash;
    return usable;
}

CTileHints CToneOperationAdapter::hints(int scale) const
{
    CTileHints hints;
    // One pixel more than asked: the render scale derived from the frame width can be a little
    // above the expected one when the frame size was rounded down.
    const int overlap = m_upOperation->overlapPx(m_spPicture->expectedScale(scale));
    hints.overlapPx = overlap > 0 ? overlap + 1 : 0;
    hints.memoryFactor = overlap > 0 ? 2.f : 1.f;
    return hints;
}

bool CToneOperationAdapter::process(const CFloatTile& in, CFloatTile& out, const CRenderContext& context) const
{
    const double scale = m_spPicture->renderScale(context.frameWidth);
    const int shiftX = m_spPicture->pictureX(scale);
    const int shiftY = m_spPicture->pictureY(scale);
    const CTileView inView = coveredViewOf<CTileView>(in, context.frameWidth, context.frameHeight, shiftX, shiftY,
                                                      scale);
    // Later stages' padding can reach past the frame: only the part inside it is written.
    CTileView outView = coveredViewOf<CTileView>(out, context.frameWidth, context.frameHeight, shiftX, shiftY, scale);
    if (inView.width <= 0 || inView.height <= 0 || outView.width <= 0 || outView.height <= 0)
        return true;
    m_upOperation->process(inView, outView);
    return true;
}

void CToneOperationAdapter::processRowPlanes(float* r, float* g, float* b, int x, int y, int width,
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

void appendToneOperations(std::vector<std::unique_ptr<IOperation>>& operations, const CFramedPicturePtr& spPicture,
                          std::vector<CToneOperationEntry>& entries, EToneGroups groups)
{
    for (CToneOperationEntry& entry : entries) {
        if (!entry.operation || runsAfterFilm(entry.name) != (groups == EToneGroups::AfterFilmRendering))
            continue;
        operations.push_back(
            std::make_unique<CToneOperationAdapter>(std::string(entry.name), std::move(entry.operation), spPicture));
    }
}

} // namespace Qov
