// Feeds the pack images' PNG reader: it must refuse or decode without
// reading or writing outside its buffers, and hand over at most its height
// in rows. Inputs starting with 0x89 are a whole file; other inputs are
// wrapped into a PNG with valid checksums (first bytes: width, height, kind;
// the rest: the filtered rows, compressed), so the inflate and the row
// filters are reached too, not only the chunk checks.
#include "plainPngRows.h"

#include <libdeflate.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void appendBigEndian(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

void appendChunk(std::vector<uint8_t>& out, const char* kind, const std::vector<uint8_t>& body)
{
    appendBigEndian(out, uint32_t(body.size()));
    const size_t start = out.size();
    out.insert(out.end(), kind, kind + 4);
    out.insert(out.end(), body.begin(), body.end());
    appendBigEndian(out, libdeflate_crc32(0, out.data() + start, out.size() - start));
}

std::vector<uint8_t> wrapAsPng(const uint8_t* data, size_t size)
{
    if (size < 3)
        return {};
    static const uint8_t kColourTypes[] = {0, 2, 6, 3, 4};
    std::vector<uint8_t> header;
    appendBigEndian(header, 1u + data[0] % 64u);
    appendBigEndian(header, 1u + data[1] % 64u);
    header.push_back(8);
    header.push_back(kColourTypes[data[2] % 5]);
    header.insert(header.end(), {0, 0, uint8_t(data[2] >= 250 ? 1 : 0)}); // sometimes interlaced

    libdeflate_compressor* compressor = libdeflate_alloc_compressor(1);
    std::vector<uint8_t> compressed(libdeflate_zlib_compress_bound(compressor, size - 3));
    compressed.resize(libdeflate_zlib_compress(compressor, data + 3, size - 3, compressed.data(), compressed.size()));
    libdeflate_free_compressor(compressor);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", {});
    return png;
}

const std::string& scratchFile()
{
    static const std::string path = [] {
        char name[] = "/tmp/fuzz_packpng-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0)
            abort();
        close(fd);
        return std::string(name);
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> wrapped;
    if (size == 0 || data[0] != 0x89) {
        wrapped = wrapAsPng(data, size);
        data = wrapped.data();
        size = wrapped.size();
    }
    const std::string& path = scratchFile();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        abort();
    std::fclose(file);

    Qov::Film::Detail::CPlainPngRows info;
    size_t rows = 0;
    volatile uint8_t sink = 0;
    Qov::Film::Detail::decodePlainPngRows(path, 1u << 22, info, [&](const uint8_t* row) {
        // Touch the whole row so that a short buffer shows up under ASan.
        const size_t length = size_t(info.width) * size_t(info.channels);
        for (size_t i = 0; i < length; ++i)
            sink = sink ^ row[i];
        ++rows;
    });
    if (rows > size_t(info.height))
        abort();
    return 0;
}
