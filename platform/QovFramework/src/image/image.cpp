/*
 * Builds images from pixel buffers, kept encoded bytes or caller pixel data, then reads, samples
 * and saves them. ImageFactory fills an Image::Private with buffer, metadata and colour space;
 * pixels() decodes kept bytes on first use, and the pixel readers go through it. The conversion to
 * linear RGB is also built once, on the first read that needs it, as tables with a matrix or as an
 * lcms2 transform. A colour space passed to the factory must already carry a reference for the
 * image.
 */
#include "image/imagePrivate.h"

#include <Qov/Color.h>
#include <Qov/ImageLoading.h>
#include <Qov/Logging.h>
#include <Qov/Progress.h>

#include <QovCodecs/codecs.h>
#include <QovColour/matrix3.h>

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Qov {

const char* const kImageSaveOptionJPEGQuality = "JPEGQuality";
const char* const kImageSaveOptionTIFFCompression = "TIFFCompression";
const char* const kImageSaveOptionTIFFForce8bits = "TIFFForce8bits";
const char* const kImageSaveOptionCustomSoftwareTag = "CustomSoftwareTag";
const char* const kImageSaveOptionEXIFData = "EXIFData";

namespace {

constexpr uint32_t kRowsPerProgressPoll = 16;

// Stored sample of channel c of pixel x in a row, scaled to 0..1.
inline float sampleAt(const Codecs::CImageBuffer& buffer, const uint8_t* row, uint32_t x, uint32_t c)
{
    // Counts samples, not bytes, in interleaved rows: channel 1 of pixel 2 in an RGB row is sample
    // 2 * 3 + 1 = 7.
    const size_t index = size_t(x) * buffer.channels + c;
    if (buffer.bitsPerSample > 8)
        return reinterpret_cast<const uint16_t*>(row)[index] * (1.0f / 65535.0f);
    return row[index] * (1.0f / 255.0f);
}

// RGB of pixel x: gray expanded, alpha dropped.
inline void rgbAt(const Codecs::CImageBuffer& buffer, const uint8_t* row, uint32_t x, float rgb[3])
{
    // Below three channels only the first sample is read, so the second channel of a two-channel
    // buffer is ignored.
    if (buffer.channels < 3) {
        rgb[0] = rgb[1] = rgb[2] = sampleAt(buffer, row, x, 0);
        return;
    }
    for (uint32_t c = 0; c < 3; ++c)
        rgb[c] = sampleAt(buffer, row, x, c);
}

// The RGB values of the pixels within radius of (x, y), three floats each;
// empty outside the image.
std::vector<float> samplesAround(const Codecs::CImageBuffer& buffer, float x, float y, float radius)
{
    std::vector<float> samples;
    // Non-finite and outside points are refused before the casts below, because converting such a
    // float to int can be undefined.
    if (!buffer.isValid() || !std::isfinite(x) || !std::isfinite(y) || x < 0 || y < 0 || x >= float(buffer.width)
        || y >= float(buffer.height)) {
        return samples;
    }
    // The lower bound still selects the centre pixel: with r = 0.5 the reach is 1, but a
    // neighbour's squared distance of 1 exceeds 0.25. With r = 1.5 the limit is 2.25, so diagonals
    // (2) count and nine pixels are taken away from the edges. The upper bound limits the work for
    // huge radii.
    const float r = std::isfinite(radius) ? std::clamp(radius, 0.5f, 1000.f) : 0.5f;
    const int cx = int(x);
    const int cy = int(y);
    const int reach = int(std::ceil(r));
    // The square is clipped to the image, so a point near an edge averages fewer pixels instead of
    // reading outside the buffer.
    for (int py = std::max(0, cy - reach); py <= std::min(int(buffer.height) - 1, cy + reach); ++py) {
        const uint8_t* row = buffer.row(uint32_t(py));
        for (int px = std::max(0, cx - reach); px <= std::min(int(buffer.width) - 1, cx + reach); ++px) {
            const float dx = float(px - cx);
            const float dy = float(py - cy);
            if (dx * dx + dy * dy > r * r)
                continue;
            float value[3];
            rgbAt(buffer, row, uint32_t(px), value);
            samples.insert(samples.end(), value, value + 3);
        }
    }
    return samples;
}

void meanOf(const std::vector<float>& samples, float rgb[3])
{
    // Needs at least one RGB triple, as the division below has no check for zero; both callers
    // return first when there are no samples. The sums are doubles so that large radii lose little
    // precision.
    double sum[3] = {0, 0, 0};
    for (size_t i = 0; i < samples.size(); ++i)
        sum[i % 3] += samples[i];
    const double count = double(samples.size() / 3);
    for (int c = 0; c < 3; ++c)
        rgb[c] = float(sum[c] / count);
}

const ColorSpace& srgbSpace()
{
    // Created on first use and never deleted here, so references handed out by retainedSrgb do not
    // dangle at exit.
    static const ColorSpace* space = ColorSpace::CreateSRGB();
    return *space;
}

const ColorSpace& linearSpace()
{
    static const ColorSpace* space = ColorSpace::CreateLinearWorking();
    return *space;
}

// The image's space when it can convert RGB, else sRGB.
const ColorSpace& rgbSourceSpace(const ColorSpace* space)
{
    // The validity test comes first, as the handle is only queried for a readable profile. A gray
    // profile ends up as sRGB, because callers pass expanded RGB triples that a gray profile
    // cannot describe.
    if (space && space->IsValidForReadingData()
        && cmsGetColorSpace(static_cast<cmsHPROFILE>(space->GetPrivate()->profile.handle())) == cmsSigRgbData) {
        return *space;
    }
    return srgbSpace();
}

Codecs::CImageBuffer withoutAlpha(const Codecs::CImageBuffer& buffer)
{
    // Only four-channel buffers are rebuilt; others, including gray with alpha, are returned with
    // their channels as they are.
    if (buffer.channels != 4)
        return buffer;
    const size_t bytes = buffer.bytesPerSample();
    // The first cast makes the whole product size_t, so large images do not overflow 32 bits.
    std::vector<uint8_t> storage(size_t(buffer.width) * buffer.height * 3 * bytes);
    uint8_t* out = storage.data();
    for (uint32_t y = 0; y < buffer.height; ++y) {
        const uint8_t* row = buffer.row(y);
        for (uint32_t x = 0; x < buffer.width; ++x) {
            // Copying three samples as bytes serves 8-bit and 16-bit data alike; output rows
            // follow each other without padding.
            std::memcpy(out, row + size_t(x) * 4 * bytes, 3 * bytes);
            out += 3 * bytes;
        }
    }
    return Codecs::CImageBuffer::fromStorage(buffer.width, buffer.height, 3, buffer.bitsPerSample, std::move(storage));
}


// The three colorants of a matrix-shaper profile as columns (XYZ, D50).
bool colorantMatrix(cmsHPROFILE profile, double matrix[3][3])
{
    const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    for (int column = 0; column < 3; ++column) {
        // The profile owns the returned tag, so nothing is freed here. A missing colorant makes
        // makeLinearConversion fall back to a transform.
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tags[column]));
        if (!xyz)
            return false;
        matrix[0][column] = xyz->X;
        matrix[1][column] = xyz->Y;
        matrix[2][column] = xyz->Z;
    }
    return true;
}

// Inverts a plain 3x3 array; false for a singular matrix.
bool invert(const double m[3][3], double r[3][3])
{
    Colour::CMatrix3 a;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            a[size_t(row * 3 + column)] = m[row][column];
    const std::optional<Colour::CMatrix3> inverse = Colour::inverse(a);
    if (!inverse)
        return false;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            r[row][column] = (*inverse)[size_t(row * 3 + column)];
    return true;
}

// Tables and matrix for a matrix-shaper source (what lcms2 computes for a
// relative colorimetric conversion between two matrix-shaper profiles, as
// plain arithmetic: lcms2's float path evaluates every pixel through its
// pipeline, 100 times slower); an lcms2 transform otherwise.
std::unique_ptr<Image::Private::LinearConversion> makeLinearConversion(const Image::Private& d)
{
    auto conversion = std::make_unique<Image::Private::LinearConversion>();
    const ColorSpace& source = rgbSourceSpace(d.colorSpace);
    auto* from = static_cast<cmsHPROFILE>(source.GetPrivate()->profile.handle());
    auto* to = static_cast<cmsHPROFILE>(linearSpace().GetPrivate()->profile.handle());
    // The lock covers the tag reads as well as the transform creation: cmsReadTag can load and
    // store a tag inside the profile, and the sRGB and linear profiles are shared between images.
    std::lock_guard<std::mutex> lock(Internal::transformCreationMutex());
    double sourceMatrix[3][3];
    double targetMatrix[3][3];
    double targetInverse[3][3];
    const cmsTagSignature curveTags[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    // Short-circuiting matters: each matrix is used only if the steps before it succeeded, and any
    // failure selects the transform path.
    bool tables = cmsIsMatrixShaper(from) && colorantMatrix(from, sourceMatrix) && colorantMatrix(to, targetMatrix)
                  && invert(targetMatrix, targetInverse);
    // ReadPixels has already called pixels() before it enters this function, so the decode is
    // finished and the bit depth is settled.
    const uint32_t maximum = d.pixels().bitsPerSample > 8 ? 65535u : 255u;
    for (int c = 0; c < 3 && tables; ++c) {
        const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(from, curveTags[c]));
        tables = curve != nullptr;
        if (!tables)
            break;
        // One entry for each possible sample, 256 or 65536 in all, lets ReadPixels index with the
        // stored value without a range check.
        conversion->curves[c].resize(maximum + 1);
        for (uint32_t v = 0; v <= maximum; ++v)
            conversion->curves[c][v] = cmsEvalToneCurveFloat(curve, float(v) / float(maximum));
    }
    if (tables) {
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                // The product of the inverted target matrix and the source matrix takes linearised
                // source RGB through XYZ to working RGB in one step, so each pixel costs one 3x3
                // multiplication.
                double value = 0;
                for (int k = 0; k < 3; ++k)
                    value += targetInverse[row][k] * sourceMatrix[k][column];
                conversion->matrix[row][column] = float(value);
            }
        }
        return conversion;
    }
    // Some curves may already be filled when a later one is missing. That does no harm, as
    // ReadPixels uses the tables only when transform is null.
    cmsHTRANSFORM transform = cmsCreateTransform(from, TYPE_RGB_FLT, to, TYPE_RGB_FLT, INTENT_RELATIVE_COLORIMETRIC,
                                                 cmsFLAGS_NOCACHE);
    // ReadPixels sees the null result and reports failure for linear reads of this image.
    if (!transform)
        return nullptr;
    // The deleter ties the lcms2 transform's lifetime to the conversion that holds it.
    conversion->transform.reset(transform, [](void* t) { cmsDeleteTransform(static_cast<cmsHTRANSFORM>(t)); });
    return conversion;
}

} // namespace

// ---- Factory ----

Image::Private* ImageFactory::fill(Image::Private* d, Codecs::CImageBuffer buffer,
                                   std::shared_ptr<const Metadata::Metadata> metadata, const ColorSpace* colorSpace)
{
    d->buffer = std::move(buffer);
    d->metadata = std::move(metadata);
    if (!colorSpace) {
        // The metadata parameter has been moved from, so the test must go through d->metadata.
        const bool raw = d->metadata && d->metadata->IsRaw();
        // Without an explicit space, raw images count as linear working data and others as sRGB.
        // This keeps colorSpace non-null, which ReadPixels and SaveDeduceFormat rely on when they
        // dereference it.
        colorSpace = raw ? Internal::retainedLinearWorking() : Internal::retainedSrgb();
    }
    // Stored without Retain: the reference the caller holds passes to the image.
    d->colorSpace = colorSpace;
    // An image with metadata but no buffer still reports a size; Size() falls back to this value.
    if (!d->buffer.isValid() && d->metadata)
        d->infoSize = d->metadata->GetRGBImageSize();
    return d;
}

Image* ImageFactory::createEncoded(std::vector<uint8_t> encoded, uint32_t width, uint32_t height,
                                   std::shared_ptr<const Metadata::Metadata> metadata, const ColorSpace* colorSpace)
{
    auto d = std::make_unique<Image::Private>();
    // The buffer stays invalid until pixels() decodes the bytes, so the dimensions must come from
    // the caller for Size() to answer without decoding.
    fill(d.get(), Codecs::CImageBuffer(), std::move(metadata), colorSpace);
    d->encoded = std::make_shared<const std::vector<uint8_t>>(std::move(encoded));
    d->encodedWidth = width;
    d->encodedHeight = height;
    return new Image(std::move(d));
}

const Codecs::CImageBuffer& Image::Private::pixels() const
{
    if (encoded) {
        // Concurrent first readers wait for a single decode and then share its buffer. The encoded
        // bytes are kept afterwards, since the getters test them to avoid touching the buffer
        // during a decode.
        std::call_once(decodeOnce, [this] {
            const Codecs::CStatus decoded = Codecs::decodeEncoded(*encoded, {}, buffer);
            if (!decoded.ok()) {
                // Resetting discards any partial output, so readers see an invalid buffer. The
                // call still counts as done, so a failed decode is not tried again.
                buffer = Codecs::CImageBuffer();
                Log("QovFramework", kLogLevelError, "Decoding the kept JPEG failed: %s", decoded.message.c_str());
            }
        });
    }
    return buffer;
}

Image* ImageFactory::create(Codecs::CImageBuffer buffer, std::shared_ptr<const Metadata::Metadata> metadata,
                            const ColorSpace* colorSpace)
{
    auto d = std::make_unique<Image::Private>();
    fill(d.get(), std::move(buffer), std::move(metadata), colorSpace);
    return new Image(std::move(d));
}

TileImage* ImageFactory::createTile(Codecs::CImageBuffer buffer, const ColorSpace* colorSpace)
{
    auto d = std::make_unique<Image::Private>();
    // With no metadata there is no raw case, so a null colour space means sRGB for a tile.
    fill(d.get(), std::move(buffer), nullptr, colorSpace);
    return new TileImage(std::move(d));
}

namespace Internal {

const ColorSpace* retainedSrgb()
{
    // Adds a reference for the receiver, which has to be given back with Release; the shared
    // object keeps its own.
    srgbSpace().Retain();
    return &srgbSpace();
}

const ColorSpace* retainedLinearWorking()
{
    linearSpace().Retain();
    return &linearSpace();
}

bool bufferFromPixelData(const PixelData& pixels, Codecs::CImageBuffer& buffer)
{
    const int channels = PixelData::ChannelCount(pixels.SampleLayout());
    const int bytes = PixelData::BytesPerSample(pixels.GetSampleType());
    // Only buffer 0 is read below, so the samples must be interleaved; a layout or type reported
    // with zero channels or bytes is refused.
    if (pixels.GetStatus() != PixelData::kStatusOK || !pixels.Buffer(0) || channels == 0 || bytes == 0)
        return false;
    const uint32_t width = uint32_t(pixels.Width());
    const uint32_t height = uint32_t(pixels.Height());
    const uint32_t bits = bytes == 1 ? 8 : 16;
    Codecs::CPixelStorage storage;
    Codecs::CStatus status;
    if (!Codecs::CImageBuffer::allocate(width, height, uint32_t(channels), bits, storage, status))
        return false;
    const size_t rowBytes = size_t(width) * size_t(channels) * size_t(bytes);
    for (uint32_t y = 0; y < height; ++y) {
        // Input rows step by the caller's stride, which may include padding; output rows are
        // packed.
        const uint8_t* in = pixels.Buffer(0) + size_t(y) * pixels.Stride();
        uint8_t* out = storage->data() + size_t(y) * rowBytes;
        if (pixels.SampleLayout() == kSampleLayoutARGB32) {
            // 0xAARRGGBB words to R, G, B, A bytes.
            for (uint32_t x = 0; x < width; ++x) {
                uint32_t word;
                // memcpy avoids assuming that the row is aligned for 32-bit access. The word
                // 0x80FF4020 becomes the bytes FF, 40, 20, 80.
                std::memcpy(&word, in + size_t(x) * 4, 4);
                out[x * 4 + 0] = uint8_t(word >> 16);
                out[x * 4 + 1] = uint8_t(word >> 8);
                out[x * 4 + 2] = uint8_t(word);
                out[x * 4 + 3] = uint8_t(word >> 24);
            }
        } else if (pixels.GetSampleType() == kSampleTypeHost16) {
            // White is 32768 in the host's 16-bit samples.
            const size_t count = size_t(width) * size_t(channels);
            for (size_t i = 0; i < count; ++i) {
                uint16_t value;
                std::memcpy(&value, in + i * 2, 2);
                // Values above white are clipped, then scaled with rounding: 16384 gives 32768 and
                // 32768 gives 65535. The largest intermediate, 2147467264, fits in 32 unsigned
                // bits.
                const uint32_t scaled = (uint32_t(std::min<uint16_t>(value, 32768)) * 65535u + 16384u) / 32768u;
                const uint16_t result = uint16_t(scaled);
                std::memcpy(out + i * 2, &result, 2);
            }
        } else {
            std::memcpy(out, in, rowBytes);
        }
    }
    buffer = Codecs::CImageBuffer::fromStorage(width, height, uint32_t(channels), bits, std::move(storage));
    return true;
}

} // namespace Internal

// ---- Image ----

Image::Image(std::unique_ptr<Private> d)
    : m_d(std::move(d))
{
}

Image::~Image() = default;

Qov::Size Image::Size() const
{
    // Kept bytes are tested first, so the size is known without a decode and the buffer is not
    // read while another thread may be filling it. Metadata supplies the size only when there are
    // no pixels.
    if (m_d->encoded)
        return Qov::Size(int(m_d->encodedWidth), int(m_d->encodedHeight));
    if (m_d->buffer.isValid())
        return Qov::Size(int(m_d->buffer.width), int(m_d->buffer.height));
    return m_d->infoSize;
}

int Image::Width() const
{
    return Size().Width();
}

int Image::Height() const
{
    return Size().Height();
}

SampleType Image::GetSampleType() const
{
    if (m_d->encoded)
        return kSampleTypeUInt8; // a JPEG decodes to 8-bit RGB
    if (m_d->buffer.isValid())
        return m_d->buffer.bitsPerSample > 8 ? kSampleTypeUInt16 : kSampleTypeUInt8;
    // Without pixels the metadata's bit depth decides, and 8-bit is reported when there is no
    // metadata.
    return m_d->metadata && m_d->metadata->GetBitsPerSample() > 8 ? kSampleTypeUInt16 : kSampleTypeUInt8;
}

int Image::ChannelCount() const
{
    if (m_d->encoded)
        return 3;
    // Zero stands for an image without pixels; kept JPEG bytes count as pixels above, before any
    // decode.
    return m_d->buffer.isValid() ? int(m_d->buffer.channels) : 0;
}

int Image::PixelSize() const
{
    if (m_d->encoded)
        return 3;
    return m_d->buffer.isValid() ? int(m_d->buffer.channels * m_d->buffer.bytesPerSample()) : 0;
}

bool Image::HasPixels() const
{
    return m_d->hasPixels();
}

bool Image::KeepsEncodedPixels() const
{
    return m_d->encoded != nullptr;
}

bool Image::IsDataDamaged() const
{
    // An image that keeps its bytes decodes on first read, on any thread: its buffer is not read here.
    return m_d->encoded == nullptr && m_d->buffer.damaged;
}

std::shared_ptr<const Metadata::Metadata> Image::GetMetadata() const
{
    return m_d->metadata;
}

std::shared_ptr<Exif> Image::GetExif() const
{
    return m_d->metadata ? m_d->metadata->GetExifRepresentation() : nullptr;
}

const ColorSpace* Image::GetColorSpace() const
{
    return m_d->colorSpace;
}

bool Image::ReadPixels(const Rect& region, PixelFormat format, void* destination, size_t destinationStride,
                       Progress* progress) const
{
    // May trigger the decode, so the first read of an image with kept bytes can be much slower
    // than later ones.
    const Codecs::CImageBuffer& buffer = m_d->pixels();
    // The sums are 64-bit so that an offset near the int limit plus a width cannot wrap and pass
    // the bounds test.
    if (!buffer.isValid() || !destination || region.IsEmpty() || region.X() < 0 || region.Y() < 0
        || int64_t(region.X()) + region.Width() > int64_t(buffer.width)
        || int64_t(region.Y()) + region.Height() > int64_t(buffer.height)) {
        return false;
    }
    const size_t rowValues = size_t(region.Width()) * 3;
    // Three values a pixel, of two or four bytes: a 100-pixel row takes 600 bytes as RGB16 and
    // 1200 as floats. A larger stride is accepted and its padding left alone.
    const size_t rowBytes = rowValues * (format == PixelFormat::RGB16 ? 2 : 4);
    if (destinationStride < rowBytes)
        return false;

    const Image::Private::LinearConversion* linear = nullptr;
    // An image already in the working space needs scaling only. Otherwise the conversion is built
    // once for all threads, and a null result is remembered too, so later linear reads fail
    // without another attempt.
    if (format == PixelFormat::LinearRGBFloat && !m_d->colorSpace->IsLinearWorking()) {
        std::call_once(m_d->linearOnce, [this] { m_d->linear = makeLinearConversion(*m_d); });
        linear = m_d->linear.get();
        if (!linear)
            return false;
    }
    // Three float paths follow: tables and matrix, an lcms2 transform, or plain scaled samples
    // when linear is null.
    cmsHTRANSFORM transform = linear ? static_cast<cmsHTRANSFORM>(linear->transform.get()) : nullptr;
    const bool tables = linear && !transform;
    std::vector<float> rowFloats(format == PixelFormat::RGB16 ? 0 : rowValues);
    auto* out = static_cast<uint8_t*>(destination);
    bool cancelled = false;
    const bool wide = buffer.bitsPerSample > 8;
    for (int y = 0; y < region.Height() && !cancelled; ++y) {
        // Polled at rows 0, 16, 32 and so on. Rows written before a cancel stay in the
        // destination, although the call returns false.
        if (progress && y % kRowsPerProgressPoll == 0 && progress->TestCancel()) {
            cancelled = true;
            break;
        }
        const uint8_t* row = buffer.row(uint32_t(region.Y() + y));
        uint8_t* target = out + size_t(y) * destinationStride;
        if (format == PixelFormat::RGB16) {
            auto* values = reinterpret_cast<uint16_t*>(target);
            for (int x = 0; x < region.Width(); ++x) {
                const size_t base = size_t(region.X() + x) * buffer.channels;
                for (uint32_t c = 0; c < 3; ++c) {
                    // Gray repeats sample 0 in all three outputs; with four channels the alpha
                    // sample is skipped.
                    const size_t index = base + (buffer.channels < 3 ? 0 : c);
                    // Multiplying by 257 maps the 8-bit range exactly onto 16 bits: 255 becomes
                    // 65535 and 128 becomes 32896.
                    values[size_t(x) * 3 + c] = wide ? reinterpret_cast<const uint16_t*>(row)[index]
                                                     : uint16_t(row[index] * 257u);
                }
            }
            continue;
        }
        if (tables) {
            auto* values = reinterpret_cast<float*>(target);
            for (int x = 0; x < region.Width(); ++x) {
                const size_t base = size_t(region.X() + x) * buffer.channels;
                float source[3];
                for (uint32_t c = 0; c < 3; ++c) {
                    const size_t index = base + (buffer.channels < 3 ? 0 : c);
                    // The stored integer is the table index, which is why the tables were sized
                    // from this buffer's bit depth.
                    const uint32_t sample = wide ? reinterpret_cast<const uint16_t*>(row)[index] : row[index];
                    source[c] = linear->curves[c][sample];
                }
                // Results are not clamped, so colours outside the working gamut can come out
                // negative or above 1.
                for (int c = 0; c < 3; ++c) {
                    values[size_t(x) * 3 + c] = linear->matrix[c][0] * source[0] + linear->matrix[c][1] * source[1]
                                                + linear->matrix[c][2] * source[2];
                }
            }
            continue;
        }
        // The row is gathered as floats first, as both remaining paths start from expanded RGB
        // triples.
        for (int x = 0; x < region.Width(); ++x)
            rgbAt(buffer, row, uint32_t(region.X() + x), &rowFloats[size_t(x) * 3]);
        if (transform)
            cmsDoTransform(transform, rowFloats.data(), target, cmsUInt32Number(region.Width()));
        else
            std::memcpy(target, rowFloats.data(), rowBytes);
    }
    return !cancelled;
}

std::unique_ptr<PixelData> Image::GetPixelDataView() const
{
    const Codecs::CImageBuffer& buffer = m_d->pixels();
    // Only plain gray and RGB map to the two layouts named below; images with alpha have no view.
    if (!buffer.isValid() || (buffer.channels != 1 && buffer.channels != 3))
        return nullptr;
    // The view borrows the image's own memory, so it must not outlive the image, and writing
    // through it would change the image. The cast is there because the factory takes mutable
    // pointers.
    void* pixels = const_cast<uint8_t*>(buffer.pixels->data());
    return PixelData::CreateNoOwnership(&pixels, 1, buffer.bitsPerSample > 8 ? kSampleTypeUInt16 : kSampleTypeUInt8,
                                        buffer.channels == 1 ? kSampleLayoutGray : kSampleLayoutRGB, int(buffer.width),
                                        int(buffer.height), buffer.strideBytes);
}

bool Image::GetColorAtPoint(float x, float y, float radius, Color& color) const
{
    const std::vector<float> samples = samplesAround(m_d->pixels(), x, y, radius);
    if (samples.empty())
        return false;
    // Light mixes linearly: average in the linear working space, then
    // express the mean in the colour's space.
    std::vector<float> linear(samples.size());
    // The source space is the one rgbSourceSpace picks, so a gray image with a gray profile is
    // read as sRGB here.
    if (!rgbSourceSpace(m_d->colorSpace).ConvertRGB(samples.data(), linear.data(), samples.size() / 3, linearSpace()))
        return false;
    float rgb[3];
    meanOf(linear, rgb);
    // The colour passed in selects the space of the answer; without a readable one the result is
    // in the linear working space. On failure the colour is left unchanged.
    const ColorSpace* target = color.GetColorSpace<ColorSpace>();
    if (!target || !target->IsValidForReadingData())
        target = &linearSpace();
    float converted[3];
    if (!linearSpace().ConvertRGB(rgb, converted, 1, *target))
        return false;
    color = Color(target, converted[0], converted[1], converted[2]);
    return true;
}

std::optional<float> Image::GetGrayLevelAtPoint(float x, float y, float radius) const
{
    const std::vector<float> samples = samplesAround(m_d->pixels(), x, y, radius);
    if (samples.empty())
        return std::nullopt;
    float rgb[3];
    meanOf(samples, rgb);
    // The weights add up to 1, so white gives 1.0 and pure red 0.2126. They apply to the stored
    // samples as they are, with no conversion to linear light, unlike GetColorAtPoint.
    return 0.2126f * rgb[0] + 0.7152f * rgb[1] + 0.0722f * rgb[2];
}

bool Image::SaveDeduceFormat(const std::string& utf8Path, const Dictionary& options, ImageStatus& status,
                             Progress* progress) const
{
    status.Reset();
    // Decodes kept bytes if needed, so a failed decode is reported here as an image without
    // pixels.
    if (!m_d->pixels().isValid()) {
        status.Set(kImageStatusInvalidArgument, "the image has no pixels to save");
        return false;
    }
    Codecs::CSaveOptions save = Internal::saveOptionsFrom(options, progress);
    if (save.writeExif && m_d->metadata)
        save.exif = m_d->metadata->GetPrivate().codec.exif;
    save.iccProfile = m_d->colorSpace->GetICCProfile();

    // The alpha channel is dropped on a copy; the image itself does not change.
    const Codecs::CStatus result = Codecs::saveImage(utf8Path, withoutAlpha(m_d->pixels()), save);
    Internal::setStatus(status, result);
    if (!result.ok())
        Log("QovFramework", kLogLevelDebug, "Saving %s failed: %s", utf8Path.c_str(), result.message.c_str());
    return result.ok();
}

namespace Internal {

Codecs::CSaveOptions saveOptionsFrom(const Dictionary& options, Progress* progress)
{
    Codecs::CSaveOptions save;
    const Value& quality = options.GetValueForKey(kImageSaveOptionJPEGQuality);
    // An absent key keeps the default quality; given values are forced into range, so 0 becomes 1
    // and 250 becomes 100.
    if (quality.IsValid())
        save.jpegQuality = std::clamp(quality.AsInt(), 1, 100);
    save.tiffCompression = options.GetValueForKey(kImageSaveOptionTIFFCompression).AsBool();
    save.tiffForce8Bits = options.GetValueForKey(kImageSaveOptionTIFFForce8bits).AsBool();
    save.softwareTag = options.GetValueForKey(kImageSaveOptionCustomSoftwareTag).AsString();
    const Value& exifOption = options.GetValueForKey(kImageSaveOptionEXIFData);
    // EXIF is written unless the option is present and false.
    save.writeExif = !exifOption.IsValid() || exifOption.AsBool();
    // The callback keeps the bare pointer, so progress must outlive every use of these options; a
    // null one never cancels.
    save.cancel = [progress] { return progress && progress->TestCancel(); };
    return save;
}

} // namespace Internal

// ---- Images from pixel data ----

namespace {

Image* createFromPixels(const PixelData& pixels, const Exif* exif, const ColorSpace* colorSpace)
{
    Codecs::CImageBuffer buffer;
    if (!Internal::bufferFromPixelData(pixels, buffer))
        return nullptr;
    std::shared_ptr<const Metadata::Metadata> metadata;
    const ColorSpace* space = nullptr;
    // An unreadable space is ignored rather than refused. An accepted one is retained, because the
    // image takes over a reference while the caller keeps its own.
    if (colorSpace && colorSpace->IsValidForReadingData()) {
        colorSpace->Retain();
        space = colorSpace;
    }
    if (exif && !exif->IsEmpty()) {
        // Works on a copy, so the caller's Exif is not altered by the changes below.
        Codecs::CMetadata codec = exif->GetPrivate().parsed;
        codec.exif = exif->GetBytes();
        codec.iccProfile = exif->GetICCProfileBytes();
        // The pixels, not the EXIF data, say what the image is now.
        codec.format = Codecs::EFileFormat::Unknown;
        codec.raw.reset();
        codec.contentId = 0;
        codec.width = buffer.width;
        codec.height = buffer.height;
        codec.bitsPerSample = buffer.bitsPerSample;
        // An explicit space wins over the EXIF's profile; if neither is usable, space stays null
        // and the factory chooses the default.
        if (!space)
            space = exif->GetICCProfileCopy();
        if (space && !space->IsValidForReadingData()) {
            // Only the copy taken from the EXIF can get here, as an explicit space was checked
            // above; its reference is given back.
            space->Release();
            space = nullptr;
        }
        // Keeps the profile in the metadata in step with the colour space the image will use.
        if (space)
            codec.iccProfile = space->GetICCProfile();
        metadata = Internal::makeMetadata(std::move(codec));
    }
    return ImageFactory::create(std::move(buffer), std::move(metadata), space);
}

} // namespace

Image* CreateImageFromPixelData(const PixelData& pixels)
{
    return createFromPixels(pixels, nullptr, nullptr);
}

Image* CreateImageFromPixelData(const PixelData& pixels, const Exif& exif)
{
    return createFromPixels(pixels, &exif, nullptr);
}

Image* CreateImageFromPixelData(const PixelData& pixels, const ColorSpace* colorSpace)
{
    return createFromPixels(pixels, nullptr, colorSpace);
}

Image* CreateImageFromPixelData(const PixelData& pixels, const Exif& exif, const ColorSpace* colorSpace)
{
    return createFromPixels(pixels, &exif, colorSpace);
}

Image* CreateImageFromPixelData(const PixelData& pixels, const std::shared_ptr<const Exif>& exif,
                                const ColorSpace* colorSpace)
{
    // A null pointer is allowed and means no EXIF.
    return createFromPixels(pixels, exif.get(), colorSpace);
}

// ---- Tile images ----

TileImage::~TileImage() = default;

TileImage* TileImage::Create(const PixelData& pixels, const ColorSpace* colorSpace)
{
    Codecs::CImageBuffer buffer;
    if (!Internal::bufferFromPixelData(pixels, buffer))
        return nullptr;
    // The tile takes over this added reference; with null the factory picks sRGB.
    if (colorSpace)
        colorSpace->Retain();
    return ImageFactory::createTile(std::move(buffer), colorSpace);
}

} // namespace Qov
