/*
 * Turns the photo host's record into an engine image and a finished render back into the record.
 * load() reads the record, checks its geometry and byte count, lays a pixel view over the record's
 * buffer and makes the image from that, with metadata and colour profile where they are usable.
 * save() checks the render, packs its rows without padding and writes the record. The record's
 * exit code follows the outcome: 3 after a good read, 0 for a render handed back, -1 for a
 * failure.
 */
#include "PSHelper.h"

#include <loggerSupport/qovLog.h>
#include <photoshopRecord/PhotoshopClientDataStructure.h>

#include <Qov/ColorSpace.h>
#include <Qov/Exif.h>
#include <Qov/ImageLoading.h>
#include <Qov/XmpHelpers.h>
#include <Qov/PixelData.h>

#include <cstring>
#include <limits>
#include <vector>

namespace PSHelper {

namespace {

using Record = QOV_ztnv7::PhotoshopClientDataStructure;

// The largest side the engine takes; anything bigger is a hostile record.
constexpr int64_t kMaxSide = 1 << 20;

// Both directions use this check before any size is computed. At the limit of 1 << 20 a side and
// 16 bits, an image has 2^40 x 48 bits, which fits in 64 bits but not in 32, so callers widen
// before they multiply.
bool isAcceptedGeometry(int32_t width, int32_t height, int32_t depth)
{
    return (depth == 8 || depth == 16) && width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
}

// Tries with the ICC profile first. When there is no profile, it is not valid for reading, or no
// image came of it, the image is made without one, so a bad profile does not cost the picture.
// Null metadata just leaves out the Exif argument. The caller takes the returned pointer.
Qov::Image* createImage(const Qov::PixelData& pixels, const std::shared_ptr<const Qov::Metadata::Metadata>& metadata,
                        const std::string& icc)
{
    const std::shared_ptr<Qov::Exif> exif = metadata ? metadata->GetExifRepresentation() : nullptr;
    Qov::Image* image = nullptr;
    if (!icc.empty()) {
        auto* colorSpace = new Qov::ColorSpace(icc.data(), icc.size());
        if (colorSpace->IsValidForReadingData()) {
            LOG_D("ICC color profile is taken from photoshop data");
            image = exif ? Qov::CreateImageFromPixelData(pixels, *exif, colorSpace)
                         : Qov::CreateImageFromPixelData(pixels, colorSpace);
        }
        // Gives back the reference from new, whether or not the profile was used.
        colorSpace->Release();
    }
    if (!image)
        image = exif ? Qov::CreateImageFromPixelData(pixels, *exif) : Qov::CreateImageFromPixelData(pixels);
    return image;
}

// Bits per sample of the host's pixel file for a render's sample type; 0
// for a type the host does not take.
int32_t handBackDepth(Qov::SampleType type)
{
    switch (type) {
    case Qov::kSampleTypeUInt8:
        return 8;
    case Qov::kSampleTypeHost16:
        return 16;
    default:
        return 0;
    }
}

// Drops the pixels before saving, so the host does not find a failure code beside an image. The
// result of save() is not looked at, since the answer is false either way; callers return it
// directly.
bool writeFailure(Record& record)
{
    record.setExitCode(-1);
    record.clearImage();
    record.save();
    return false;
}

} // namespace

std::shared_ptr<const Qov::Metadata::Metadata> createMetadataFromPhotoshopData(const Record& record)
{
    const std::string xmp = record.exif();
    const std::string icc = record.iccProfile();
    Qov::Exif exif;
    // A null result here is not fatal: load() still makes the image, without Exif.
    if (!Qov::XmpHelpers::CreateFakeExifFromBuffer(xmp.data(), xmp.size(), reinterpret_cast<const uint8_t*>(icc.data()),
                                                   icc.size(), record.width(), record.height(), exif)) {
        LOG_E("Cannot create Exif from Photoshop xmp data, trying to get specific exif tags from xmp");
        return nullptr;
    }
    return Qov::Metadata::Metadata::CreateMetadata_Legacy(exif);
}

QovImageProxyPtr load(Record& record)
{
    if (!record.readWhole()) {
        LOG_E("Cannot deserialize data from photoshop structure");
        return QovImageProxyPtr();
    }
    // Set in memory only; load() does not save the record. The failures below leave it at 3, while
    // a failed read leaves the code as it was.
    record.setExitCode(3);
    const int32_t width = record.width();
    const int32_t height = record.height();
    const int32_t depth = record.depth();
    if (!isAcceptedGeometry(width, height, depth)) {
        LOG_E("The host's image has no usable size: " << width << " x " << height << ", " << depth << " bits");
        return QovImageProxyPtr();
    }
    // The pixel view gets a bare pointer and a stride, not a length, so a buffer shorter than the
    // geometry says would be read past its end. The exact size is therefore checked first.
    const uint64_t expected = Record::pixelFileBytes(width, height, depth);
    if (!record.hasImage() || record.pixels().size() != expected) {
        LOG_E("Image is null in photoshop structure");
        return QovImageProxyPtr();
    }
    // Three samples a pixel: a width of 100 gives 300 bytes a row at 8 bits and 600 at 16.
    const uint64_t stride = uint64_t(width) * uint64_t(depth) * 3 / 8;
    // The view does not own these bytes, so the record must keep its buffer while the view is in
    // use.
    void* buffers[] = {const_cast<uint8_t*>(record.pixels().data())};
    const std::unique_ptr<Qov::PixelData> pixels =
        Qov::PixelData::CreateNoOwnership(buffers, 1, depth == 8 ? Qov::kSampleTypeUInt8 : Qov::kSampleTypeHost16,
                                          Qov::kSampleLayoutRGB, width, height, static_cast<size_t>(stride));
    ASSERT_X_RETURN_VALUE(pixels, "Pixel data is not created", QovImageProxyPtr());
    ASSERT_X_RETURN_VALUE(pixels->GetStatus() == Qov::PixelData::kStatusOK, "Pixel data is not valid",
                          QovImageProxyPtr());

    Qov::Image* image = createImage(*pixels, createMetadataFromPhotoshopData(record), record.iccProfile());
    ASSERT_X_RETURN_VALUE(image, "Image is not created", QovImageProxyPtr());
    return QovImageProxyPtr(new CQovImageProxy(image));
}

bool save(const PixelDataPtr& rendered, Record& record)
{
    if (!rendered || rendered->GetStatus() != Qov::PixelData::kStatusOK)
        return writeFailure(record);
    const Qov::PixelData& pixels = *rendered;
    const int32_t depth = handBackDepth(pixels.GetSampleType());
    const int width = pixels.Width();
    const int height = pixels.Height();
    // The copy below reads Buffer(0) as interleaved RGB, so planar or other layouts are refused
    // here.
    if (depth == 0 || pixels.BufferCount() != 1 || pixels.SampleLayout() != Qov::kSampleLayoutRGB
        || !isAcceptedGeometry(width, height, depth)) {
        LOG_E("The render cannot go back to the host: sample type " << int(pixels.GetSampleType()) << ", layout "
                                                                    << pixels.SampleLayout() << ", " << width << " x "
                                                                    << height);
        return writeFailure(record);
    }
    const uint64_t rowBytes = uint64_t(width) * uint64_t(depth) * 3 / 8;
    // With a shorter stride each copy would run into the next row, and the last one past the
    // buffer.
    if (pixels.Stride() < rowBytes) {
        LOG_E("The render's rows are shorter than its width");
        return writeFailure(record);
    }
    // The host's buffer has no row padding. With width 5 at 8 bits and a stride of 16, rowBytes is
    // 15 and row 2 moves from offset 32 to offset 30.
    std::vector<uint8_t> packed(rowBytes * uint64_t(height));
    for (int row = 0; row < height; ++row)
        std::memcpy(packed.data() + rowBytes * uint64_t(row), pixels.Buffer(0) + pixels.Stride() * size_t(row),
                    rowBytes);
    if (!record.setImage(width, height, depth, std::move(packed)))
        return writeFailure(record);
    // Must come before save() so that the written record carries it. If the save fails, -1 is set
    // in memory only and no second write is tried.
    record.setExitCode(0);
    if (record.save())
        return true;
    record.setExitCode(-1);
    return false;
}

} // namespace PSHelper
