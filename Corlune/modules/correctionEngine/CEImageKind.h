#pragma once

// What the dictionary helpers know of an image: its kind (raw or not, the
// maker's own camera, kind 2), its description flags and the orientation it
// has without user rotation. The image proxy fills one from the image's
// metadata; the batch run and the tests fill it by hand.

#include <correctionEngine/ImageOrientation.h>

#include <cstdint>

namespace CeUtils {

struct ImageKind
{
    bool isRaw = false;     // the framework's image-kind value is not 0
    bool isPocketa = false; // an image of the maker's own camera
    bool isKind2 = false;   // the image-kind value is 2
};

// Bits of the 32-bit description flag word of an opened image.
namespace ImageFlags {
constexpr uint32_t kOpticsAllowed = 1;    // distortion, vignetting, chromatic aberration
constexpr uint32_t kAutoNoiseAllowed = 2; // automatic noise reduction
constexpr uint32_t kDigitalZoom = 4;
constexpr uint32_t kNoRawDefaultBlur = 16; // the raw default blur set is not written
constexpr uint32_t kNightScene = 32;
constexpr uint32_t kPortraitScene = 64;
constexpr uint32_t kLandscapeScene = 128;
constexpr uint32_t kSceneMask = kPortraitScene | kLandscapeScene;
} // namespace ImageFlags

// Everything the render-dictionary helpers read of an image.
struct ImageDescription
{
    ImageKind kind;
    uint32_t flags = 0;
    ImageOrientation orientation; // the image's own, without user rotation
};

} // namespace CeUtils
