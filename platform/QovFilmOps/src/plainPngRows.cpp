#include "plainPngRows.h"

#include <QovFilmOps/filmAssets.h>

#include <libdeflate.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace Qov::Film::Detail {

namespace {

uint32_t bigEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, size_t limit)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(file.get());
    if (size <= 0 || size_t(size) > limit || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return false;
    bytes.resize(size_t(size));
    return std::fread(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

// PNG's Paeth predictor: the neighbour (left, above, upper left) closest to left + above - upper left,
// preferring left, then above. Written as two selects, which compile without branches: each row's
// bytes depend on the previous one, so a mispredicted branch costs the whole chain.
inline int paeth(int a, int b, int c)
{
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    const int nearer = pa <= pb ? a : b;
    const int distance = pa <= pb ? pa : pb;
    return distance <= pc ? nearer : c;
}

#if defined(__SSE2__)
// Pixels of three or four bytes are unfiltered a pixel at a time, their bytes side by side in
// 16-bit lanes: the chain from each pixel to the next is then one pixel long instead of one byte.
// Reads four bytes whatever bpp (a three-byte pixel's fourth lane is never stored): the rows have
// slack after their end for it. Assembling three bytes would cost a stall on every pixel.
inline __m128i loadPixel(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), _mm_setzero_si128());
}

template <size_t bpp>
inline void storePixel(uint8_t* p, __m128i v)
{
    const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(v, v));
    std::memcpy(p, &bytes, bpp);
}

inline __m128i absolute(__m128i v)
{
    return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v));
}

// Lanes hold 0..255; the sum of a filtered byte and its prediction is taken modulo 256.
inline __m128i addModulo(__m128i x, __m128i prediction)
{
    return _mm_and_si128(_mm_add_epi16(x, prediction), _mm_set1_epi16(0xff));
}

template <size_t bpp>
bool unfilterPixels(int filter, uint8_t* row, const uint8_t* prior, size_t length)
{
    __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();
    for (size_t i = 0; i < length; i += bpp) {
        const __m128i x = loadPixel(row + i);
        const __m128i b = loadPixel(prior + i);
        __m128i prediction;
        if (filter == 1) {
            prediction = a;
        } else if (filter == 3) {
            prediction = _mm_srli_epi16(_mm_add_epi16(a, b), 1);
        } else {
            const __m128i pa = absolute(_mm_sub_epi16(b, c)), pb = absolute(_mm_sub_epi16(a, c));
            const __m128i pc = absolute(_mm_add_epi16(_mm_sub_epi16(b, c), _mm_sub_epi16(a, c)));
            const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
            const __m128i useB = _mm_cmpeq_epi16(pb, smallest), useA = _mm_cmpeq_epi16(pa, smallest);
            prediction = _mm_or_si128(_mm_and_si128(useB, b), _mm_andnot_si128(useB, c));
            prediction = _mm_or_si128(_mm_and_si128(useA, a), _mm_andnot_si128(useA, prediction));
        }
        a = addModulo(x, prediction);
        c = b;
        storePixel<bpp>(row + i, a);
    }
    return true;
}
#endif

// Undoes a row's filter in place; `prior` is the row above, unfiltered (zeros for the first).
bool unfilter(int filter, uint8_t* row, const uint8_t* prior, size_t length, size_t bpp)
{
#if defined(__SSE2__)
    if (filter == 1 || filter == 3 || filter == 4) {
        if (bpp == 3)
            return unfilterPixels<3>(filter, row, prior, length);
        if (bpp == 4)
            return unfilterPixels<4>(filter, row, prior, length);
    }
#endif
    switch (filter) {
    case 0:
        return true;
    case 1:
        for (size_t i = bpp; i < length; ++i)
            row[i] = uint8_t(row[i] + row[i - bpp]);
        return true;
    case 2:
        for (size_t i = 0; i < length; ++i)
            row[i] = uint8_t(row[i] + prior[i]);
        return true;
    case 3:
        for (size_t i = 0; i < bpp; ++i)
            row[i] = uint8_t(row[i] + (prior[i] >> 1));
        for (size_t i = bpp; i < length; ++i)
            row[i] = uint8_t(row[i] + ((unsigned(row[i - bpp]) + prior[i]) >> 1));
        return true;
    case 4:
        for (size_t i = 0; i < bpp; ++i)
            row[i] = uint8_t(row[i] + prior[i]);
        for (size_t i = bpp; i < length; ++i)
            row[i] = uint8_t(row[i] + paeth(row[i - bpp], prior[i], prior[i - bpp]));
        return true;
    default:
        return false;
    }
}

} // namespace

bool decodePlainPngRows(const std::string& path, size_t maxPixels, CPlainPngRows& info,
                        const std::function<void(const uint8_t* row)>& row)
{
    // A pack image compresses to far less than its pixels; a file larger than
    // the largest allowed image's pixels is not read here.
    std::vector<uint8_t> file;
    if (!readWholeFile(path, file, maxPixels * 4 + 65536))
        return false;
    static const uint8_t kSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
    if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0)
        return false;
    std::vector<uint8_t> compressed;
    bool header = false, end = false;
    for (size_t at = 8; !end;) {
        if (file.size() - at < 12)
            return false;
        const uint32_t length = bigEndian32(&file[at]);
        if (length > file.size() - at - 12)
            return false;
        const uint8_t* type = &file[at + 4];
        const uint8_t* data = type + 4;
        // Every chunk's CRC covers its type and data.
        if (libdeflate_crc32(0, type, length + 4) != bigEndian32(data + length))
            return false;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (header || at != 8 || length != 13)
                return false;
            info.width = int(bigEndian32(data));
            info.height = int(bigEndian32(data + 4));
            const uint8_t depth = data[8], colour = data[9];
            info.channels = colour == 0 ? 1 : colour == 2 ? 3 : colour == 6 ? 4 : 0;
            if (depth != 8 || info.channels == 0 || data[10] != 0 || data[11] != 0 || data[12] != 0
                || bigEndian32(data) == 0 || bigEndian32(data + 4) == 0 || bigEndian32(data) > 0x7fffffffu
                || bigEndian32(data + 4) > 0x7fffffffu || size_t(info.width) * size_t(info.height) > maxPixels)
                return false;
            header = true;
        } else if (!header) {
            return false;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            compressed.insert(compressed.end(), data, data + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            end = true;
        } else if ((type[0] & 0x20) == 0 || std::memcmp(type, "tRNS", 4) == 0 || std::memcmp(type, "gAMA", 4) == 0
                   || std::memcmp(type, "cHRM", 4) == 0 || std::memcmp(type, "sRGB", 4) == 0
                   || std::memcmp(type, "iCCP", 4) == 0) {
            // A palette or another critical chunk, or values that are not to be used as stored.
            return false;
        }
        at += size_t(length) + 12;
    }
    const size_t rowBytes = size_t(info.width) * size_t(info.channels);
    const size_t expected = (rowBytes + 1) * size_t(info.height);
    // Written whole by the inflate: not cleared first. Four bytes of slack for loadPixel.
    std::vector<uint8_t, CUninitialisedAllocator<uint8_t>> pixels(expected + 4);
    std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater(
        libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
    // Without an actual size to return, libdeflate succeeds only when the data fill the buffer exactly.
    if (!inflater
        || libdeflate_zlib_decompress(inflater.get(), compressed.data(), compressed.size(), pixels.data(), expected,
                                      nullptr)
               != LIBDEFLATE_SUCCESS)
        return false;
    const std::vector<uint8_t> zeros(rowBytes + 4, 0);
    const uint8_t* prior = zeros.data();
    for (int y = 0; y < info.height; ++y) {
        uint8_t* line = pixels.data() + size_t(y) * (rowBytes + 1);
        if (!unfilter(line[0], line + 1, prior, rowBytes, size_t(info.channels)))
            return false;
        row(line + 1);
        prior = line + 1;
    }
    return true;
}

} // namespace Qov::Film::Detail
