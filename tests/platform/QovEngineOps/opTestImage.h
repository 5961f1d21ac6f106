#pragma once

// Small float images and helpers shared by the engine operation tests.

#include <QovPixelOperation/pixelOperation.h>
#include <QovPixelOperation/operationRegistry.h>

#include <Qov/LuaSerializer.h>

#include <QString>
#include <QtTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace opTest {

using CRgb = std::array<float, 3>;

struct CImage
{
    int width = 0;
    int height = 0;
    std::vector<float> pixels;

    CImage() = default;
    CImage(int w, int h, CRgb fill = {0.f, 0.f, 0.f})
        : width(w)
        , height(h)
        , pixels(std::size_t(w) * h * 3)
    {
        for (int i = 0; i < w * h; ++i)
            set(i % w, i / w, fill);
    }
    CRgb at(int x, int y) const
    {
        const float* p = &pixels[(std::size_t(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
    void set(int x, int y, CRgb c)
    {
        float* p = &pixels[(std::size_t(y) * width + x) * 3];
        p[0] = c[0];
        p[1] = c[1];
        p[2] = c[2];
    }
    Qov::CTileView view(double scale = 1.0)
    {
        return {pixels.data(), width, height, std::ptrdiff_t(width) * 3, 0, 0, scale};
    }
};

inline float luminance(CRgb c)
{
    return 0.2627f * c[0] + 0.6780f * c[1] + 0.0593f * c[2];
}
inline float saturation(CRgb c)
{
    const float top = std::max({c[0], c[1], c[2]});
    return top > 0 ? (top - std::min({c[0], c[1], c[2]})) / top : 0.f;
}

// A dictionary from Lua table text, e.g. "{ExposureBias = 1}".
inline Qov::Dictionary dictionary(const QString& lua)
{
    Qov::LuaSerializer serializer;
    const std::unique_ptr<Qov::Value> value = serializer.Read("params", "params = " + lua.toStdString());
    if (!value)
        qFatal("bad test dictionary: %s", qPrintable(lua));
    return value->AsDictionary();
}

// The operation of the pipeline called `name`, or null.
inline std::unique_ptr<Qov::IPixelOperation> operation(const QString& name)
{
    return Qov::makeRegisteredOperation(name.toStdString());
}

// Runs `op` over the whole image into a new image.
inline CImage render(const Qov::IPixelOperation& op, CImage& input, double scale = 1.0)
{
    CImage result(input.width, input.height);
    Qov::CTileView out = result.view(scale);
    op.process(input.view(scale), out);
    return result;
}

// A photograph-like test picture: smooth gradients, colour patches, a hard
// edge and some noise, deterministic.
inline CImage scene(int w, int h, unsigned seed = 7)
{
    CImage image(w, h);
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.f, 0.01f);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float u = float(x) / float(w), v = float(y) / float(h);
            CRgb c{0.02f + 0.9f * u * u, 0.05f + 0.5f * v, 0.3f * (1.f - u) + 0.1f * std::sin(9.f * v)};
            if (x > w / 2 && y < h / 3)
                c = {0.08f, 0.15f, 0.55f}; // a blue sky patch
            if ((x / 8 + y / 8) % 5 == 0)
                c = {c[0] * 1.6f, c[1] * 1.2f, c[2] * 0.7f};
            for (float& channel : c)
                channel = std::max(0.f, channel + noise(random));
            image.set(x, y, c);
        }
    }
    return image;
}

} // namespace opTest
