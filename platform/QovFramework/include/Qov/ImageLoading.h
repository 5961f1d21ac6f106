#pragma once

#include <Qov/Dictionary.h>
#include <Qov/Image.h>
#include <Qov/ImageStatus.h>
#include <Qov/QovFrameworkExport.h>

#include <memory>
#include <string>

namespace Qov {

class ColorSpace;
class Exif;
class PixelData;
class Progress;

// Load option (dictionary key): true reads the XMP sidecar ("<name>.xmp" or
// "<name>.<ext>.xmp"), whose date, orientation, camera and lens win.
QOVFRAMEWORK_EXPORT extern const char* const kImageLoadOptionXMPSidecar;
// Load option (dictionary key, a whole number) for an image only shown at
// most this long. LoadFullImage may decode at reduced scale with a long side
// of at least this many pixels (a JPEG by DCT scaling, a raw at half size; a
// TIFF whole); LoadSmallImage takes an embedded preview of this long side
// instead of 256. The metadata keeps the file's size; 0 or missing: the
// loader's default.
QOVFRAMEWORK_EXPORT extern const char* const kImageLoadOptionMinLongSide;
// Load option (dictionary key, bool) for an image opened to be saved: LoadFullImage of a JPEG
// (without kImageLoadOptionMinLongSide) keeps the file's bytes and checks its header only; its
// pixels decode on their first read, or band by band through ImageRowReader (a streaming save
// holds no decoded picture). Data that turns out corrupt fails that read. Other files load whole.
QOVFRAMEWORK_EXPORT extern const char* const kImageLoadOptionDecodeOnFirstUse;

// Each loader returns a new image holding one reference (the caller releases
// it), or null with the status set (code and message). Paths are UTF-8.
// Orientation is recorded in the metadata, never applied. progress may be
// null; it is polled per band of rows and a cancellation returns null with
// kImageStatusCancelled.

// Metadata and size only; no pixels are decoded.
QOVFRAMEWORK_EXPORT Image* LoadInfoImage(const std::string& utf8Path, const Dictionary& options, ImageStatus& status);
// The embedded preview (raw: the camera's thumbnail; JPEG/TIFF: the largest
// EXIF preview), else a fast reduced decode; the long side is at least 256
// pixels when the image has that many. The metadata is the file's, with its
// full size.
QOVFRAMEWORK_EXPORT Image* LoadSmallImage(const std::string& utf8Path, ImageStatus& status,
                                          Progress* progress = nullptr);
// The same with options (kImageLoadOptionMinLongSide).
QOVFRAMEWORK_EXPORT Image* LoadSmallImage(const std::string& utf8Path, const Dictionary& options, ImageStatus& status,
                                          Progress* progress = nullptr);
// The full image: JPEG 8-bit RGB; TIFF 8- or 16-bit RGB as stored; raw
// demosaiced to 16-bit linear RGB (sRGB primaries) with the as-shot white
// balance, the camera's colour data kept in the metadata.
QOVFRAMEWORK_EXPORT Image* LoadFullImage(const std::string& utf8Path, const Dictionary& options, ImageStatus& status,
                                         Progress* progress = nullptr);

// A new image (one reference) holding a copy of the pixels, with optional
// EXIF (the metadata is read from it) and colour space (the image keeps its
// own reference; sRGB, or the EXIF's ICC profile, when null). Sample type 4
// pixels are scaled from 0..32768 to 0..65535; ARGB32 pixels become RGBA.
// Null when the pixel data's status is not 0.
QOVFRAMEWORK_EXPORT Image* CreateImageFromPixelData(const PixelData& pixels);
QOVFRAMEWORK_EXPORT Image* CreateImageFromPixelData(const PixelData& pixels, const Exif& exif);
QOVFRAMEWORK_EXPORT Image* CreateImageFromPixelData(const PixelData& pixels, const ColorSpace* colorSpace);
QOVFRAMEWORK_EXPORT Image* CreateImageFromPixelData(const PixelData& pixels, const Exif& exif,
                                                    const ColorSpace* colorSpace);
// The same with a shared Exif (null means none).
QOVFRAMEWORK_EXPORT Image* CreateImageFromPixelData(const PixelData& pixels, const std::shared_ptr<const Exif>& exif,
                                                    const ColorSpace* colorSpace = nullptr);

} // namespace Qov
