#pragma once

// Output colour management: working space to the output profile, as encoded values 0..1.
// "OutputICCProfile": "sRGB" (default), "Custom" (the profile file "OutputICCProfilePath") or
// "Original" (the source's own profile). Preview targets (mode 2) use "DisplayICCProfile" ("sRGB"
// or "Custom" with "DisplayICCProfilePath") when it is given. A profile that cannot be read falls
// back to sRGB, and the log says so. Always last in the pipeline; never neutral.

#include "../colourSpace.h"
#include "../operation.h"

#include <memory>

namespace Qov {

class COutputColourOperation final : public IOperation
{
public:
    const char* name() const override { return "output colour"; }
    bool prepare(const Dictionary& params, const CPrepareContext& context) override;
    bool isNeutral() const override { return false; }
    void hashParameters(CHasher& hasher) const override { hasher.add(m_profileHash); }
    bool process(const CFloatTile& in, CFloatTile& out, const CRenderContext& context) const override;

    // The profile the output is encoded in (what a save embeds).
    std::vector<uint8_t> profile() const { return m_conversion ? m_conversion->iccBytes() : std::vector<uint8_t>{}; }

private:
    std::shared_ptr<const COutputConversion> m_conversion;
    uint64_t m_profileHash = 0;
};

} // namespace Qov
