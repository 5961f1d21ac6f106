// Camera raw decoding with LibRaw (thread-safe build): identification, embedded thumbnails, and
// the full demosaiced image together with the colour data the renderer needs for white balance.

#include "codecInternal.h"
#include "libraryLeakScope.h"
#include "rawBrightness.h"
#include "rawProcessor.h"

#include <QovCodecs/workerPool.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <libraw/libraw.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace Qov::Codecs::Internal {

namespace {

// Registered by decodeRaw(), with `data` pointing at that call's cancel callback. A nonzero return
// makes LibRaw stop its current step with LIBRAW_CANCELLED_BY_CALLBACK, which rawStatus() turns
// into the cancelled status.
int onRawProgress(void* data, LibRaw_progress, int, int)
{
    const auto* cancel = static_cast<const CCancelCallback*>(data);
    return cancelled(*cancel) ? 1 : 0;
}

// LibRaw's default handler prints data errors to stderr; the failure reaches the caller as a status.
void onRawDataError(void*, const char*, const int)
{
}

// Each LibRaw use in this file starts from these settings; decodeRaw() adds its own on top. The
// 16-bit output set here is what its later layout check insists on.
std::unique_ptr<CRawProcessor> makeProcessor()
{
    auto processor = std::make_unique<CRawProcessor>();
    processor->set_dataerror_handler(onRawDataError, nullptr);
    processor->imgdata.params.user_flip = 0; // orientation is recorded, not applied
    processor->imgdata.params.output_bps = 16;
    processor->imgdata.params.use_camera_wb = 1;
    processor->imgdata.params.use_camera_matrix = 1;
    // A raw that needs more memory than this fails in unpack() with LIBRAW_TOO_BIG, reported as
    // TooLarge and not as a damaged file.
    processor->imgdata.params.max_raw_memory_mb = decodeLimits().maxRawMemoryMiB;
    return processor;
}

// `stage` is a past participle that completes the message, as in "camera raw cannot be opened:
// ...". Call it with a real error only: a code not singled out below, success included, comes back
// as Corrupt.
CStatus rawStatus(int error, const char* stage)
{
    if (error == LIBRAW_CANCELLED_BY_CALLBACK) {
        return cancelledStatus();
    }
    if (error == LIBRAW_FILE_UNSUPPORTED) {
        return CStatus::failure(EStatusCode::Unsupported, "camera raw of an unknown camera or format");
    }
    if (error == LIBRAW_UNSUFFICIENT_MEMORY) {
        return CStatus::failure(EStatusCode::OutOfMemory, std::string("not enough memory for the camera raw to be ")
                                                              + stage);
    }
    if (error == LIBRAW_TOO_BIG) {
        return CStatus::failure(EStatusCode::TooLarge, std::string("camera raw too large to be ") + stage);
    }
    return CStatus::failure(EStatusCode::Corrupt,
                            std::string("camera raw cannot be ") + stage + ": " + libraw_strerror(error));
}

// Opens and identifies without unpacking pixels. LibRaw reads from `data` in place, so the bytes
// must stay valid as long as the processor may still read them, through unpack() for a full
// decode.
CStatus openRaw(LibRaw& processor, const uint8_t* data, size_t size)
{
    if (!data || size < 16) {
        return CStatus::failure(EStatusCode::Corrupt, "camera raw is too short");
    }
    // The cast only satisfies open_buffer()'s signature.
    const int error = processor.open_buffer(const_cast<uint8_t*>(data), size);
    if (error != LIBRAW_SUCCESS) {
        return rawStatus(error, "opened");
    }
    const auto& sizes = processor.imgdata.sizes;
    CStatus status;
    // Both the full sensor area, with its masked borders, and the visible picture must pass,
    // before anything sized by them is allocated. The check that fails leaves its reason in
    // `status`.
    if (!checkDimensions(sizes.raw_width, sizes.raw_height, status)
        || !checkDimensions(sizes.width, sizes.height, status)) {
        return status;
    }
    return CStatus::success();
}

// LibRaw's flip code to the EXIF orientation.
uint32_t orientationFromFlip(int flip)
{
    static const uint32_t table[8] = {1, 2, 4, 3, 5, 8, 6, 7};
    // For example flip 5 gives orientation 8 and flip 6 gives 6; a code outside 0 to 7 counts as
    // upright.
    return (flip >= 0 && flip < 8) ? table[flip] : 1;
}

// Camera names, exposure values and date are filled in only where still missing, so values the
// caller already has win. Format, size, orientation and the colour data are overwritten each time,
// which is what lets decodeRaw() call this before and after processing.
void fillFromProcessor(const LibRaw& processor, CMetadata& metadata)
{
    const auto& data = processor.imgdata;
    metadata.format = data.idata.dng_version ? EFileFormat::Dng : EFileFormat::CameraRaw;
    metadata.width = data.sizes.width;
    metadata.height = data.sizes.height;
    metadata.bitsPerSample = 16;
    metadata.orientation = orientationFromFlip(data.sizes.flip);
    if (metadata.make.empty()) {
        metadata.make = data.idata.make;
    }
    if (metadata.model.empty()) {
        metadata.model = data.idata.model;
    }
    if (metadata.lens.empty()) {
        metadata.lens = data.lens.Lens;
    }
    if (!metadata.exposureTimeSeconds && data.other.shutter > 0) {
        metadata.exposureTimeSeconds = data.other.shutter;
    }
    if (!metadata.fNumber && data.other.aperture > 0) {
        metadata.fNumber = data.other.aperture;
    }
    if (!metadata.isoSpeed && data.other.iso_speed > 0) {
        metadata.isoSpeed = int(data.other.iso_speed);
    }
    if (!metadata.focalLengthMm && data.other.focal_len > 0) {
        metadata.focalLengthMm = data.other.focal_len;
    }
    if (!metadata.captureDate && data.other.timestamp > 0) {
        // The raw container stores local camera time without a zone.
        std::tm local{};
        const time_t stamp = data.other.timestamp;
        if (gmtime_r(&stamp, &local)) {
            metadata.captureDate = CDateTime{
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, 0,
                std::nullopt};
        }
    }
    CRawColourData colour;
    // Four camera colours, since a sensor may have a fourth filter. The two matrices run opposite
    // ways: cameraFromXyz has a row per camera colour, srgbFromCamera a column per camera colour.
    for (int i = 0; i < 4; ++i) {
        colour.cameraMultipliers[i] = data.color.cam_mul[i];
        colour.daylightMultipliers[i] = data.color.pre_mul[i];
        for (int j = 0; j < 3; ++j) {
            colour.cameraFromXyz[i][j] = data.color.cam_xyz[i][j];
            colour.srgbFromCamera[j][i] = data.color.rgb_cam[j][i];
        }
    }
    // A DNG describes its own camera space: its matrix wins over LibRaw's table for the body (the D65
    // one preferred when it has two). Other raws use the table.
    if (data.idata.dng_version) {
        constexpr unsigned kD65 = 21;
        const auto& first = data.color.dng_color[0];
        const auto& second = data.color.dng_color[1];
        // An absent matrix is all zeros. Two diagonal entries are tested, so a single zero there
        // does not rule a matrix out.
        const bool secondUsable = second.colormatrix[0][0] != 0.f || second.colormatrix[1][1] != 0.f;
        const bool firstUsable = first.colormatrix[0][0] != 0.f || first.colormatrix[1][1] != 0.f;
        // With illuminants 17 and 21 (D65 in the EXIF light source codes) the second matrix is
        // taken; with 21 and 17, or with no D65 at all, the first. A lone usable matrix is taken
        // whatever its illuminant, and with none the table values copied above stay.
        const auto* chosen = secondUsable && (second.illuminant == kD65 || !firstUsable) ? &second
                             : firstUsable                                               ? &first
                                                                                         : nullptr;
        if (chosen) {
            // The file's camera values are analog balance x camera calibration x colour matrix applied to
            // XYZ; the as-shot neutral is given in that space, so the balance and calibration belong to
            // the matrix (a missing calibration is the identity, a missing balance 1).
            const auto& balance = data.color.dng_levels.analogbalance;
            const auto& calibration = chosen->calibration;
            // One nonzero entry makes the calibration count as present. Multiplying by an all-zero
            // one would wipe out the colour matrix.
            bool calibrated = false;
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) {
                    calibrated = calibrated || calibration[i][j] != 0.f;
                }
            }
            for (int i = 0; i < 3; ++i) {
                // The balance scales a whole row: 2 for colour 0 doubles the three entries of row
                // 0. Zero, negative or non-finite values fall back to 1.
                const float gain = balance[i] > 0.f && std::isfinite(balance[i]) ? balance[i] : 1.f;
                for (int j = 0; j < 3; ++j) {
                    double value = 0;
                    for (int k = 0; k < 3; ++k) {
                        const double c = calibrated ? calibration[i][k] : (i == k ? 1.0 : 0.0);
                        value += c * chosen->colormatrix[k][j];
                    }
                    colour.cameraFromXyz[i][j] = float(gain * value);
                }
            }
            // Balance and calibration are applied to three colours only; the fourth row is taken
            // from the colour matrix as it is.
            for (int j = 0; j < 3; ++j) {
                colour.cameraFromXyz[3][j] = chosen->colormatrix[3][j];
            }
        }
    }
    // LibRaw marks a missing as-shot balance with a non-positive first multiplier.
    colour.asShotKnown = data.color.cam_mul[0] > 0 && data.color.cam_mul[1] > 0;
    colour.blackLevel = data.color.black;
    colour.whiteLevel = data.color.maximum;
    colour.cfaPattern = data.idata.filters;
    // The length is bounded by the array, so a description that fills it without a terminator is
    // not read past its end.
    colour.cfaColours = std::string(data.idata.cdesc, strnlen(data.idata.cdesc, sizeof(data.idata.cdesc)));
    metadata.raw = colour;
}

} // namespace

// Keeps an identified processor alive between openIdentifiedRaw() and decodeRaw(), so the file
// need not be opened twice. The bytes it was opened from must outlive it.
struct COpenedRaw
{
    std::unique_ptr<CRawProcessor> processor;
};

// Defined after COpenedRaw because delete needs the complete type to run the processor's
// destructor.
void COpenedRawDeleter::operator()(COpenedRaw* raw) const
{
    delete raw;
}

// Returns null when the data cannot be opened, has refused dimensions, or holds no raw frame and
// is not a DNG. `dng` is written only once the opening succeeded, so a caller should initialise
// it.
COpenedRawPtr openIdentifiedRaw(const uint8_t* data, size_t size, bool& dng)
{
    auto processor = makeProcessor();
    if (!openRaw(*processor, data, size).ok()) {
        return nullptr;
    }
    dng = processor->imgdata.idata.dng_version != 0;
    if (processor->imgdata.idata.raw_count == 0 && !dng) {
        return nullptr;
    }
    return COpenedRawPtr(new COpenedRaw{std::move(processor)});
}

bool identifyRaw(const uint8_t* data, size_t size, bool& dng)
{
    return openIdentifiedRaw(data, size, dng) != nullptr;
}

void readRawInfo(const COpenedRaw& raw, CMetadata& metadata)
{
    fillFromProcessor(*raw.processor, metadata);
}

// Works from a path and, unlike openIdentifiedRaw(), does not check the dimensions. `dng` is left
// alone when the file cannot be opened, and such failures are not remembered; an opened file that
// turns out not to be a raw is.
bool identifyRawFile(const std::string& path, bool& dng)
{
    // An open asks this twice of the same file (its format, then whether it is a plain TIFF), and
    // each answer costs a processor of 750 KiB made and cleared: the last answer is kept for the
    // same file unchanged, the same path, inode, size and change times.
    struct CIdentified
    {
        std::string path;
        struct stat file = {};
        bool raw = false;
        bool dng = false;
    };
    // The mutex guards `last` and is not held while LibRaw opens the file, so threads asking about
    // different files do not wait for each other; the last to finish sets the remembered answer.
    static std::mutex lastMutex;
    static CIdentified last;
    // The change time is compared as well because a rewrite can restore the modification time but
    // still moves the change time.
    const auto sameFile = [](const struct stat& a, const struct stat& b) {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
               && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
               && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
    };
    struct stat before = {};
    // Only regular files take part in the cache. The non-empty path also keeps the initial, empty
    // `last` from matching.
    const bool known = !path.empty() && ::stat(path.c_str(), &before) == 0 && S_ISREG(before.st_mode);
    if (known) {
        const std::lock_guard lock(lastMutex);
        if (last.path == path && sameFile(last.file, before)) {
            dng = last.dng;
            return last.raw;
        }
    }
    // LibRaw reads only the parts of the file it needs to identify it.
    auto processor = makeProcessor();
    if (path.empty() || processor->open_file(path.c_str()) != LIBRAW_SUCCESS) {
        return false;
    }
    dng = processor->imgdata.idata.dng_version != 0;
    const bool raw = processor->imgdata.idata.raw_count > 0 || dng;
    struct stat after = {};
    // The file is looked at again after identification: if it changed meanwhile, the answer may
    // belong to neither version and is returned but not kept.
    if (known && ::stat(path.c_str(), &after) == 0 && sameFile(before, after)) {
        const std::lock_guard lock(lastMutex);
        last = {path, after, raw, dng};
    }
    return raw;
}

// On failure `metadata` is left as it was.
CStatus readRawInfo(const uint8_t* data, size_t size, CMetadata& metadata)
{
    auto processor = makeProcessor();
    CStatus status = openRaw(*processor, data, size);
    if (status.ok()) {
        fillFromProcessor(*processor, metadata);
    }
    return status;
}

// `minLongSide` and `cancel` apply to a JPEG preview only; a bitmap preview is copied at its full
// size.
CStatus decodeRawThumbnail(const uint8_t* data, size_t size, uint32_t minLongSide, const CCancelCallback& cancel,
                           CImageBuffer& image)
{
    auto processor = makeProcessor();
    CStatus status = openRaw(*processor, data, size);
    if (!status.ok()) {
        return status;
    }
    if (processor->imgdata.thumbnail.tlength == 0) {
        return CStatus::failure(EStatusCode::Unsupported, "camera raw has no embedded preview");
    }
    int error = processor->unpack_thumb();
    if (error != LIBRAW_SUCCESS) {
        return rawStatus(error, "read (preview)");
    }
    libraw_processed_image_t* thumb = processor->dcraw_make_mem_thumb(&error);
    if (!thumb) {
        // A null result with no error code still has to be reported as a failure, hence the
        // substitute code.
        return rawStatus(error ? error : LIBRAW_UNSPECIFIED_ERROR, "read (preview)");
    }
    // LibRaw allocated this block, so its own function must free it; the holder does so on every
    // return below.
    std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> holder(thumb,
                                                                                          LibRaw::dcraw_clear_mem);
    if (thumb->type == LIBRAW_IMAGE_JPEG) {
        uint32_t width = 0;
        uint32_t height = 0;
        status = readJpegHeader(thumb->data, thumb->data_size, width, height);
        if (!status.ok()) {
            return status;
        }
        return decodeJpeg(thumb->data, thumb->data_size, jpegScaleForLongSide(width, height, minLongSide), cancel,
                          image);
    }
    if (thumb->type == LIBRAW_IMAGE_BITMAP && thumb->colors == 3 && thumb->bits == 8) {
        // Computed in 64 bits: 65535 x 65535 x 3 is about 12.9 billion, past 32 bits. A 160 x 120
        // preview needs 57600 bytes.
        const uint64_t bytes = uint64_t(thumb->width) * thumb->height * 3;
        if (bytes > thumb->data_size) {
            return CStatus::failure(EStatusCode::Corrupt, "camera raw preview is shorter than its size");
        }
        CPixelStorage storage;
        if (!CImageBuffer::allocate(thumb->width, thumb->height, 3, 8, storage, status)) {
            return status;
        }
        std::memcpy(storage->data(), thumb->data, bytes);
        image = CImageBuffer::fromStorage(thumb->width, thumb->height, 3, 8, std::move(storage));
        return CStatus::success();
    }
    return CStatus::failure(EStatusCode::Unsupported, "camera raw preview has an unsupported layout");
}

// Passing no opened raw makes the other overload open `data` itself.
CStatus decodeRaw(const uint8_t* data, size_t size, bool halfSize, bool linear, bool defaultBrightness,
                  const CCancelCallback& cancel, CImageBuffer& image, CMetadata& metadata)
{
    return decodeRaw(nullptr, data, size, halfSize, linear, defaultBrightness, cancel, image, metadata);
}

// Runs LibRaw's steps in their required order: settings, open, unpack, process, copy out. `image`
// is assigned only once the pixels are complete, while `metadata` may already be filled when a
// later step fails.
CStatus decodeRaw(COpenedRawPtr opened, const uint8_t* data, size_t size, bool halfSize, bool linear,
                  bool defaultBrightness, const CCancelCallback& cancel, CImageBuffer& image, CMetadata& metadata)
{
    // The half size is read when the file is opened; the other settings only when it is processed.
    const bool reuse = opened && !halfSize;
    // Reuse takes the processor out of `opened`, leaving it empty. `data` must then be the same
    // bytes it was opened from, as they are not opened or checked again.
    auto processor = reuse ? std::move(opened->processor) : makeProcessor();
    auto& params = processor->imgdata.params;
    params.half_size = halfSize ? 1 : 0;
    // Gamma power and toe slope of 1 give a straight curve, and LibRaw's brightening is off, so
    // the levels stay proportional to light.
    if (linear) {
        params.gamm[0] = 1.0;
        params.gamm[1] = 1.0;
        params.no_auto_bright = 1;
    }
    // `cancel` is borrowed by address, so it must stay alive through the LibRaw steps below.
    processor->set_progress_handler(onRawProgress, const_cast<CCancelCallback*>(&cancel));
    CStatus status = reuse ? CStatus::success() : openRaw(*processor, data, size);
    if (!status.ok()) {
        return status;
    }
    processor->decodeInParallel(data, size);
    // Filled before unpacking, so the caller has the camera data even if the pixels turn out to be
    // damaged.
    fillFromProcessor(*processor, metadata);
    int error = LIBRAW_SUCCESS;
    {
        // LibRaw 0.20 throws out of a corrupt lossy-JPEG DNG tile past its
        // jpeg_destroy_decompress and loses the decompressor.
        const CLibraryLeakScope libRawLeaks;
        error = processor->unpack();
    }
    if (error != LIBRAW_SUCCESS) {
        return rawStatus(error, "unpacked");
    }
    processor->prepareImage();
    processor->fuseIntoLinearCopy();
    error = processor->dcraw_process();
    if (error != LIBRAW_SUCCESS) {
        return rawStatus(error, "demosaiced");
    }
    int width = 0;
    int height = 0;
    int colours = 0;
    int bits = 0;
    processor->get_mem_image_format(&width, &height, &colours, &bits);
    // The size is the one after processing, so half size shows here. Raws that do not come out as
    // three 16-bit channels are refused, since the buffer and the copies below assume six bytes a
    // pixel.
    if (width <= 0 || height <= 0 || colours != 3 || bits != 16) {
        return CStatus::failure(EStatusCode::Unsupported, "camera raw decodes to an unsupported layout");
    }
    CPixelStorage storage;
    if (!CImageBuffer::allocate(uint32_t(width), uint32_t(height), 3, 16, storage, status)) {
        return status;
    }
    // When the linear copy is delivered directly, LibRaw's finishing and copying are skipped. Both
    // routes write rows of width x 6 bytes without padding: 6000 pixels take 36000.
    if (!processor->copyLinearImage(reinterpret_cast<uint16_t*>(storage->data()), size_t(width) * 6)) {
        processor->finishPixels();
        error = processor->copy_mem_image(storage->data(), width * 6, 0);
        if (error != LIBRAW_SUCCESS) {
            return rawStatus(error, "copied");
        }
    }
    if (defaultBrightness) {
        auto* levels = reinterpret_cast<uint16_t*>(storage->data());
        const size_t pixelCount = size_t(width) * size_t(height);
        // LibRaw leaves a sentinel far below zero where a file gives no baseline exposure.
        const float baseline = processor->imgdata.color.dng_levels.baseline_exposure;
        // A NaN fails both comparisons and so counts as no baseline, which leaves the gain to the
        // histogram alone.
        const bool hasBaseline = processor->imgdata.idata.dng_version && baseline > -10.f && baseline < 10.f;
        // The gain is measured over the whole picture before any level is changed. A white point
        // at bin 2048 of 8192 gives 4, and a baseline of 1 EV doubles that to 8.
        applyRawGain(levels, pixelCount, defaultRawGain(levels, pixelCount, hasBaseline ? baseline : 0.0));
    }
    image = CImageBuffer::fromStorage(uint32_t(width), uint32_t(height), 3, 16, std::move(storage));
    // The as-shot multipliers after processing are the ones applied to the image.
    fillFromProcessor(*processor, metadata);
    // The call above wrote LibRaw's own sizes again, so the dimensions of the delivered image are
    // set after it.
    metadata.width = uint32_t(width);
    metadata.height = uint32_t(height);
    // The library's own pictures (two or three times this one) are given back off this thread.
    releaseInBackground([held = std::shared_ptr<CRawProcessor>(std::move(processor))] {});
    return CStatus::success();
}

} // namespace Qov::Codecs::Internal
