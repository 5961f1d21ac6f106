#pragma once

// One pixel operation of the operation libraries (a tone, colour or film group behind
// IPixelOperation) as a pixel stage of the pipeline.
//
// Operations work in the picture's coordinates (an outside frame shifts tile origins), at the
// render's scale, with the picture's full-resolution size; their input is the padded tile clamped
// to the frame, since they clamp at the picture's edges themselves. The frame is the exception: it
// reads the picture and writes the framed output. Seeded operations (grain) take their seed from
// the identity of the picture's content, so every tile, preview and target of one photo shows the
// same grain.

#include "filmFraming.h"
#include "operation.h"

#include <QovPixelOperation/operationRegistry.h>
#include <QovPixelOperation/pixelOperation.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Qov {

class CPixelOperationAdapter final : public IOperation
{
public:
    // `entry` makes a fresh operation each time the stage prepares.
    CPixelOperationAdapter(const CPixelOperationEntry& entry, CFramedPicturePtr spPicture);

    const char* name() const override { return m_entry.name; }
    bool prepare(const Dictionary& params, const CPrepareContext& context) override;
    bool isNeutral() const override { return m_neutral; }
    void hashParameters(CHasher& hasher) const override { hasher.add(m_parametersHash); }
    CTileHints hints(int scale) const override;
    bool process(const CFloatTile& in, CFloatTile& out, const CRenderContext& context) const override;
    bool processesRowPlanes() const override { return m_upOperation && m_upOperation->supportsPlanes(); }
    void processRowPlanes(float* r, float* g, float* b, int x, int y, int width,
                          const CRenderContext& context) const override;
    // The operation prepared to show the named local adjustment's mask (it only shows the one named).
    bool drawsMask(const std::string& id) const override;
    std::vector<std::string> keysRead() const override { return m_keysRead; }

    // Seed of the grain for a content identity.
    static uint32_t seedForImage(uint64_t contentId);

private:
    CImageInfo imageInfo(const CPrepareContext& context) const;
    // The coverage the operation shows in `shown`, within the picture's part of the render (left,
    // top inclusive; right, bottom exclusive); the mask stays empty elsewhere.
    static void copyMaskCoverage(const CFloatTile& shown, int left, int top, int right, int bottom,
                                 CMaskPlane& mask);

    CPixelOperationEntry m_entry;
    CFramedPicturePtr m_spPicture;
    std::unique_ptr<IPixelOperation> m_upOperation;
    bool m_neutral = true;
    uint64_t m_parametersHash = 0;
    std::vector<std::string> m_keysRead;
};

// Runs `prepare` (an operation preparing from `params`) and answers what it answers; `readHash`
// receives the hash of the entries of `params` it read (of every entry when it read the dictionary
// as a whole; a key read but absent counts as absent), so that a stage is keyed by its own keys;
// `keysRead`, when given, receives the keys it looked up.
bool prepareHashingReads(const Dictionary& params, const std::function<bool()>& prepare, uint64_t& readHash,
                         std::vector<std::string>* keysRead = nullptr);

} // namespace Qov
