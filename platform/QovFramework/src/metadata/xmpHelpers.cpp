/*
 * Builds an Exif object from an XMP packet, an image size and an optional ICC profile, for callers
 * that have no EXIF block.
 */
#include "image/imagePrivate.h"

#include <Qov/Exif.h>
#include <Qov/XmpHelpers.h>

#include <QovCodecs/codecs.h>

namespace Qov::XmpHelpers {

bool CreateFakeExifFromBuffer(const char* xmp, size_t xmpLength, const uint8_t* icc, size_t iccLength, int width,
                              int height, Exif& exif)
{
    if (!xmp || xmpLength == 0 || width <= 0 || height <= 0)
        return false;
    const std::string packet(xmp, xmpLength);
    if (packet.find("x:xmpmeta") == std::string::npos && packet.find("rdf:RDF") == std::string::npos)
        return false;
    std::vector<uint8_t> bytes;
    if (!Codecs::exifFromXmp(packet, uint32_t(width), uint32_t(height), bytes))
        return false;
    std::vector<uint8_t> profile;
    if (icc && iccLength > 0)
        profile.assign(icc, icc + iccLength);
    // The constructor parses the generated bytes and drops them on failure, so empty bytes here
    // mean they were unreadable.
    Exif result(bytes, profile);
    if (result.GetBytes().empty())
        return false;
    result.GetPrivate().fileWidth = uint32_t(width);
    result.GetPrivate().fileHeight = uint32_t(height);
    // Assigned last, so on failure the caller's object is unchanged.
    exif = result;
    return true;
}

} // namespace Qov::XmpHelpers
