#pragma once

// A caller's pixel buffer that a target renders into.

#include <cstddef>
#include <cstdint>

namespace Qov {

struct COutputBuffer
{
    // 1: 8-bit (0..255); 2: 16-bit for file saves (0..65535); 4: the host's 16-bit images
    // (0..32768).
    int sampleType = 1;
    // 9: three interleaved channels (R, G, B); 1: one gray channel (luminosity map).
    int layout = 9;
    int width = 0;
    int height = 0;
    size_t strideBytes = 0; // at least width * channels * bytes per sample
    uint8_t* data = nullptr;

    int channels() const { return layout == 1 ? 1 : 3; }
    int bytesPerSample() const { return sampleType == 1 ? 1 : 2; }
};

} // namespace Qov
