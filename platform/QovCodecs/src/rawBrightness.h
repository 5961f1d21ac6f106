#pragma once

#include <cstddef>
#include <cstdint>

namespace Qov::Codecs::Internal {

// The gain that brings a linear 16-bit RGB raw decode to LibRaw's default brightness (its automatic
// brightening from the histogram), times 2^baselineExposureEv (a DNG's BaselineExposure).
double defaultRawGain(const uint16_t* pixels, size_t pixelCount, double baselineExposureEv);
// Multiplies the levels by gain, rolling the highlights off over a shoulder that brings the sensor's
// clip just under white (no channel clips).
void applyRawGain(uint16_t* pixels, size_t pixelCount, double gain);

} // namespace Qov::Codecs::Internal
