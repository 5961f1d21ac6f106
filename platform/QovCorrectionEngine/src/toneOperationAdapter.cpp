#include "toneOperationAdapter.h"

#include "adapterViews.h"
#include "engineLog.h"

#include <QovEngineOps/toneOperations.h>

#include <cmath>

namespace Qov {

uint64_t dictionaryHash(const Dictionary &params)
{
    CHasher hasher;
    hasher.add(params.OrderedStringRepr(std::string()));
    return hasher.value();
}

CToneOperationAdapter::CToneOperationAdapter(std::string name, std::unique_ptr<IToneOperation> upOperation,
                                             CFramedPicturePtr spPicture)
    : m_name(std::move(name)), m_upOperation(std::move(upOperation)), m_spPicture(std::move(spPicture))
{
}

bool CToneOperationAdapter::prepare(const Dictionary &params, const CPrepareContext &context)
{
    (void)context;
    CImageInfo info;
    // Raw-only groups (highlight recovery, raw detail) learn the camera data from the raw path of
    // the codecs, which the render source does not carry yet: renders are treated as RGB images.
    info.isRaw = false;
    info.fullWidth = m_spPicture->pictureWidth;
    info.fullHeight = m_spPicture->pictureHeight;
    const bool usable = m_upOperation->prepare(params, info);
    if (!usable)
        engineLog(ELogLevel::Warning, "%s: parameters unusable, group left neutral", m_name.c_str());
    m_neutral = !usable || m_upOperation->isNeutral();
    // The operation's own keys are not listed by the library, so every key feeds the hash: a change
    // anywhere redoes this stage, never leaves it stale.
    m_parametersHash = m_neutral ? 0 : dictionaryHash(params);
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

bool CToneOperationAdapter::process(const CFloatTile &in, CFloatTile &out, const CRenderContext &context) const
{
    const double scale = m_spPicture->renderScale(context.frameWidth);
    const int shiftX = m_spPicture->pictureX(scale);
    const int shiftY = m_spPicture->pictureY(scale);
    const CTileView inView = coveredViewOf<CTileView>(in, context.frameWidth, context.frameHeight, shiftX, shiftY,
                                                      scale);
    // Later stages' padding can reach past the frame: only the part inside it is written.
    CTileView outView = coveredViewOf<CTileView>(out, context.frameWidth, context.frameHeight, shiftX, shiftY,
                                                 scale);
    if (inView.width <= 0 || inView.height <= 0 || outView.width <= 0 || outView.height <= 0)
        return true;
    m_upOperation->process(inView, outView);
    return true;
}

void appendToneOperations(std::vector<std::unique_ptr<IOperation>> &operations, const CFramedPicturePtr &spPicture)
{
    for (CToneOperationEntry &entry : createToneOperations())
        operations.push_back(std::make_unique<CToneOperationAdapter>(std::string(entry.name),
                                                                     std::move(entry.operation), spPicture));
}

} // namespace Qov
