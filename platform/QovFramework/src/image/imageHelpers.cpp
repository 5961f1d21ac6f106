/*
 * Picks the scale steps at which an image is worked on and draws a round, soft-edged brush stamp
 * into a caller's pixel buffer. A scale step halves the long side, and step 0 is the full size.
 * The stamp routine allocates nothing: it checks that the buffer already has the exact shape it
 * needs and otherwise returns false with the pixels untouched.
 */
#include <Qov/Image.h>
#include <Qov/ImageHelpers.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Qov {

unsigned FullScaleForImage(const Image* /*image*/)
{
    return 0;
}

unsigned LowScaleForImage(const Image* image)
{
    if (!image)
        return 0;
    const Size size = image->Size();
    int longSide = std::max(size.Width(), size.Height());
    unsigned scale = 0;
    // Tests the halved side before taking the step, so the result does not fall below
    // kLowScaleMinLongSide. An image with a long side under twice that minimum stays at scale 0.
    while (longSide / 2 >= kLowScaleMinLongSide) {
        longSide /= 2;
        ++scale;
    }
    return scale;
}

bool GenerateOneBrushStampPattern(int radius, float feather, float opacity, PixelData& pixels)
{
    // The range test comes first so that 2 * radius + 1 cannot overflow; its largest result is
    // 65535. Zero stands for a radius out of range.
    const int side = radius >= 0 && radius <= 32767 ? 2 * radius + 1 : 0;
    if (side == 0 || pixels.GetStatus() != PixelData::kStatusOK || pixels.GetSampleType() != kSampleTypeUInt8
        || pixels.SampleLayout() != kSampleLayoutARGB32 || pixels.Width() != side || pixels.Height() != side) {
        return false;
    }
    feather = std::isfinite(feather) ? std::clamp(feather, 0.f, 1.f) : 0.f;
    opacity = std::isfinite(opacity) ? std::clamp(opacity, 0.f, 1.f) : 1.f;
    // Distances are measured to pixel centres; the edge lies half a pixel
    // beyond the radius so a radius-0 stamp is one full pixel.
    const float outer = float(radius) + 0.5f;
    // With feather 0 the two edges coincide, so the smoothstep branch and its division by outer -
    // inner are not reached. Example: radius 2 and feather 0.5 give outer 2.5 and inner 1.25; a
    // pixel at distance 2 has t = 0.4 and strength 0.352, which is alpha 90 at full opacity.
    const float inner = outer * (1.f - feather);
    for (int y = 0; y < side; ++y) {
        uint8_t* row = pixels.Buffer(0) + size_t(y) * pixels.Stride();
        for (int x = 0; x < side; ++x) {
            const float distance = std::hypot(float(x - radius), float(y - radius));
            float strength = 0.f;
            if (distance <= inner) {
                strength = 1.f;
            } else if (distance < outer) {
                // Smoothstep from the inner to the outer edge.
                const float t = (outer - distance) / (outer - inner);
                strength = t * t * (3.f - 2.f * t);
            }
            const uint32_t alpha = uint32_t(std::lround(strength * opacity * 255.f));
            // The colour stays white at any alpha; the stamp's shape is in the top byte alone.
            const uint32_t word = (alpha << 24) | 0x00FFFFFFu;
            std::memcpy(row + size_t(x) * 4, &word, 4);
        }
    }
    return true;
}

} // namespace Qov
