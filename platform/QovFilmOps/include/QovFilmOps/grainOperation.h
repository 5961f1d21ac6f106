#pragma once

#include <QovFilmOps/filmLooks.h>
#include <QovPixelOperation/pixelOperation.h>
#include <QovFilmOps/grainData.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Qov::Film {

// Film grain from lsn.gpa: "GrainType" (a grain film, "Original", or a film
// rendering whose own grain is used), "GrainFilmFormat", "GrainSize" (custom
// format) and "GrainIntensity". The grain is a function of the position in
// the full-resolution output and the seed, so any tile shows the same grain as
// the full render; a preview shows it as it looks scaled down.
class CGrainOperation final : public IPixelOperation
{
public:
    CGrainOperation(std::string grainDataPath = {}, std::string looksPath = {});
    void setDataPaths(const std::string& grainDataPath, const std::string& looksPath);
    // Seed of the grain pattern (for example from the image identity).
    void setSeed(uint32_t seed) { m_seed = seed; }

    bool prepare(const Qov::Dictionary& params, const CImageInfo& info) override;
    bool isNeutral() const override { return m_amountEv <= 0.f; }
    void process(const CTileView& in, CTileView& out) const override;

    std::string lastError() const override { return m_lastError; }
    // The grain film resolved by the last prepare(), for tests and logs.
    const std::string& grainFilmId() const { return m_filmId; }
    // Grain size in full-resolution output pixels after the last prepare().
    double grainSizePx() const { return m_grainPx; }

private:
    // One row of a unit-variance noise field at full-resolution positions
    // fx0 + x * dfx, fy, as seen at the tile's scale (blockPx pixels per
    // pixel); `columns` is scratch for the lattice columns.
    struct CColumnTaps
    {
        float spacingPx = 1.f;
        int firstColumn = 0;
        int lastColumn = 0;
        std::vector<int> offsets;   // per pixel: first lattice column, from firstColumn
        std::vector<float> weights; // per pixel: four normalised B-spline weights
    };
    // Whether the fine field is drawn as white noise at a pitch of blockPx
    // full-resolution pixels (its lattice spacing is at most half the pitch).
    bool fineFieldAsWhiteNoise(double blockPx) const;
    static void buildColumnTaps(CColumnTaps& taps, int width, float fx0, float dfx, float spacingPx);
    void fillRowNoise(float* row, int width, float fy, float fx0, float dfx, uint32_t layer, double blockPx,
                      const CColumnTaps* taps, float* columns) const;
    void addRowField(float* row, int width, float fy, const CColumnTaps& taps, uint32_t layer, float amplitude,
                     float* columns) const;

    std::string m_grainDataPath;
    std::string m_looksPath;
    std::string m_lastError;
    std::string m_filmId;
    std::shared_ptr<const CGrainData> m_spGrain;
    std::shared_ptr<const CFilmLooks> m_spLooks;
    uint32_t m_seed = 0;
    float m_amountEv = 0.f;
    float m_roughness = 0.f;
    float m_chroma = 0.f;
    float m_channels[3] = {1.f, 1.f, 1.f};
    bool m_monoGrain = true;
    double m_grainPx = 1.;
    std::array<float, 257> m_response{}; // over encoded luminance 0..1
};

} // namespace Qov::Film
