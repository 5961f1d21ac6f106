#pragma once

#include <QovFilmOps/filmLooks.h>
#include <QovPixelOperation/pixelOperation.h>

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
class CFilmRenderingOperation final : public IPixelOperation
{
public:
    // looksPath: FilmLooks.lua, normally in the program folder; grainDataPath:
    // lsn.gpa, for the colour filters (none without it).
    explicit CFilmRenderingOperation(std::string looksPath = {}, std::string grainDataPath = {});
    void setLooksPath(const std::string& looksPath)
    {
        m_looksPath = looksPath;
        m_spLooks.reset();
    }

    bool prepare(const Qov::Dictionary& params, const CImageInfo& info) override;
    bool isNeutral() const override { return m_look == nullptr; }
    int overlapPx(double scale) const override;
    void process(const CTileView& in, CTileView& out) const override;

    // Why the last prepare() failed; empty after success.
    std::string lastError() const override { return m_lastError; }

private:
    // Renders `count` interleaved pixels; in and out may be the same. With
    // `blend` the result is blended with the input by the intensity.
    void renderRow(const float* in, float* out, int count, bool blend) const;
    void renderBlock(const float* in, float* out, int count, bool blend) const;
    // The curve of a channel over `values` in place; index and fraction are scratch.
    void applyCurve(int channel, float* values, int* index, float* fraction, int count) const;
    // The characteristic curve by its formula.
    float exactCurve(int channel, float x) const;

    std::string m_looksPath;
    std::string m_grainDataPath;
    std::string m_lastError;
    std::shared_ptr<const CFilmLooks> m_spLooks;
    const CFilmLook* m_look = nullptr;
    float m_intensity = 1.f;
    float m_intent = 0.f;
    float m_bwWeights[3] = {}; // the look's weights with the lens filter
    double m_diagonalFullPx = 0.;
    // What the look does, so that a row skips the steps that change nothing.
    bool m_perHue = false;         // saturation or hue shift vary with the hue
    bool m_colourResponse = false; // hue rotation or saturation at all
    bool m_protect = false;        // the intent lowers a saturation boost
    bool m_toning = false;
    float m_flatSaturation = 1.f; // the saturation when it does not vary with the hue
    // The characteristic curves as tables of segments (see the source), per
    // segment its value at the start and the rise to its end.
    std::vector<float> m_curve[3];
    int m_curveOf[3] = {0, 1, 2}; // the table of each channel
    std::vector<float> m_hue;     // per hue bin: cosine and sine of the shift, saturation, 0
};

} // namespace Qov::Film
