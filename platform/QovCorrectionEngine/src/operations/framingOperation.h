#pragma once

// "FramingOutside": a frame drawn outside the picture enlarges the output by a border of
// "FramingScaleFactor" x half the shorter side on every side (the frame itself is painted by the
// frame operation; until then the border is white). Needs "FramingActive" and a "FrameID".

#include "../operation.h"

namespace Qov {

class CFramingOperation final : public IOperation
{
public:
    const char* name() const override { return "framing"; }
    bool prepare(const Dictionary& params, const CPrepareContext& context) override;
    bool isNeutral() const override { return m_scaleFactor <= 0.0; }
    void hashParameters(CHasher& hasher) const override { hasher.add(m_scaleFactor); }
    bool changesGeometry() const override { return true; }
    CSizeF outputSize(const CSizeF& input) const override;
    CAffine outputToInput(const CSizeF& input) const override;

private:
    double borderPx(const CSizeF& input) const;
    double m_scaleFactor = 0.0; // 0: no outside frame
};

} // namespace Qov
