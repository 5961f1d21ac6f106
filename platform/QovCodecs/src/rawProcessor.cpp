#include "rawProcessor.h"

#include "parallelRanges.h"

#include <QovCodecs/bayerDemosaic.h>

#include <algorithm>
#include <array>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <sys/mman.h>
#include <vector>

namespace Qov::Codecs::Internal {

namespace {

inline int clipLevel(int value)
{
    return value < 0 ? 0 : (value > 65535 ? 65535 : value);
}

inline uint16_t clip16(int value)
{
    return uint16_t(clipLevel(value));
}

// One block of whole pixels of four 16-bit levels: the largest level of each channel and the sum of
// each channel's levels above its black (none below it), as the library's loop counts them.
void wholePixelBlock(const uint16_t (*corner)[4], size_t pitch, unsigned rows, unsigned columns, const int black[4],
                     int most[4], unsigned sum[4])
{
#if defined(__SSE2__)
    if (std::all_of(black, black + 4, [](int level) { return level >= 0 && level <= 65535; })) {
        // Two pixels a register. Unsigned 16-bit maxima from saturating arithmetic (SSE2 has no
        // unsigned max); a level less its black, saturated at zero, is the library's max(level - black, 0).
        const __m128i blacks = _mm_set_epi16(short(black[3]), short(black[2]), short(black[1]), short(black[0]),
                                             short(black[3]), short(black[2]), short(black[1]), short(black[0]));
        const __m128i zero = _mm_setzero_si128();
        __m128i largest = zero;
        __m128i sums = zero;
        const auto maxU16 = [](__m128i a, __m128i b) { return _mm_adds_epu16(_mm_subs_epu16(a, b), b); };
        for (unsigned y = 0; y < rows; ++y) {
            const uint16_t* levels = corner[size_t(y) * pitch];
            unsigned x = 0;
            for (; x + 2 <= columns; x += 2) {
                const __m128i two = _mm_loadu_si128(reinterpret_cast<const __m128i*>(levels + size_t(x) * 4));
                largest = maxU16(largest, two);
                const __m128i above = _mm_subs_epu16(two, blacks);
                sums = _mm_add_epi32(sums,
                                     _mm_add_epi32(_mm_unpacklo_epi16(above, zero), _mm_unpackhi_epi16(above, zero)));
            }
            if (x < columns) {
                const __m128i one = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(levels + size_t(x) * 4));
                largest = maxU16(largest, one);
                sums = _mm_add_epi32(sums, _mm_unpacklo_epi16(_mm_subs_epu16(one, blacks), zero));
            }
        }
        largest = maxU16(largest, _mm_srli_si128(largest, 8));
        alignas(16) uint16_t largestLevels[8];
        alignas(16) uint32_t channelSums[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(largestLevels), largest);
        _mm_store_si128(reinterpret_cast<__m128i*>(channelSums), sums);
        for (int c = 0; c < 4; ++c) {
            most[c] = largestLevels[c];
            sum[c] = channelSums[c];
        }
        return;
    }
#endif
    for (unsigned y = 0; y < rows; ++y) {
        const auto* pixel = corner + size_t(y) * pitch;
        for (unsigned x = 0; x < columns; ++x) {
            for (int c = 0; c < 4; ++c) {
                const int value = pixel[x][c];
                most[c] = std::max(most[c], value);
                sum[c] += unsigned(std::max(value - black[c], 0));
            }
        }
    }
}

// Maps a fresh block's pages on all cores. The library clears and fills the picture it is given on
// one thread, and its first write to each page has the system clear the page, which on one thread
// takes longer than the copy itself. A part a huge page: the system grants those whole, so threads
// touching one huge page would wait on each other.
void mapPagesInParallel(void* memory, size_t bytes)
{
    constexpr size_t kPage = 4096;
    constexpr size_t kHugePage = size_t(2) << 20;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(memory);
    const uintptr_t end = begin + bytes;
    const uintptr_t firstHuge = begin & ~uintptr_t(kHugePage - 1);
    const size_t parts = (end - firstHuge + kHugePage - 1) / kHugePage;
    forEachPartOf(parts, parts, [&](size_t part, size_t, size_t) {
        const uintptr_t from = std::max(begin, firstHuge + part * kHugePage);
        const uintptr_t to = std::min(end, firstHuge + (part + 1) * kHugePage);
        for (uintptr_t page = from; page < to; page = (page & ~uintptr_t(kPage - 1)) + kPage)
            *reinterpret_cast<volatile uint8_t*>(page) = 0;
    });
}

} // namespace

void adviseHugePages(void* memory, size_t bytes)
{
    if (!memory || bytes < (size_t(4) << 20))
        return;
    const uintptr_t start = reinterpret_cast<uintptr_t>(memory) & ~uintptr_t(4095);
    const uintptr_t end = reinterpret_cast<uintptr_t>(memory) + bytes;
    ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

CRawProcessor::CRawProcessor()
    : LibRaw(LIBRAW_OPTIONS_NONE)
{
    // LibRaw calls it in place of its own demosaic for every mosaic of 2 x 2 or 8 x 2 pixels, after
    // the black level, white balance and the folding of the second green into the first.
    callbacks.interpolate_bayer_cb = &CRawProcessor::interpolateBayer;
    callbacks.pre_scalecolors_cb = &CRawProcessor::measureWhiteBalance;
}

void CRawProcessor::measureWhiteBalance(void* processor)
{
    auto* self = static_cast<CRawProcessor*>(processor);
    auto& params = self->imgdata.params;
    if (!self->measureBalanceInParallel())
        return;
    // The library keeps the daylight balance now set to the measured one: it is told to measure
    // nothing, until its white balance is done (scale_colors_loop).
    self->m_balanceSetAside = true;
    self->m_autoBalance = params.use_auto_wb;
    self->m_cameraBalance = params.use_camera_wb;
    params.use_auto_wb = 0;
    params.use_camera_wb = 0;
}

bool CRawProcessor::measureBalanceInParallel()
{
    const auto& params = imgdata.params;
    auto& colour = imgdata.color;
    const auto& sizes = imgdata.sizes;
    // When the library measures: asked to, or asked for the camera's balance where the camera
    // recorded none (LibRaw marks that -1, or leaves it 0 unless told to fall back on daylight). A
    // balance the user gave, or a white level too low for the library's test of clipped pixels,
    // stays with the library.
    const bool noCameraBalance =
        colour.cam_mul[0] < -0.5f
        || (colour.cam_mul[0] <= 0.00001f
            && !(params.raw_processing_options & LIBRAW_PROCESSING_CAMERAWB_FALLBACK_TO_DAYLIGHT));
    const bool measures = params.use_auto_wb || (params.use_camera_wb && noCameraBalance);
    if (!measures || params.user_mul[0] != 0.f || colour.maximum < 25 || !imgdata.image)
        return false;
    const unsigned top = params.greybox[1];
    const unsigned left = params.greybox[0];
    const unsigned bottom = std::min<unsigned>(params.greybox[1] + params.greybox[3], sizes.height);
    const unsigned right = std::min<unsigned>(params.greybox[0] + params.greybox[2], sizes.width);
    if (top >= bottom || left >= right)
        return false;
    const unsigned filters = imgdata.idata.filters;
    const int shrink = libraw_internal_data.internal_output_params.shrink;
    const int clipped = int(colour.maximum) - 25;
    const int black[4] = {int(colour.cblack[0]), int(colour.cblack[1]), int(colour.cblack[2]), int(colour.cblack[3])};
    const auto* image = imgdata.image;
    // The library's sums of 8 x 8 blocks with no clipped sample: whole numbers, so the parts' totals
    // add up to its own in any order.
    const size_t blockRows = (bottom - top + 7) / 8;
    const size_t parts = rowPartCount(blockRows, size_t(right - left) * 8);
    std::vector<std::array<uint64_t, 8>> partSums(parts, std::array<uint64_t, 8>{});
    forEachPartOf(blockRows, parts, [&](size_t part, size_t firstBlockRow, size_t endBlockRow) {
        std::array<uint64_t, 8>& total = partSums[part];
        for (size_t blockRow = firstBlockRow; blockRow < endBlockRow; ++blockRow) {
            const unsigned row = top + unsigned(blockRow) * 8;
            const unsigned rowEnd = std::min(row + 8, bottom);
            for (unsigned col = left; col < right; col += 8) {
                const unsigned colEnd = std::min(col + 8, right);
                if (!filters) {
                    // Whole pixels: a block counts when none of its samples is clipped; then
                    // each of the four channels counts every pixel.
                    int most[4] = {};
                    unsigned sum[4] = {};
                    wholePixelBlock(image + size_t(row) * sizes.width + col, sizes.width, rowEnd - row,
                                    colEnd - col, black, most, sum);
                    if (std::max(std::max(most[0], most[1]), std::max(most[2], most[3])) > clipped)
                        continue;
                    const unsigned count = (rowEnd - row) * (colEnd - col);
                    for (int c = 0; c < 4; ++c) {
                        total[size_t(c)] += sum[c];
                        total[size_t(c) + 4] += count;
                    }
                    continue;
                }
                unsigned sum[8] = {};
                bool skip = false;
                // A mosaic: one sample a photosite, of its colour.
                for (unsigned y = row; y < rowEnd && !skip; ++y) {
                    for (unsigned x = col; x < colEnd; ++x) {
                        const int channel = fcol(int(y), int(x));
                        const int value = image[(y >> shrink) * sizes.iwidth + (x >> shrink)][channel];
                        if (value > clipped) {
                            skip = true;
                            break;
                        }
                        sum[channel] += unsigned(std::max(value - black[channel], 0));
                        ++sum[channel + 4];
                    }
                }
                if (!skip)
                    for (int c = 0; c < 8; ++c)
                        total[size_t(c)] += sum[c];
            }
        }
    });
    double sums[8] = {};
    for (const std::array<uint64_t, 8>& total : partSums)
        for (int c = 0; c < 8; ++c)
            sums[c] += double(total[size_t(c)]);
    for (int c = 0; c < 4; ++c)
        if (sums[c] != 0)
            colour.pre_mul[c] = float(sums[c + 4] / sums[c]);
    return true;
}

void CRawProcessor::interpolateBayer(void* processor)
{
    auto* self = static_cast<CRawProcessor*>(processor);
    const auto& data = self->imgdata;
    if (data.idata.colors == 3 && isPlainBayer(data.idata.filters)
        && !self->libraw_internal_data.internal_output_params.fuji_width) {
        demosaicBayer(data.image, data.sizes.iwidth, data.sizes.iheight, data.idata.filters);
        return;
    }
    // What the library runs itself when no quality is asked for: VNG for four colours, PPG for the
    // diagonal Fuji layout, AHD otherwise.
    if (data.idata.colors > 3)
        self->vng_interpolate();
    else if (self->libraw_internal_data.internal_output_params.fuji_width)
        self->ppg_interpolate();
    else
        self->ahd_interpolate();
}

void CRawProcessor::prepareImage()
{
    // Where the unpacked picture is whole pixels (not a mosaic), dcraw_process copies it into the
    // picture it works on: given one here, it keeps it, clears it and copies into it.
    const auto& raw = imgdata.rawdata;
    if (imgdata.image || !(raw.color4_image || raw.color3_image))
        return;
    const size_t bytes = size_t(imgdata.sizes.width) * imgdata.sizes.height * sizeof(*imgdata.image);
    if (bytes < (size_t(4) << 20))
        return;
    void* image = nullptr;
    try {
        image = malloc(bytes); // the library's own, so it frees it with the rest
    } catch (...) {
        return; // its pool of pointers is full: it allocates the picture itself, as before
    }
    adviseHugePages(image, bytes);
    mapPagesInParallel(image, bytes);
    imgdata.image = static_cast<ushort(*)[4]>(image);
}

void CRawProcessor::copy_bayer(unsigned short cblack[4], unsigned short* dmaxp)
{
    // The library's picture of four channels a pixel (64 MiB for 8 MP) is freshly allocated and
    // first written here.
    const auto& sizes = imgdata.sizes;
    if (imgdata.image)
        adviseHugePages(imgdata.image, size_t(sizes.iwidth) * sizes.iheight * sizeof(*imgdata.image));
    // The library's loop runs on OpenMP, whose threads then spin for a while on cores the rest of
    // the decode wants. Only the plain 2 x 2 or 8 x 2 patterns are copied here (the others name
    // their colours through tables).
    if (imgdata.idata.filters < 1000 || !imgdata.rawdata.raw_image) {
        LibRaw::copy_bayer(cblack, dmaxp);
        return;
    }
    const int rows = std::min(int(sizes.height), int(sizes.raw_height) - int(sizes.top_margin));
    if (rows <= 0)
        return;
    const int columns = std::min(int(sizes.width), int(sizes.raw_width) - int(sizes.left_margin));
    const int shrink = libraw_internal_data.internal_output_params.shrink;
    const uint16_t* raw = imgdata.rawdata.raw_image;
    const size_t pitch = sizes.raw_pitch / 2;
    const size_t parts = rowPartCount(size_t(rows), size_t(std::max(columns, 1)));
    std::vector<unsigned short> partMaxima(parts, 0);
    forEachPartOf(size_t(rows), parts, [&](size_t part, size_t firstRow, size_t endRow) {
        unsigned short maximum = 0;
        for (size_t row = firstRow; row < endRow; ++row) {
            const uint16_t* source = raw + (row + sizes.top_margin) * pitch + sizes.left_margin;
            auto* target = imgdata.image + (row >> shrink) * sizes.iwidth;
            for (int col = 0; col < columns; ++col) {
                const int c = FC(int(row), col);
                unsigned short value = source[col];
                if (value > cblack[c]) {
                    value = static_cast<unsigned short>(value - cblack[c]);
                    maximum = std::max(maximum, value);
                } else {
                    value = 0;
                }
                target[col >> shrink][c] = value;
            }
        }
        partMaxima[part] = maximum;
    });
    for (unsigned short maximum : partMaxima)
        *dmaxp = std::max(*dmaxp, maximum);
}

bool CRawProcessor::canDeferScaling() const
{
    // Every step dcraw_process runs between scale_colors and convert_to_rgb, and after it, that reads
    // or moves the pixels: a mosaic's demosaic and green mixing, the shrink of a half-size decode, a
    // Fuji layout's rotation, the median filter, the exposure shift, highlight blending or
    // recovery, an input profile, a non-square pixel's stretch, the histogram of automatic
    // brightening. With none of them the two loops may run inside the final copy.
    const auto& params = imgdata.params;
    const auto& output = libraw_internal_data.internal_output_params;
    return m_fuseAllowed && imgdata.idata.filters == 0 && imgdata.idata.colors == 3 && !imgdata.idata.is_foveon
           && !params.half_size && !output.shrink && !output.fuji_width && !output.mix_green && params.med_passes <= 0
           && params.exp_correc <= 0 && params.highlight == 0 && !params.camera_profile
           && imgdata.sizes.pixel_aspect == 1.0 && params.no_auto_bright && !callbacks.post_interpolate_cb
           && !callbacks.pre_converttorgb_cb && !callbacks.post_converttorgb_cb;
}

void CRawProcessor::scale_colors_loop(float scale_mul[4])
{
    if (m_balanceSetAside) {
        m_balanceSetAside = false;
        imgdata.params.use_auto_wb = m_autoBalance;
        imgdata.params.use_camera_wb = m_cameraBalance;
    }
    const auto& colour = imgdata.color;
    // A black level that varies over a repeating pattern of pixels is rare: LibRaw's loop does it.
    if (colour.cblack[4] && colour.cblack[5]) {
        LibRaw::scale_colors_loop(scale_mul);
        return;
    }
    CDeferredColour scaling;
    scaling.scale = true;
    for (int c = 0; c < 4; ++c) {
        scaling.blackOf[c] = int(colour.cblack[c]);
        scaling.gain[c] = scale_mul[c];
    }
    if (canDeferScaling()) {
        m_deferred = scaling;
        return;
    }
    scaleInPlace(scaling);
}

namespace {

// LibRaw's white balance of one level. LibRaw leaves a zero (a dead or masked photosite) at zero
// where there is a black level; the gain is never negative, so the black-subtracted product of a
// zero is never positive and clips to zero here too.
inline uint16_t scaledLevel(uint16_t level, int black, float gain)
{
    return clip16(int(float(int(level) - black) * gain));
}

} // namespace

void CRawProcessor::scaleInPlace(const CDeferredColour& colour)
{
    auto* pixels = imgdata.image;
    const size_t count = size_t(imgdata.sizes.iheight) * size_t(imgdata.sizes.iwidth);
    forEachPart(count, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            for (int c = 0; c < 4; ++c)
                pixels[i][c] = scaledLevel(pixels[i][c], colour.blackOf[c], colour.gain[c]);
    });
}

void CRawProcessor::convert_to_rgb_loop(float out_cam[3][4])
{
    auto* histogram = libraw_internal_data.output_data.histogram;
    std::memset(histogram, 0, sizeof(int) * LIBRAW_HISTOGRAM_SIZE * 4);
    CDeferredColour conversion = m_deferred;
    conversion.convert = !libraw_internal_data.internal_output_params.raw_color;
    conversion.colours = imgdata.idata.colors;
    std::memcpy(conversion.matrix, out_cam, sizeof conversion.matrix);
    if (m_deferred.scale) { // no histogram is wanted (canDeferScaling)
        m_deferred = conversion;
        return;
    }
    convertInPlace(conversion);
}

void CRawProcessor::convertInPlace(const CDeferredColour& colour)
{
    auto* histogram = libraw_internal_data.output_data.histogram;
    // The histogram serves only the automatic brightening of LibRaw's output copy.
    const bool count = !imgdata.params.no_auto_bright && histogram;
    const int colours = colour.colours;
    auto* pixels = imgdata.image;
    const size_t height = imgdata.sizes.height;
    const size_t width = imgdata.sizes.width;
    // Parts sized by pixels: a row of thousands of pixels is a lot of work.
    const size_t parts = rowPartCount(height, width);
    std::vector<std::vector<int>> counts(parts);
    forEachPartOf(height, parts, [&](size_t part, size_t firstRow, size_t endRow) {
        std::vector<int>& partCounts = counts[part];
        if (count)
            partCounts.assign(size_t(4) * LIBRAW_HISTOGRAM_SIZE, 0);
        for (size_t row = firstRow; row < endRow; ++row) {
            for (size_t col = 0; col < width; ++col) {
                uint16_t* pixel = pixels[row * width + col];
                if (colour.convert) {
                    // Summed in LibRaw's order, from zero, so the rounding is the same.
                    float out[3] = {0.f, 0.f, 0.f};
                    for (int c = 0; c < colours; ++c) {
                        const float level = pixel[c];
                        out[0] += colour.matrix[0][c] * level;
                        out[1] += colour.matrix[1][c] * level;
                        out[2] += colour.matrix[2][c] * level;
                    }
                    for (int c = 0; c < 3; ++c)
                        pixel[c] = clip16(int(out[c]));
                }
                if (count)
                    for (int c = 0; c < colours; ++c)
                        ++partCounts[size_t(c) * LIBRAW_HISTOGRAM_SIZE + (pixel[c] >> 3)];
            }
        }
    });
    if (!count)
        return;
    for (const std::vector<int>& partCounts : counts)
        for (int c = 0; c < 4; ++c)
            for (int bin = 0; bin < LIBRAW_HISTOGRAM_SIZE; ++bin)
                histogram[c][bin] += partCounts[size_t(c) * LIBRAW_HISTOGRAM_SIZE + size_t(bin)];
}

void CRawProcessor::finishPixels()
{
    if (!m_deferred.scale)
        return;
    const CDeferredColour colour = m_deferred;
    m_deferred = {};
    scaleInPlace(colour);
    convertInPlace(colour);
}

namespace {

// Pixels a run of the fused copy takes at once: its loops have a fixed length, so the compiler
// spreads them over vector lanes.
constexpr size_t kFusedRun = 256;

} // namespace

// One run of at most kFusedRun pixels of copyLinearImage with the white balance and camera matrix
// still to apply, in the arithmetic of scaleInPlace and convertInPlace.
void CRawProcessor::fusedRun(const uint16_t (*source)[4], size_t count, const CDeferredColour& colour,
                             const uint16_t* curve, uint16_t* target)
{
    int level[3][kFusedRun] = {};
    for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            level[c][i] = source[i][c];
    for (int c = 0; c < 3; ++c) {
        const int black = colour.blackOf[c];
        const float gain = colour.gain[c];
        for (size_t i = 0; i < kFusedRun; ++i)
            level[c][i] = clipLevel(int(float(level[c][i] - black) * gain));
    }
    if (colour.convert) {
        float value[3][kFusedRun];
        for (int c = 0; c < 3; ++c)
            for (size_t i = 0; i < kFusedRun; ++i)
                value[c][i] = float(level[c][i]);
        for (int k = 0; k < 3; ++k) {
            const float* row = colour.matrix[k];
            for (size_t i = 0; i < kFusedRun; ++i) {
                // Summed in LibRaw's order, from zero, so the rounding is the same.
                float mixed = 0.f;
                mixed += row[0] * value[0][i];
                mixed += row[1] * value[1][i];
                mixed += row[2] * value[2][i];
                level[k][i] = clipLevel(int(mixed));
            }
        }
    }
    for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            target[i * 3 + size_t(c)] = curve[level[c][i]];
}

bool CRawProcessor::copyLinearImage(uint16_t* out, size_t stride)
{
    const auto& params = imgdata.params;
    const auto& sizes = imgdata.sizes;
    const auto& output = libraw_internal_data.internal_output_params;
    // Only the plain case: no automatic brightening (which reads the histogram), no flip, no
    // half-size or Fuji layout, three colours.
    if (!params.no_auto_bright || params.half_size || sizes.flip != 0 || output.shrink || output.fuji_width
        || imgdata.idata.colors != 3 || !libraw_internal_data.output_data.histogram || !imgdata.image
        || sizes.iwidth != sizes.width || sizes.iheight != sizes.height || !(params.bright > 0.f))
        return false;
    // copy_mem_image's output curve without automatic brightening: white at 0x2000 << 3.
    gamma_curve(params.gamm[0], params.gamm[1], 2, int(float(0x2000 << 3) / params.bright));
    const uint16_t* curve = imgdata.color.curve;
    const auto* pixels = imgdata.image;
    const size_t width = sizes.width;
    auto* bytes = reinterpret_cast<uint8_t*>(out);
    // The white balance and camera matrix left for this copy (fuseIntoLinearCopy) run with it.
    const CDeferredColour colour = m_deferred;
    const bool deferred = colour.scale;
    m_deferred = {};
    forEachRowPart(size_t(sizes.height), width, [&](size_t, size_t firstRow, size_t endRow) {
        for (size_t row = firstRow; row < endRow; ++row) {
            auto* target = reinterpret_cast<uint16_t*>(bytes + row * stride);
            const auto* source = pixels + row * width;
            if (!deferred) {
                for (size_t col = 0; col < width; ++col) {
                    target[col * 3] = curve[source[col][0]];
                    target[col * 3 + 1] = curve[source[col][1]];
                    target[col * 3 + 2] = curve[source[col][2]];
                }
                continue;
            }
            for (size_t col = 0; col < width; col += kFusedRun)
                fusedRun(source + col, std::min(kFusedRun, width - col), colour, curve, target + col * 3);
        }
    });
    return true;
}

} // namespace Qov::Codecs::Internal
