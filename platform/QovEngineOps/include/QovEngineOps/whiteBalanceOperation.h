#pragma once

#include <QovPixelOperation/pixelOperation.h>

namespace Qov {

// White balance, through the colour library's one white-balance implementation, so that a
// temperature and tint the program's picker answers renders the picked colour neutral.
//
// Raw: "WhiteBalanceRawTemperature"/"WhiteBalanceRawTint" (a missing value, or the preset
// "AsShot", keeps the as-shot balance; a preset of the table named without values uses the
// preset's). The input is rendered with the as-shot multipliers; the operation renders it as if
// with the multipliers of the chosen white (through the camera matrix), or, without camera data,
// adapts from the as-shot white to the chosen one (Bradford). Other pictures:
// "WhiteBalanceRGBTemperature" relative to 5200 K, and the grey "WhiteBalanceRGBColor" picked on
// the picture (linear RGB with sRGB primaries, as the program's colour picker gives it), which is
// made neutral at its own luminance. Higher temperatures warm the picture, positive tints make it
// more magenta.
class CWhiteBalanceOperation final : public IPixelOperation
{
public:
    bool prepare(const Qov::Dictionary& params, const CImageInfo& info) override;
    bool isNeutral() const override { return m_neutral; }
    void process(const CTileView& in, CTileView& out) const override;
    bool supportsPlanes() const override { return true; }
    void processPlanes(const CRowPlanes& row) const override;

private:
    bool m_neutral = true;
    std::array<float, 9> m_matrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
};

} // namespace Qov
