/*
 * Wraps lcms2 colour profiles and converts picture rows between a profile's colours and linear
 * floating-point RGB. A profile comes from memory, a file or a built-in recipe; the constructor
 * takes over the handle, serialises it once and keeps the device class and colour space found in
 * the header. Later checks compare those two fields instead of asking lcms2 again. Both
 * conversions pair the profile with the shared linearWorking() profile and run row by row through
 * a transform that lives for one call.
 */
#include <QovCodecs/colourProfile.h>

#include <lcms2.h>

namespace Qov::Codecs {

namespace {

// Profiles are built once per process and shared; lcms2 profiles are read-only after creation.
cmsHPROFILE createRgbProfile(const cmsCIExyYTRIPLE& primaries, double gamma, const char* description)
{
    cmsCIExyY whitePoint;
    cmsWhitePointFromTemp(&whitePoint, 6504);
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&whitePoint, &primaries, curves);
    // The profile holds its own copy of the curve, so the curve is freed here whether or not the
    // creation succeeded.
    cmsFreeToneCurve(curve);
    if (profile) {
        cmsMLU* text = cmsMLUalloc(nullptr, 1);
        cmsMLUsetASCII(text, "en", "US", description);
        cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
        cmsMLUfree(text);
    }
    return profile;
}

// Chromaticities as x, y, Y in the order red, green, blue. The two sets differ only in green.
const cmsCIExyYTRIPLE kSrgbPrimaries = {{0.6400, 0.3300, 1.0}, {0.3000, 0.6000, 1.0}, {0.1500, 0.0600, 1.0}};
const cmsCIExyYTRIPLE kAdobePrimaries = {{0.6400, 0.3300, 1.0}, {0.2100, 0.7100, 1.0}, {0.1500, 0.0600, 1.0}};

void closeProfile(void* profile)
{
    // The deleter can be handed null: the constructor wraps its pointer before testing it, and the
    // reset() there then runs this function.
    if (profile) {
        cmsCloseProfile(static_cast<cmsHPROFILE>(profile));
    }
}

cmsUInt32Number rgbFormat(uint32_t bitsPerSample)
{
    // Depths between 9 and 16 travel in 16-bit words, so 10 bits per sample selects TYPE_RGB_16.
    return bitsPerSample > 8 ? TYPE_RGB_16 : TYPE_RGB_8;
}

} // namespace

// Overwrites the creation date in the ICC header, which lcms2 fills with the current time, so that
// a built-in profile serialises to the same bytes in each run. The date is six big-endian 16-bit
// numbers in bytes 24 to 35: a first value of 2024 (0x07E8) becomes 07 at 24 and E8 at 25. Data
// shorter than the 128-byte header is left alone.
void setBuiltInProfileDate(std::vector<uint8_t>& icc)
{
    constexpr size_t kDateOffset = 24;
    if (icc.size() < 128) {
        return;
    }
    for (size_t i = 0; i < 6; ++i) {
        icc[kDateOffset + 2 * i] = uint8_t(kBuiltInProfileDate[i] >> 8);
        icc[kDateOffset + 2 * i + 1] = uint8_t(kBuiltInProfileDate[i] & 0xff);
    }
}

CColourProfile::CColourProfile(void* profile, bool builtIn)
    : m_profile(profile, closeProfile)
    , m_builtIn(builtIn)
{
    if (!profile) {
        m_profile.reset();
        return;
    }
    // The header is serialised and read back as bytes (big-endian, class at 12, colour space at 16).
    const std::vector<uint8_t> bytes = iccBytes();
    // Joins four bytes into the number form of an lcms2 signature: 'R', 'G', 'B', ' ' gives
    // 0x52474220, which equals cmsSigRgbData. It checks no bounds, so it is called only once a
    // full header is known to be there.
    auto field = [&bytes](size_t offset) {
        return uint32_t(bytes[offset]) << 24 | uint32_t(bytes[offset + 1]) << 16 | uint32_t(bytes[offset + 2]) << 8
               | uint32_t(bytes[offset + 3]);
    };
    if (bytes.size() >= 128) {
        m_deviceClass = field(12);
        m_colourSpace = field(16);
    }
}

bool CColourProfile::isRgb() const
{
    return m_profile && m_colourSpace == uint32_t(cmsSigRgbData);
}

CColourProfile CColourProfile::fromIcc(const uint8_t* data, size_t size)
{
    // The upper limit is 64 MiB, which also keeps the narrowing to cmsUInt32Number below from
    // losing bits.
    if (!data || size < 128 || size > (64u << 20)) {
        return {};
    }
    return CColourProfile(cmsOpenProfileFromMem(data, cmsUInt32Number(size)));
}

CColourProfile CColourProfile::fromFile(const std::string& path)
{
    return CColourProfile(cmsOpenProfileFromFile(path.c_str(), "r"));
}

CColourProfile CColourProfile::srgb()
{
    // Built on the first call and kept for the life of the process. The `true` marks it as
    // built-in, which makes iccBytes() write the fixed date.
    static const CColourProfile profile(cmsCreate_sRGBProfile(), true);
    return profile;
}

CColourProfile CColourProfile::adobeRgb()
{
    // The (1998) space: its gamma is 563/256.
    static const CColourProfile profile(createRgbProfile(kAdobePrimaries, 563.0 / 256.0, "Adobe RGB (1998)"), true);
    return profile;
}

CColourProfile CColourProfile::linearWorking()
{
    static const CColourProfile profile(createRgbProfile(kSrgbPrimaries, 1.0, "Linear RGB (sRGB primaries)"), true);
    return profile;
}

// Accepts grey profiles as well as RGB ones, while toLinearWorking() takes RGB alone; a true
// result here does not promise that conversion.
bool CColourProfile::isValidForReadingData() const
{
    if (!m_profile) {
        return false;
    }
    auto* profile = static_cast<cmsHPROFILE>(m_profile.get());
    const bool usableClass = m_deviceClass == uint32_t(cmsSigInputClass)
                             || m_deviceClass == uint32_t(cmsSigDisplayClass)
                             || m_deviceClass == uint32_t(cmsSigColorSpaceClass);
    const bool usableSpace = m_colourSpace == uint32_t(cmsSigRgbData) || m_colourSpace == uint32_t(cmsSigGrayData);
    return usableClass && usableSpace && cmsIsIntentSupported(profile, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT);
}

std::string CColourProfile::description() const
{
    if (!m_profile) {
        return {};
    }
    char text[256] = {};
    cmsGetProfileInfoASCII(static_cast<cmsHPROFILE>(m_profile.get()), cmsInfoDescription, "en", "US", text,
                           sizeof(text));
    return text;
}

// Asks lcms2 for the size with a null buffer first, then saves into a buffer of that size. The
// result is empty for a null profile or when either call fails. The constructor calls this too, so
// it may depend on nothing but m_profile and m_builtIn.
std::vector<uint8_t> CColourProfile::iccBytes() const
{
    std::vector<uint8_t> bytes;
    cmsUInt32Number size = 0;
    auto* profile = static_cast<cmsHPROFILE>(m_profile.get());
    if (profile && cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(size);
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) {
            bytes.clear();
        } else if (m_builtIn) {
            setBuiltInProfileDate(bytes);
        }
    }
    return bytes;
}

bool CColourProfile::toLinearWorking(const CImageBuffer& image, std::vector<float>& linear) const
{
    if (!isRgb() || !image.isValid() || image.channels != 3) {
        return false;
    }
    cmsHTRANSFORM transform = cmsCreateTransform(handle(), rgbFormat(image.bitsPerSample), linearWorking().handle(),
                                                 TYPE_RGB_FLT, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    if (!transform) {
        return false;
    }
    // Widening the width first keeps the product out of 32-bit arithmetic. The output is packed,
    // three floats a pixel, while the source goes through row() so that its own row layout is
    // respected.
    linear.resize(size_t(image.width) * image.height * 3);
    for (uint32_t y = 0; y < image.height; ++y) {
        cmsDoTransform(transform, image.row(y), linear.data() + size_t(y) * image.width * 3, image.width);
    }
    cmsDeleteTransform(transform);
    return true;
}

// `linear` must hold width * height * 3 packed floats; only null is checked. `image` is assigned
// at the very end, so a failure leaves it as it was.
bool CColourProfile::fromLinearWorking(const float* linear, uint32_t width, uint32_t height, uint32_t bitsPerSample,
                                       CImageBuffer& image) const
{
    if (!isRgb() || !linear) {
        return false;
    }
    CStatus status;
    CPixelStorage storage;
    if (!CImageBuffer::allocate(width, height, 3, bitsPerSample, storage, status)) {
        return false;
    }
    cmsHTRANSFORM transform = cmsCreateTransform(linearWorking().handle(), TYPE_RGB_FLT, handle(),
                                                 rgbFormat(bitsPerSample), INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    if (!transform) {
        return false;
    }
    // Bytes in a packed output row: 100 pixels take 300 bytes at 8 bits and 600 at anything
    // deeper.
    const size_t stride = size_t(width) * 3 * (bitsPerSample > 8 ? 2 : 1);
    for (uint32_t y = 0; y < height; ++y) {
        cmsDoTransform(transform, linear + size_t(y) * width * 3, storage->data() + y * stride, width);
    }
    cmsDeleteTransform(transform);
    image = CImageBuffer::fromStorage(width, height, 3, bitsPerSample > 8 ? 16 : 8, std::move(storage));
    return true;
}

} // namespace Qov::Codecs
