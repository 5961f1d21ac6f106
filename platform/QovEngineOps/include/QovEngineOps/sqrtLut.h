#pragma once

// Look-up table of a function of linear light, used by the tone operations.

#include <algorithm>
#include <array>
#include <cmath>

namespace Qov {

// A function of a linear value in [0, 1], sampled against sqrt(value) so
// that the dark end gets most of the entries; read with linear
// interpolation. Inputs outside [0, 1] read the end entries, NaN the first.
class CSqrtLut
{
public:
    static constexpr int kSize = 2048;

    template <typename F>
    void build(F&& function)
    {
        std::array<float, kSize + 2> values{};
        for (int i = 0; i <= kSize; ++i) {
            const double u = double(i) / kSize;
            values[i] = float(function(u * u));
        }
        values[kSize + 1] = values[kSize];
        // Each entry beside its step to the next: one read per lookup.
        for (int i = 0; i <= kSize; ++i) {
            m_entries[2 * i] = values[i];
            m_entries[2 * i + 1] = values[i + 1] - values[i];
        }
        m_entries[2 * (kSize + 1)] = values[kSize + 1];
        m_entries[2 * (kSize + 1) + 1] = 0.f;
    }

    float operator()(float value) const { return at(position(value)); }

    // The two halves of operator(), for loops that compute the positions of
    // a row first (that part vectorises) and share them between tables.
    static float position(float value)
    {
        // Written so that NaN reads entry 0 instead of an index out of range.
        const float clamped = value > 0.f ? std::min(value, 1.f) : 0.f;
        return std::sqrt(clamped) * float(kSize);
    }
    float at(float position) const
    {
        const int i = int(position);
        const float t = position - float(i);
        const float* entry = m_entries.data() + 2 * i;
        return entry[0] + t * entry[1];
    }

    // The entries, each beside its step to the next (for row-wise reads
    // that do what at() does, several pixels at a time).
    const float* entries() const { return m_entries.data(); }

private:
    std::array<float, 2 * (kSize + 2)> m_entries{};
};

// Builds a gain table g(Y) = f(Y) / Y from a tone function f on linear
// luminance, so that rgb * g(Y) changes the tone and keeps the hue.
template <typename F>
void buildGainLut(CSqrtLut& lut, F&& toneOfLuminance)
{
    lut.build([&](double y) {
        const double safe = std::max(y, 1e-7);
        return toneOfLuminance(safe) / safe;
    });
}

} // namespace Qov
