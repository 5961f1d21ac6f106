// One libFuzzer entry per decoder of the codec layer; the target is chosen by a QOV_FUZZ_* define.
// Seeds: the photos in tests/data/photos. Each input must give a status, never a crash or a leak.

#include <QovCodecs/codecs.h>
#include <QovCodecs/colourProfile.h>

#include "codecInternal.h"

#include <cstdio>
#include <string>
#include <unistd.h>

using namespace Qov::Codecs;

// Lowers the process-wide decode limits once, before the first input, and then hands each input's
// bytes straight to the decoder compiled in. Outputs are fresh locals on each run, so the limits
// are the only state set here that carries over between inputs. Returned statuses are ignored,
// since refusing bad data is a normal result.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Lower caps keep single inputs within the fuzzer's memory budget.
    CDecodeLimits limits;
    limits.maxSideLength = 8192;
    // The pixel cap binds before the side cap on squarish images: 4096 x 4096 just fits, while
    // 8192 x 8192 is four times too many.
    limits.maxPixels = 16u * 1024 * 1024;
    limits.maxRawMemoryMiB = 256;
    setDecodeLimits(limits);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CImageBuffer image;
    CMetadata metadata;
    // Empty, so a decoder must test it before polling: calling an empty std::function throws.
    const CCancelCallback never;
#if defined(QOV_FUZZ_JPEG)
    uint32_t width = 0;
    uint32_t height = 0;
    Internal::readJpegHeader(data, size, width, height);
    Internal::decodeJpeg(data, size, size % 2 ? 8 : 1, never, image);
#elif defined(QOV_FUZZ_TIFF)
    Internal::readTiffInfo(data, size, metadata);
    Internal::decodeTiff(data, size, size % 2 ? 0 : 64, never, image);
#elif defined(QOV_FUZZ_RAW)
    // Options derive from the length, so an input replays identically: 7 bytes sets all three
    // flags, 4 only the last two, 9 only the first.
    Internal::decodeRaw(data, size, size % 2 == 1, size % 3 == 1, size % 3 == 1, never, image, metadata);
#elif defined(QOV_FUZZ_RAWTHUMB)
    Internal::decodeRawThumbnail(data, size, 256, never, image);
#elif defined(QOV_FUZZ_METADATA)
    readMetadata(data, size, metadata);
    CMetadata fromBlob;
    metadataFromExif(std::vector<uint8_t>(data, data + size), fromBlob);
    std::vector<uint8_t> preview;
    Internal::largestExifPreview(data, size, 64, preview);
#elif defined(QOV_FUZZ_XMP)
    std::vector<uint8_t> exif;
    exifFromXmp(std::string(reinterpret_cast<const char*>(data), size), 100, 100, exif);
#elif defined(QOV_FUZZ_ICC)
    const CColourProfile profile = CColourProfile::fromIcc(data, size);
    if (profile.isValidForReadingData()) {
        // Two RGB pixels, six bytes in one row.
        const CImageBuffer pixel = CImageBuffer::fromStorage(2, 1, 3, 8, std::vector<uint8_t>{0, 128, 255, 255, 0, 64});
        std::vector<float> linear;
        if (profile.toLinearWorking(pixel, linear)) {
            profile.fromLinearWorking(linear.data(), 2, 1, 16, image);
        }
    }
#elif defined(QOV_FUZZ_LOADINFO)
    loadInfoFromMemory(data, size, {}, metadata);
#elif defined(QOV_FUZZ_LOADSMALL)
    loadSmallFromMemory(data, size, {}, image, metadata);
#elif defined(QOV_FUZZ_LOADFULL)
    loadFullFromMemory(data, size, {}, image, metadata);
#endif
    return 0;
}
