#pragma once

// ICC profiles and conversions with lcms2. The working space of the renderer is linear RGB with
// sRGB primaries and a D65 white, stored as float 0..1 per channel.

#include <QovCodecs/codecTypes.h>

#include <memory>

namespace Qov::Codecs {

class CColourProfile final
{
public:
    // An invalid profile; isValid() is false.
    CColourProfile() = default;

    static CColourProfile fromIcc(const uint8_t* data, size_t size);
    static CColourProfile fromIcc(const std::vector<uint8_t>& bytes) { return fromIcc(bytes.data(), bytes.size()); }
    static CColourProfile fromFile(const std::string& path);
    static CColourProfile srgb();
    static CColourProfile adobeRgb();
    static CColourProfile linearWorking();

    bool isValid() const { return m_profile != nullptr; }
    // True for an RGB or gray profile that can describe image data (input, display or colour-space class).
    bool isValidForReadingData() const;
    // The profile's description text, empty when absent.
    std::string description() const;
    // The profile serialised as ICC bytes (what a saved file embeds). The built-in profiles carry
    // kBuiltInProfileDate as their creation date, so their bytes are the same in every run.
    std::vector<uint8_t> iccBytes() const;

    // Converts an 8- or 16-bit RGB buffer in this profile to linear working RGB floats (3 per pixel,
    // rows without padding). Returns false when the transform cannot be built or the buffer is not RGB.
    bool toLinearWorking(const CImageBuffer& image, std::vector<float>& linear) const;
    // Converts linear working RGB floats to an 8- or 16-bit RGB buffer in this profile.
    bool fromLinearWorking(const float* linear, uint32_t width, uint32_t height, uint32_t bitsPerSample,
                           CImageBuffer& image) const;

    // Opaque lcms2 handle (cmsHPROFILE) for callers that build their own transforms.
    void* handle() const { return m_profile.get(); }

private:
    explicit CColourProfile(void* profile, bool builtIn = false);
    bool isRgb() const;
    std::shared_ptr<void> m_profile;
    // Header fields as plain numbers: lcms2 returns them as enums, and a damaged profile may hold a
    // value outside the enum's range.
    uint32_t m_deviceClass = 0;
    uint32_t m_colourSpace = 0;
    bool m_builtIn = false;
};

// The creation date (year, month, day, hour, minute, second) written into the header of every
// profile this program makes. lcms stamps a new profile with the current time; a profile's bytes
// must not change with that, since a render source's content identity, which seeds the grain,
// hashes them.
inline constexpr uint16_t kBuiltInProfileDate[6] = {2000, 1, 1, 0, 0, 0};
// Writes kBuiltInProfileDate into the creation-date field of ICC bytes (nothing for fewer than 128).
void setBuiltInProfileDate(std::vector<uint8_t>& icc);

} // namespace Qov::Codecs
