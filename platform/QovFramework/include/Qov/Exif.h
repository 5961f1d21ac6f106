#pragma once

#include <Qov/QovFrameworkExport.h>
#include <Qov/Value.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Qov {

class ColorSpace;

// An image's EXIF data (in TIFF byte form, as a file embeds it) together with
// its ICC profile. A value type: copies are independent.
class QOVFRAMEWORK_EXPORT Exif
{
public:
    // Keys of GetValue and SetValue.
    static constexpr const char* kMetaDataOrientationKey = "Orientation";     // unsigned 1..8
    static constexpr const char* kMetaDataBitsPerSampleKey = "BitsPerSample"; // value array of unsigned
    static constexpr const char* kMetaDataImageWidthKey = "ImageWidth";       // unsigned
    static constexpr const char* kMetaDataImageHeightKey = "ImageHeight";     // unsigned
    static constexpr const char* kMetaDataMakeKey = "Make";                   // text
    static constexpr const char* kMetaDataModelKey = "Model";                 // text
    static constexpr const char* kMetaDataLensKey = "Lens";                   // text
    static constexpr const char* kMetaDataSoftwareKey = "Software";           // text

    Exif();
    // From EXIF bytes in TIFF form and an optional ICC profile. An empty or
    // unreadable blob gives an empty Exif (IsEmpty).
    Exif(const std::vector<uint8_t>& exifBytes, const std::vector<uint8_t>& iccProfile = {});
    Exif(const Exif& other);
    Exif& operator=(const Exif& other);
    ~Exif();

    bool IsEmpty() const;
    // The value of a key above; an invalid value for an unknown key or a tag
    // the data lacks. BitsPerSample is an array of one entry per channel.
    Value GetValue(const char* key) const;
    // Sets the orientation (1..8), the software text or the pixel size; the
    // bytes are rewritten. False for another key or a value out of range.
    bool SetValue(const char* key, const Value& value);

    // A new colour space (one reference, the caller releases it) from the
    // embedded ICC profile; null when there is none or it is not valid.
    ColorSpace* GetICCProfileCopy() const;
    const std::vector<uint8_t>& GetICCProfileBytes() const;
    void SetICCProfileBytes(std::vector<uint8_t> icc);
    // The EXIF bytes in TIFF form ("Exif\0\0" header excluded); empty when none.
    const std::vector<uint8_t>& GetBytes() const;

    class Private;
    const Private& GetPrivate() const { return *m_d; }
    Private& GetPrivate() { return *m_d; }

private:
    std::unique_ptr<Private> m_d;
};

} // namespace Qov
