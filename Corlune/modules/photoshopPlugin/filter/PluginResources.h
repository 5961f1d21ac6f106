#pragma once

// What the host reads from the filter library's file before it loads it: the
// plug-in property list (what the filter is, its entry point, the documents
// it accepts) and the scripting terminology (the key of the recorded
// parameters). Both are built at compile time and placed in ELF sections of
// their own, ".qov_pipl" and ".qov_aete".

#include <array>
#include <cstddef>
#include <cstdint>

namespace QovPhotoshopPlugin {

constexpr const char* kPropertyListSection = ".qov_pipl";
constexpr const char* kTerminologySection = ".qov_aete";
constexpr size_t kPropertyListBytes = 346;

// Little-endian bytes, a four-character code as a 32-bit number (first
// character in the top byte), texts length-prefixed or zero-padded.
template <size_t N>
struct CResourceBytes
{
    std::array<uint8_t, N> data{};
    size_t at = 0;

    constexpr void put8(uint32_t value)
    {
        if (at < N)
            data[at] = uint8_t(value);
        ++at;
    }
    constexpr void put16(uint32_t value)
    {
        put8(value);
        put8(value >> 8);
    }
    constexpr void put32(uint32_t value)
    {
        put16(value);
        put16(value >> 16);
    }
    constexpr void putCode(const char (&code)[5])
    {
        put32((uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16)
              | (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3])));
    }
    template <size_t L>
    constexpr void putPascal(const char (&text)[L])
    {
        put8(L - 1);
        for (size_t i = 0; i + 1 < L; ++i)
            put8(uint8_t(text[i]));
    }
    // The characters and their terminating null.
    template <size_t L>
    constexpr void putCString(const char (&text)[L])
    {
        for (size_t i = 0; i < L; ++i)
            put8(uint8_t(text[i]));
    }
    constexpr void padTo(size_t end)
    {
        while (at < end)
            put8(0);
    }
};

template <class W>
constexpr void writePropertyList(W& out);
template <class W>
constexpr void writeTerminology(W& out);

const uint8_t* propertyListBytes();
size_t propertyListSize();
const uint8_t* terminologyBytes();
size_t terminologySize();

} // namespace QovPhotoshopPlugin
