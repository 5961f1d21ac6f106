#pragma once

#include <Qov/Object.h>
#include <Qov/QovFrameworkExport.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Qov {

// A colour space described by an ICC profile (lcms2 underneath). Reference
// counted: a new one holds one reference; give it back with Release. Read-only
// after construction, so one colour space may be used by several threads.
class QOVFRAMEWORK_EXPORT ColorSpace : public Object
{
public:
    // The renderer's working space: linear RGB with sRGB primaries and a D65
    // white, components 0..1.
    ColorSpace();
    // From ICC profile bytes; IsValid is false when they are not a profile.
    ColorSpace(const void* iccBytes, size_t size);
    // From an ICC profile file (UTF-8 path).
    explicit ColorSpace(const std::string& utf8Path);

    static ColorSpace* CreateSRGB();
    static ColorSpace* CreateAdobeRGB();
    static ColorSpace* CreateLinearWorking();

    bool IsValid() const;
    // True for an RGB or gray profile of the input, display or colour-space
    // class, so pixel data can be read through it.
    bool IsValidForReadingData() const;
    // The profile's description text ("" when absent).
    std::string GetDescription() const;
    // The profile as ICC bytes (empty when invalid).
    std::vector<uint8_t> GetICCProfile() const;
    // True for the linear working space (the default constructor's).
    bool IsLinearWorking() const;

    // Converts count RGB triplets of floats (0..1, interleaved) from this
    // space into target. False when either space cannot convert.
    bool ConvertRGB(const float* source, float* destination, size_t count, const ColorSpace& target) const;

    class Private;
    const Private* GetPrivate() const { return m_d; }

protected:
    ~ColorSpace() override;

private:
    explicit ColorSpace(Private* d);
    Private* m_d = nullptr;
};

} // namespace Qov
