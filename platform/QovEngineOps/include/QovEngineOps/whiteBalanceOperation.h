#pragma once

#include <QovEngineOps/toneOperation.h>

#include <optional>
#include <string>
#include <vector>

namespace Qov {

// A named white balance of a raw picture: temperature in kelvin and tint in
// the units of "WhiteBalanceRawTint" (positive towards magenta).
struct CWhiteBalancePreset
{
    std::string name;
    int temperature = 0;
    int tint = 0;
};

// The presets offered for a raw picture, "AsShot" first and "ManualTemp"
// (starting at the as-shot values) last.
std::vector<CWhiteBalancePreset> whiteBalancePresets(const CImageInfo& info);

// The temperature and tint that make `rgb` (a working-space colour picked
// on the rendered picture) neutral; empty for a colour without light.
std::optional<CWhiteBalancePreset> whiteBalanceFromColour(const std::array<float, 3>& rgb, const CImageInfo& info);

// The as-shot temperature and tint of the picture (from the info, or from
// the camera multipliers and matrix, else daylight 5200 K).
CWhiteBalancePreset asShotWhiteBalance(const CImageInfo& info);

// White balance. Raw: "WhiteBalanceRawTemperature"/"WhiteBalanceRawTint"
// (a missing value, or the preset "AsShot", keeps the as-shot balance; a
// named preset without values uses the preset's). The input is expected
// balanced as shot; the operation adapts from the as-shot illuminant to the
// chosen one (Bradford). Other pictures: "WhiteBalanceRGBTemperature"
// relative to 5200 K and the picked grey "WhiteBalanceRGBColor". Higher
// temperatures warm the picture, positive tints make it more magenta.
class CWhiteBalanceOperation final : public IToneOperation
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
