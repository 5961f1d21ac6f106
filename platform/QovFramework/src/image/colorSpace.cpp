/*
 * Wraps an ICC profile as a colour space and converts float RGB between two such spaces with
 * lcms2. The constructors and Create functions fill a Private that the object owns, and the
 * getters read from it. ConvertRGB builds a transform for each call, creating it under a mutex
 * shared with the image code.
 */
#include "image/imagePrivate.h"

#include <lcms2.h>

namespace Qov {

std::mutex& Internal::transformCreationMutex()
{
    // Function-local, so it is built on first use, even when that happens during static
    // initialisation elsewhere.
    static std::mutex mutex;
    return mutex;
}

ColorSpace::ColorSpace()
    : m_d(new Private)
{
    m_d->profile = Codecs::CColourProfile::linearWorking();
    m_d->linearWorking = true;
}

ColorSpace::ColorSpace(const void* iccBytes, size_t size)
    : m_d(new Private)
{
    // Missing bytes raise no error: the profile stays default-constructed, and callers learn the
    // outcome from IsValid.
    if (iccBytes && size > 0)
        m_d->profile = Codecs::CColourProfile::fromIcc(static_cast<const uint8_t*>(iccBytes), size);
}

ColorSpace::ColorSpace(const std::string& utf8Path)
    : m_d(new Private)
{
    if (!utf8Path.empty())
        m_d->profile = Codecs::CColourProfile::fromFile(utf8Path);
}

ColorSpace::ColorSpace(Private* d)
    : m_d(d)
{
}

ColorSpace::~ColorSpace()
{
    delete m_d;
}

ColorSpace* ColorSpace::CreateSRGB()
{
    auto* d = new Private;
    d->profile = Codecs::CColourProfile::srgb();
    return new ColorSpace(d);
}

ColorSpace* ColorSpace::CreateAdobeRGB()
{
    auto* d = new Private;
    d->profile = Codecs::CColourProfile::adobeRgb();
    return new ColorSpace(d);
}

ColorSpace* ColorSpace::CreateLinearWorking()
{
    return new ColorSpace();
}

bool ColorSpace::IsValid() const
{
    return m_d->profile.isValid();
}

bool ColorSpace::IsValidForReadingData() const
{
    return m_d->profile.isValidForReadingData();
}

std::string ColorSpace::GetDescription() const
{
    return m_d->profile.description();
}

std::vector<uint8_t> ColorSpace::GetICCProfile() const
{
    return m_d->profile.isValid() ? m_d->profile.iccBytes() : std::vector<uint8_t>();
}

bool ColorSpace::IsLinearWorking() const
{
    return m_d->linearWorking;
}

bool ColorSpace::ConvertRGB(const float* source, float* destination, size_t count, const ColorSpace& target) const
{
    if (!source || !destination || !IsValidForReadingData() || !target.IsValidForReadingData())
        return false;
    if (count == 0)
        return true;
    // Equal spaces need no transform; count is in pixels, hence three floats for each.
    if (&target == this || (m_d->linearWorking && target.m_d->linearWorking)) {
        std::copy(source, source + count * 3, destination);
        return true;
    }
    auto* from = static_cast<cmsHPROFILE>(m_d->profile.handle());
    auto* to = static_cast<cmsHPROFILE>(target.m_d->profile.handle());
    // The transform reads and writes three floats a pixel, so a gray or CMYK profile on either
    // side is refused.
    if (cmsGetColorSpace(from) != cmsSigRgbData || cmsGetColorSpace(to) != cmsSigRgbData)
        return false;
    cmsHTRANSFORM transform = nullptr;
    {
        // Only creation is serialised; the conversion itself runs outside the lock, on a transform
        // no other thread sees.
        std::lock_guard<std::mutex> lock(Internal::transformCreationMutex());
        transform = cmsCreateTransform(from, TYPE_RGB_FLT, to, TYPE_RGB_FLT, INTENT_RELATIVE_COLORIMETRIC,
                                       cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
    }
    if (!transform)
        return false;
    cmsDoTransform(transform, source, destination, static_cast<cmsUInt32Number>(count));
    cmsDeleteTransform(transform);
    return true;
}

} // namespace Qov
