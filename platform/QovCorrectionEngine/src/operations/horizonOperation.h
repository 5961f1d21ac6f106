#pragma once

// "KeystoningHorizon": straightens the picture by turning it about its centre (degrees, positive
// clockwise). The canvas keeps the source size; the crop operation that follows cuts the largest
// rectangle that holds only picture (or the user's crop).

#include "../operation.h"

namespace Qov {

class CHorizonOperation final : public IOperation
{
public:
    const char* name() const override { return "horizon"; }
    bool prepare(const Dictionary& params, const CPrepareContext& context) override;
    bool isNeutral() const override { return m_angleDegrees == 0.0; }
    void hashParameters(CHasher& hasher) const override { hasher.add(m_angleDegrees); }
    bool changesGeometry() const override { return true; }
    CAffine outputToInput(const CSizeF& input) const override;

    double angleDegrees() const { return m_angleDegrees; }

private:
    double m_angleDegrees = 0.0;
};

} // namespace Qov
