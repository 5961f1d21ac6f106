#pragma once

#include <Qov/Dictionary.h>
#include <Qov/ImageStatus.h>
#include <Qov/Object.h>
#include <Qov/PixelData.h>
#include <Qov/QovFrameworkExport.h>
#include <Qov/Rect.h>
#include <Qov/Size.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace Qov {

class Color;
class ColorSpace;
class Exif;
class Progress;
namespace Metadata {
class Metadata;
}

// Options of Image::SaveDeduceFormat (dictionary keys).
QOVFRAMEWORK_EXPORT extern const char* const kImageSaveOptionJPEGQuality;       // int 1..100, default 90
QOVFRAMEWORK_EXPORT extern const char* const kImageSaveOptionTIFFCompression;   // bool, deflate when true
QOVFRAMEWORK_EXPORT extern const char* const kImageSaveOptionTIFFForce8bits;    // bool, 8-bit TIFF from 16-bit pixels
QOVFRAMEWORK_EXPORT extern const char* const kImageSaveOptionCustomSoftwareTag; // text for the Software tag
QOVFRAMEWORK_EXPORT extern const char* const kImageSaveOptionEXIFData;          // bool, default true: write EXIF

// Formats of Image::ReadPixels.
enum class PixelFormat
{
    RGB16,          // uint16 R, G, B, 0..65535, in the image's colour space
    RGBFloat,       // float R, G, B, 0..1, in the image's colour space (not linearised)
    LinearRGBFloat, // float R, G, B in the linear working space (ColorSpace()), through the image's profile
};

// A decoded image: pixels (8- or 16-bit, gray, RGB or RGBA, rows as stored in
// the file: orientation is recorded in the metadata, never applied), its
// colour space and its metadata. Reference counted (Retain/Release) and
// immutable after creation: the render, geometry and save agents on several
// threads read one image at once. An image from LoadInfoImage has metadata and
// a size but no pixels.
class QOVFRAMEWORK_EXPORT Image : public Object
{
public:
    class Private;

    // Width and height of the stored pixels (before orientation); for an
    // image without pixels, the size the metadata records.
    Qov::Size Size() const;
    int Width() const;
    int Height() const;
    // 1 for 8-bit samples, 2 for 16-bit (Qov::SampleType).
    SampleType GetSampleType() const;
    // Channels per pixel (1 gray, 3 RGB, 4 RGBA); 0 without pixels.
    int ChannelCount() const;
    // Bytes per pixel (channels x bytes per sample); 0 without pixels.
    int PixelSize() const;
    bool HasPixels() const;
    // True for a JPEG loaded with kImageLoadOptionDecodeOnFirstUse: it keeps its file's bytes, and
    // its pixels are decoded by their first read (any pixel access below). ImageRowReader reads
    // its rows band by band from the bytes instead, without the whole picture.
    bool KeepsEncodedPixels() const;
    // The decoder went past broken data in the file: part of the picture is missing (a JPEG with
    // damaged image data opens all the same). Known once decoded: false for an image that keeps
    // its file's bytes.
    bool IsDataDamaged() const;

    // Shared metadata; may be empty (an image made from pixels alone).
    std::shared_ptr<const Metadata::Metadata> GetMetadata() const;
    // A new copy of the EXIF data; null when the image has none.
    std::shared_ptr<Exif> GetExif() const;
    // The colour space of the pixels: the embedded ICC profile, linear working
    // RGB for camera raw, sRGB otherwise. Owned by the image (no reference for
    // the caller); never null.
    const ColorSpace* GetColorSpace() const;

    // ---- Pixel access for the renderer (any thread, concurrently) ----
    //
    // Copies a region of the stored pixels (image coordinates, before
    // orientation) as interleaved RGB into destination, row after row
    // destinationStride bytes apart: gray is expanded to three channels,
    // alpha dropped. False when the image has no pixels, the region is empty
    // or not inside the image, or the conversion fails; destination is then
    // unchanged. Polls progress (may be null) per band of rows.
    bool ReadPixels(const Rect& region, PixelFormat format, void* destination, size_t destinationStride,
                    Progress* progress = nullptr) const;
    // The stored pixels without a copy, as a read-only PixelData (gray or RGB
    // layout; null for RGBA images and images without pixels). Valid while
    // the image lives; never write through it.
    std::unique_ptr<PixelData> GetPixelDataView() const;

    // Mean colour of the pixels within radius of (x, y) (image pixel
    // coordinates), averaged as linear light, written into color's colour space (the linear working space
    // when color has none). False when the point lies outside the image or
    // there are no pixels.
    bool GetColorAtPoint(float x, float y, float radius, Color& color) const;
    // Mean gray level 0..1 within radius of (x, y); RGB reads as Rec. 709
    // luma of the stored values. Empty outside the image.
    std::optional<float> GetGrayLevelAtPoint(float x, float y, float radius) const;

    // Writes the pixels to a JPEG or TIFF file chosen by the path's suffix,
    // with the EXIF data (orientation 1), the ICC profile and the software
    // tag as the options say. Written to a temporary file and renamed, so a
    // failed save leaves an existing file untouched. False with a status on
    // failure.
    bool SaveDeduceFormat(const std::string& utf8Path, const Dictionary& options, ImageStatus& status,
                          Progress* progress = nullptr) const;

    const Private& GetPrivate() const { return *m_d; }

protected:
    explicit Image(std::unique_ptr<Private> d);
    ~Image() override;

private:
    friend class ImageFactory;
    std::unique_ptr<Private> m_d;
};

} // namespace Qov
