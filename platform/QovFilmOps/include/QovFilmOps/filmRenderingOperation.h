#pragma once

#include <QovFilmOps/filmLooks.h>
#include <QovFilmOps/filmOperation.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Qov::Film {

// Film rendering: "ColorRenderingType" picks a look of FilmLooks.lua (curve,
// colour response, B&W weights, toning, halation); "ColorRenderingIntensity"
// blends it with the unrendered picture; "ColorRenderingIntent" protects
// colours that are already saturated from the look's saturation boost.
// "ColorModeFilter" (a lens filter of lsn.gpa's ColorFilters) and
// "ColorModeFilterIntensity" change the spectral weights of a B&W look.
class CFilmRenderingOperation final : public IFilmOperation
{
public:
    // looksPath: FilmLooks.lua, normally in the program folder; grainDataPath:
    // lsn.gpa, for the colour filters (none without it).
    explicit CFilmRenderingOperation(std::string looksPath = {}, std::string grainDataPath = {});
    void setLooksPath(const std::string& looksPath) { m_looksPath = looksPath; m_spLooks.reset(); }

    bool prepare(const Qov::Dictionary& params, const CImageInfo& info) override;
    bool isNeutral() const override { return m_look == nullptr; }
    int overlapPx(double scale) const override;
    void process(const CTileView& in, CTileView& out) const override;

    // Why the last prepare() failed; empty after success.
    const std::string& lastError() const { return m_lastError; }

private:
    static constexpr int kCurveSize = 4096;
    static constexpr int kHueBins = 720;

    // Renders `count` interleaved pixels; in and out may be the same.
    void renderRow(const float* in, float* out, int count) const;
    float curve(int channel, float x) const;

    std::string m_looksPath;
    std::string m_grainDataPath;
    std::string m_lastError;
    std::shared_ptr<const CFilmLooks> m_spLooks;
    const CFilmLook* m_look = nullptr;
    float m_intensity = 1.f;
    float m_intent = 0.f;
    float m_bwWeights[3] = {};           // the look's weights with the lens filter
    double m_diagonalFullPx = 0.;
    std::vector<float> m_curve[3];      // over sqrt of the input 0..1
    std::array<float, kHueBins> m_hueSat{};
    std::array<float, kHueBins> m_hueCos{};
    std::array<float, kHueBins> m_hueSin{};
};

} // namespace Qov::Film
