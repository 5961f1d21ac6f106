#pragma once

// One tone or colour operation of QovEngineOps as a pixel stage of the pipeline.
//
// The library's operations see the picture (without an outside frame) in picture coordinates, at
// the render's scale; their input is the padded tile clamped to the frame, since they clamp at the
// picture's edges themselves.

#include "filmFraming.h"
#include "operation.h"

#include <QovEngineOps/toneOperation.h>
#include <QovEngineOps/toneOperations.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Qov {

class CToneOperationAdapter final : public IOperation
{
public:
    CToneOperationAdapter(std::string name, std::unique_ptr<IToneOperation> upOperation, CFramedPicturePtr spPicture);

    const char* name() const override { return m_name.c_str(); }
    bool prepare(const Dictionary& params, const CPrepareContext& context) override;
    bool isNeutral() const override { return m_neutral; }
    void hashParameters(CHasher& hasher) const override { hasher.add(m_parametersHash); }
    CTileHints hints(int scale) const override;
    bool process(const CFloatTile& in, CFloatTile& out, const CRenderContext& context) const override;
    bool processesRowPlanes() const override { return m_upOperation->supportsPlanes(); }
    void processRowPlanes(float* r, float* g, float* b, int x, int y, int width,
                          const CRenderContext& context) const override;

private:
    std::string m_name;
    std::unique_ptr<IToneOperation> m_upOperation;
    CFramedPicturePtr m_spPicture;
    bool m_neutral = true;
    uint64_t m_parametersHash = 0;
};

// The tone and colour operations before the film rendering (white balance ... colour filter, tone
// curves, noise removal, raw detail) or after it (colour / black and white, split toning), each part
// in the library's order.
// `entries` (from createToneOperations, made once per pipeline) gives up the groups it appends.
enum class EToneGroups
{
    BeforeFilmRendering,
    AfterFilmRendering
};
void appendToneOperations(std::vector<std::unique_ptr<IOperation>>& operations, const CFramedPicturePtr& spPicture,
                          std::vector<CToneOperationEntry>& entries, EToneGroups groups);

// Runs `prepare` (an operation preparing from `params`) and answers what it answers; `readHash`
// receives the hash of the entries of `params` it read (of every entry when it read the dictionary
// as a whole; a key read but absent counts as absent), so that a stage is keyed by its own keys.
bool prepareHashingReads(const Dictionary& params, const std::function<bool()>& prepare, uint64_t& readHash);

} // namespace Qov
