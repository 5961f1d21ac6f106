#pragma once

// Private parts of the image classes, shared by the framework's sources.

#include <Qov/ColorSpace.h>
#include <Qov/Exif.h>
#include <Qov/Image.h>
#include <Qov/Metadata.h>
#include <Qov/TileImage.h>

#include <QovCodecs/codecTypes.h>
#include <QovCodecs/codecs.h>
#include <QovCodecs/colourProfile.h>

#include <memory>
#include <mutex>
#include <vector>

namespace Qov {

class ColorSpace::Private
{
public:
    Codecs::CColourProfile profile;
    bool linearWorking = false;
};

class Exif::Private
{
public:
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> icc;
    Codecs::CMetadata parsed; // fields read from bytes
    bool valid = false;
    // What the image file said beyond the transferable EXIF tags (used when
    // the bytes do not say it).
    uint32_t fileBitsPerSample = 0;
    uint32_t fileWidth = 0;
    uint32_t fileHeight = 0;
};

namespace Metadata {
class Metadata::Private
{
public:
    Codecs::CMetadata codec;
    // A raw's kind asks the lens database, which takes long to load: worked out on first use, by
    // when the database has loaded in the background (see makeMetadata).
    mutable std::once_flag imageKindOnce;
    mutable int imageKind = kImageKindNotRaw;
};
} // namespace Metadata

class Image::Private
{
public:
    ~Private()
    {
        if (colorSpace)
            colorSpace->Release();
    }
    // The stored pixels; invalid for an information-only image, and for a JPEG opened to be saved
    // until its first read (pixels() decodes it then).
    mutable Codecs::CImageBuffer buffer;
    // A JPEG opened to be saved keeps its file's bytes instead of its pixels: a streaming save
    // decodes them band by band (ImageRowReader), any other read of the pixels decodes them whole,
    // once.
    std::shared_ptr<const std::vector<uint8_t>> encoded;
    uint32_t encodedWidth = 0;
    uint32_t encodedHeight = 0;
    mutable std::once_flag decodeOnce;
    // The pixels, decoded on first use for an image that keeps its file's bytes; invalid when that
    // decode failed. Any thread.
    const Codecs::CImageBuffer& pixels() const;
    bool hasPixels() const { return buffer.isValid() || encoded != nullptr; }
    // Conversion of the pixels to linear working RGB, made on first use and
    // shared by every reading thread: per-channel tables and a matrix for
    // matrix-shaper profiles (nearly all RGB profiles), else an lcms2
    // transform (which may run on several threads at once).
    struct LinearConversion
    {
        std::vector<float> curves[3]; // stored sample value -> linear, per channel
        float matrix[3][3] = {};      // source linear RGB -> working linear RGB
        std::shared_ptr<void> transform;
    };
    mutable std::once_flag linearOnce;
    mutable std::unique_ptr<LinearConversion> linear;
    std::shared_ptr<const Metadata::Metadata> metadata;
    const ColorSpace* colorSpace = nullptr; // one reference held
    Qov::Size infoSize;                     // size without pixels
};

// Makes images and tile images (their constructors are not public).
class ImageFactory
{
public:
    // Takes over one reference of colorSpace (may be null: sRGB, or linear
    // working RGB for a raw file's metadata).
    static Image* create(Codecs::CImageBuffer buffer, std::shared_ptr<const Metadata::Metadata> metadata,
                         const ColorSpace* colorSpace);
    static TileImage* createTile(Codecs::CImageBuffer buffer, const ColorSpace* colorSpace);
    // An image of a JPEG's bytes (width x height), decoded on the first read of its pixels.
    static Image* createEncoded(std::vector<uint8_t> encoded, uint32_t width, uint32_t height,
                                std::shared_ptr<const Metadata::Metadata> metadata, const ColorSpace* colorSpace);
    static Image::Private* fill(Image::Private* d, Codecs::CImageBuffer buffer,
                                std::shared_ptr<const Metadata::Metadata> metadata, const ColorSpace* colorSpace);
};

namespace Internal {

// The image kind of codec metadata (raw with or without a lens module).
int imageKindOf(const Codecs::CMetadata& metadata);
std::shared_ptr<const Metadata::Metadata> makeMetadata(Codecs::CMetadata metadata);
// A process-wide colour space, retained for the caller.
const ColorSpace* retainedSrgb();
const ColorSpace* retainedLinearWorking();
// lcms2 reads a profile's tags while it builds a transform, so transforms
// from shared profiles are built under this lock.
std::mutex& transformCreationMutex();
// Converts a codec status into the framework's.
void setStatus(ImageStatus& status, const Codecs::CStatus& codecStatus);
// Converts a PixelData into an immutable buffer (copy); false when unusable.
bool bufferFromPixelData(const PixelData& pixels, Codecs::CImageBuffer& buffer);
// The codec's save options from Image::SaveDeduceFormat's option keys; the EXIF and the colour
// profile are left to the caller.
Codecs::CSaveOptions saveOptionsFrom(const Dictionary& options, Progress* progress);

} // namespace Internal
} // namespace Qov

namespace Qov::Internal {
// True when no camera body is on the raw blacklist (the common case: no
// metadata needs reading to check a file).
bool rawBlacklistIsEmpty();
} // namespace Qov::Internal
