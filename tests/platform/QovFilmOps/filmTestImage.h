#pragma once

// Test pictures and tile helpers for the film-operation tests.

#include <QovPixelOperation/pixelOperation.h>

#include <qovBuildTree.h>

#include <cmath>
#include <string>
#include <vector>

namespace FilmTest {

inline std::string dataDir()
{
    return QovBuildTree::path(QOV_ENGINE_DATA_DIR);
}

// An interleaved linear RGB picture.
struct CPicture
{
    int width = 0;
    int height = 0;
    std::vector<float> rgb;

    CPicture(int w, int h, float fill = 0.18f)
        : width(w)
        , height(h)
        , rgb(size_t(w) * h * 3, fill)
    {
    }
    float* at(int x, int y) { return rgb.data() + (size_t(y) * width + x) * 3; }
    const float* at(int x, int y) const { return rgb.data() + (size_t(y) * width + x) * 3; }
    Qov::CTileView view(double scale = 1.0, int originX = 0, int originY = 0)
    {
        return {rgb.data(), width, height, std::ptrdiff_t(width) * 3, originX, originY, scale};
    }
};

// Every hue along x, dark to bright along y, a grey strip at the bottom:
// covers the tones and colours a film look changes.
inline CPicture colourChart(int w = 96, int h = 64)
{
    CPicture p(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float* c = p.at(x, y);
            const float level = 0.01f * std::pow(100.f, float(y) / float(h - 1)); // 0.01 .. 1
            if (y >= h - 8) {
                c[0] = c[1] = c[2] = 0.9f * float(x) / float(w - 1);
                continue;
            }
            const float hue = 6.f * float(x) / float(w);
            const float r = std::clamp(std::fabs(hue - 3.f) - 1.f, 0.f, 1.f);
            const float g = std::clamp(2.f - std::fabs(hue - 2.f), 0.f, 1.f);
            const float b = std::clamp(2.f - std::fabs(hue - 4.f), 0.f, 1.f);
            c[0] = level * (0.25f + 0.75f * r);
            c[1] = level * (0.25f + 0.75f * g);
            c[2] = level * (0.25f + 0.75f * b);
        }
    }
    return p;
}

// Renders a picture through an operation in one piece (the whole frame as
// one tile, with no margin needed at the frame's edges).
inline CPicture render(const Qov::IPixelOperation& op, const CPicture& picture, double scale = 1.0)
{
    CPicture in = picture;
    CPicture out(picture.width, picture.height, 0.f);
    auto inView = in.view(scale);
    auto outView = out.view(scale);
    op.process(inView, outView);
    return out;
}

// Luminance of the working space (linear BT.2020).
inline float luminance(const float* c)
{
    return 0.2627f * c[0] + 0.6780f * c[1] + 0.0593f * c[2];
}

inline double maxDifference(const CPicture& a, const CPicture& b)
{
    double worst = 0.;
    for (size_t i = 0; i < a.rgb.size(); ++i)
        worst = std::max(worst, double(std::fabs(a.rgb[i] - b.rgb[i])));
    return worst;
}

} // namespace FilmTest
