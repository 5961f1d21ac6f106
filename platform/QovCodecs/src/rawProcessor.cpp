#include "rawProcessor.h"

#include "parallelRanges.h"

#include <QovCodecs/bayerDemosaic.h>

#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <vector>

namespace Qov::Codecs::Internal {

namespace {

inline uint16_t clip16(int value)
{
    return uint16_t(std::clamp(value, 0, 65535));
}

} // namespace

CRawProcessor::CRawProcessor()
    : LibRaw(LIBRAW_OPTIONS_NONE)
{
    // LibRaw calls it in place of its own demosaic for every mosaic of 2 x 2 or 8 x 2 pixels, after
    // the black level, white balance and the folding of the second green into the first.
    callbacks.interpolate_bayer_cb = &CRawProcessor::interpolateBayer;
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

void CRawProcessor::copy_bayer(unsigned short cblack[4], unsigned short* dmaxp)
{
    // The library's picture of four channels a pixel (64 MiB for 8 MP) is freshly allocated and
    // first written here: asked for in huge pages, it takes a few hundred faults instead of tens of
    // thousands, which on a busy machine cost more than the copy itself.
    const auto& sizes = imgdata.sizes;
    const uintptr_t start = reinterpret_cast<uintptr_t>(imgdata.image) & ~uintptr_t(4095);
    const uintptr_t end = reinterpret_cast<uintptr_t>(imgdata.image) + size_t(sizes.iwidth) * sizes.iheight * 8;
    if (imgdata.image && end - start >= (size_t(4) << 20))
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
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

void CRawProcessor::scale_colors_loop(float scale_mul[4])
{
    const auto& colour = imgdata.color;
    // A black level that varies over a repeating pattern of pixels is rare: LibRaw's loop does it.
    if (colour.cblack[4] && colour.cblack[5]) {
        LibRaw::scale_colors_loop(scale_mul);
        return;
    }
    const bool black = colour.cblack[0] || colour.cblack[1] || colour.cblack[2] || colour.cblack[3];
    int blackOf[4];
    float gain[4];
    for (int c = 0; c < 4; ++c) {
        blackOf[c] = black ? int(colour.cblack[c]) : 0;
        gain[c] = scale_mul[c];
    }
    auto* pixels = imgdata.image;
    const size_t count = size_t(imgdata.sizes.iheight) * size_t(imgdata.sizes.iwidth);
    forEachPart(count, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            for (int c = 0; c < 4; ++c) {
                int value = pixels[i][c];
                // With a black level LibRaw leaves a zero (a dead or masked photosite) at zero.
                if (black && !value)
                    continue;
                value -= blackOf[c];
                pixels[i][c] = clip16(int(float(value) * gain[c]));
            }
        }
    });
}

void CRawProcessor::convert_to_rgb_loop(float out_cam[3][4])
{
    auto* histogram = libraw_internal_data.output_data.histogram;
    std::memset(histogram, 0, sizeof(int) * LIBRAW_HISTOGRAM_SIZE * 4);
    const bool convert = !libraw_internal_data.internal_output_params.raw_color;
    // The histogram serves only the automatic brightening of LibRaw's output copy.
    const bool count = !imgdata.params.no_auto_bright;
    const int colours = imgdata.idata.colors;
    float matrix[3][4];
    std::memcpy(matrix, out_cam, sizeof matrix);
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
                if (convert) {
                    // Summed in LibRaw's order, from zero, so the rounding is the same.
                    float out[3] = {0.f, 0.f, 0.f};
                    for (int c = 0; c < colours; ++c) {
                        const float level = pixel[c];
                        out[0] += matrix[0][c] * level;
                        out[1] += matrix[1][c] * level;
                        out[2] += matrix[2][c] * level;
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
    forEachRowPart(size_t(sizes.height), width, [&](size_t, size_t firstRow, size_t endRow) {
        for (size_t row = firstRow; row < endRow; ++row) {
            auto* target = reinterpret_cast<uint16_t*>(bytes + row * stride);
            const auto* source = pixels + row * width;
            for (size_t col = 0; col < width; ++col) {
                target[col * 3] = curve[source[col][0]];
                target[col * 3 + 1] = curve[source[col][1]];
                target[col * 3 + 2] = curve[source[col][2]];
            }
        }
    });
    return true;
}

} // namespace Qov::Codecs::Internal
