#pragma once

// Print sizing: "OutputSize" is the longest side of the output, in "OutputSizeUnit" ("px", or
// "in", "cm", "mm" at "OutputResolution" dots per inch). Absent or 0: the natural size.

#include "../operation.h"

namespace Qov {

class CPrintSizeOperation final : public IOperation
{
public:
    const char* name() const override { return "print size"; }
    bool prepare(const Dictionary& params, const CPrepareContext& context) override;
    bool isNeutral() const override { return m_longSidePx <= 0.0; }
    void hashParameters(CHasher& hasher) const override { hasher.add(m_longSidePx); }
    bool changesGeometry() const override { return true; }
    CSizeF outputSize(const CSizeF& input) const override;
    CAffine outputToInput(const CSizeF& input) const override;

private:
    double m_longSidePx = 0.0;
};

} // namespace Qov
