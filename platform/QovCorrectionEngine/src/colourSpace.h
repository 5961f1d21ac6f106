#pragma once

// Colour conversions between image profiles and the renderer's working space: linear RGB with
// ITU-R BT.2020 primaries and a D65 white, stored as float per channel (1.0 = diffuse white).
// Matrix-and-curve profiles (almost every embedded and display profile) are converted with a
// 3x3 matrix and per-channel tables built once from the profile through lcms2; other profiles go
// through an lcms2 float transform. Objects are immutable after construction and may be used by
// several threads at once.

#include <QovCodecs/codecTypes.h>

#include <QovColour/matrix3.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Qov {

// Float: the pixel loops and tables take the matrices as they are built.
using CMatrix3 = Colour::CMatrix3f;

// The working space as ICC bytes (for tests and for profiles written beside a render).
std::vector<uint8_t> workingSpaceIcc();

// Converts rows of 8- or 16-bit samples in a source profile to working-space floats.
class CInputConversion final
{
public:
    // iccBytes empty or unusable: the pixels are taken as sRGB (reported by usedFallback()).
    CInputConversion(const std::vector<uint8_t>& iccBytes, uint32_t bitsPerSample);
    ~CInputConversion();
    // The same, shared with the other users of the same profile and depth: a 16-bit source's
    // tables take 65536 curve evaluations, and a photo's one source is built more than once on its
    // way from its decode to its save (its size is asked before its render).
    static std::shared_ptr<const CInputConversion> shared(const std::vector<uint8_t>& iccBytes, uint32_t bitsPerSample);
    CInputConversion(const CInputConversion&) = delete;
    CInputConversion& operator=(const CInputConversion&) = delete;

    bool isValid() const { return m_valid; }
    bool usedFallback() const { return m_fallback; }
    // Converts `count` pixels of `channels` samples (1 gray, 3 RGB, 4 RGBA: alpha ignored) into
    // 3 floats each. Called on worker threads.
    void convertRow(const uint8_t* samples, uint32_t channels, float* out, uint32_t count) const;

private:
    bool m_valid = false;
    bool m_fallback = false;
    uint32_t m_bits = 8;
    CMatrix3 m_matrix{};            // source linear RGB -> working RGB
    std::vector<float> m_curves[3]; // encoded sample -> linear, per channel
    void* m_transform = nullptr;    // lcms2 transform when the profile is not matrix-based
};

// Converts working-space floats to encoded values 0..1 in an output profile.
class COutputConversion final
{
public:
    // An unusable profile gives isValid() == false.
    explicit COutputConversion(const std::vector<uint8_t>& iccBytes);
    // The same, shared with the other users of the profile: targets prepare again on every slider
    // move, and a photo's size is asked through a pipeline of its own before its render.
    static std::shared_ptr<const COutputConversion> shared(const std::vector<uint8_t>& iccBytes);
    ~COutputConversion();
    COutputConversion(const COutputConversion&) = delete;
    COutputConversion& operator=(const COutputConversion&) = delete;

    bool isValid() const { return m_valid; }
    const std::vector<uint8_t>& iccBytes() const { return m_icc; }
    // `count` pixels of 3 floats, working linear in, encoded 0..1 out (in == out allowed).
    // Called on worker threads.
    void convertRow(const float* in, float* out, uint32_t count) const;

private:
    // Encoding curves are tables over the bits of the linear float: 128 segments per octave from
    // 2^-20 to 1, so the darks get as many entries as the lights and no sqrt or pow is needed.
    static constexpr int kOctaves = 20;
    static constexpr int kSegmentsPerOctave = 128;
    static constexpr int kCurveSize = kOctaves * kSegmentsPerOctave;
    float m_toeSlope[3] = {0, 0, 0}; // below 2^-20: straight line through 0
    bool m_valid = false;
    std::vector<uint8_t> m_icc;
    CMatrix3 m_matrix{};
    std::vector<float> m_curves[3];
    void* m_transform = nullptr;
};

// ICC bytes of the built-in sRGB profile.
std::vector<uint8_t> srgbIcc();

} // namespace Qov
