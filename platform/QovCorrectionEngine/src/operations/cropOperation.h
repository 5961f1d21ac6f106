#pragma once

// Crop: the user's rectangle ("CropActive", "CropRect" {x, y, width, height} as fractions of the
// straightened picture), or the automatic crop ("CropAuto" with "CropActive", or any straightening
// without a user crop): the largest rectangle of "CropRatio" (the picture's own ratio when 0)
// inside the turned picture, centred. "KeystoningKeepOriginalSize" scales the automatic crop back
// to the source size.

#include "../operation.h"

#include <array>

namespace Qov {

// The automatic crop, as fractions {x, y, width, height} of a width x height picture turned by
// angleDegrees about its centre; ratio = width / height of the result (<= 0: the picture's own).
std::array<double, 4> automaticCropRect(double width, double height, double angleDegrees, double ratio);

class CCropOperation final : public IOperation
{
public:
    const char* name() const override { return "crop"; }
    bool prepare(const Dictionary& params, const CPrepareContext& context) override;
    bool isNeutral() const override { return !m_active; }
    void hashParameters(CHasher& hasher) const override;
    bool changesGeometry() const override { return true; }
    CSizeF outputSize(const CSizeF& input) const override;
    CAffine outputToInput(const CSizeF& input) const override;

private:
    bool m_active = false;
    bool m_keepSourceSize = false;
    bool m_snapToPixels = false;              // edges on whole pixels of the input (no straightening)
    std::array<double, 4> m_rect{0, 0, 1, 1}; // fractions of the input
};

} // namespace Qov
