#pragma once

// "LuminosityMapActive": replaces the picture by its luminance (linear light, in every channel),
// just before the output colour. The pipeline then encodes to sRGB whatever output profile is
// asked for, so a map value is the sRGB encoding of the luminance: 0.5 at about 21 % luminance.

#include "../operation.h"

namespace Qov {

class CLuminosityOperation final : public IOperation
{
public:
    const char* name() const override { return "luminosity map"; }
    bool prepare(const Dictionary& params, const CPrepareContext& context) override;
    bool isNeutral() const override { return !m_active; }
    void hashParameters(CHasher& hasher) const override { hasher.add(m_active); }
    bool process(const CFloatTile& in, CFloatTile& out, const CRenderContext& context) const override;

private:
    bool m_active = false;
};

} // namespace Qov
