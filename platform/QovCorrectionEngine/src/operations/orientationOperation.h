#pragma once

// "OutputOrientation": turns and mirrors the picture. A missing key means the turn that shows the
// picture's own EXIF orientation upright; sizes swap for the quarter turns.

#include "../operation.h"

#include <optional>
#include <string>
#include <string_view>

namespace Qov {

// The one table between the program's orientation numbers and the engine's names, both ways. The
// numbers are EXIF's but for 5 and 7, which name the other's transform (Qov::OutputOrientation).
std::optional<int> orientationFromName(std::string_view name);
const char* orientationName(int orientation); // null outside 1..8

class COrientationOperation final : public IOperation
{
public:
    const char* name() const override { return "orientation"; }
    bool prepare(const Dictionary& params, const CPrepareContext& context) override;
    bool isNeutral() const override { return m_orientation == 1; }
    void hashParameters(CHasher& hasher) const override { hasher.add(m_orientation); }
    bool changesGeometry() const override { return true; }
    CSizeF outputSize(const CSizeF& input) const override;
    CAffine outputToInput(const CSizeF& input) const override;

private:
    int m_orientation = 1;
};

} // namespace Qov
