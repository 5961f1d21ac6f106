#pragma once

// Decoded images and index files of the texture, light-leak and frame packs.
// Decoded images are cached per path for the life of the process.

#include <Qov/Dictionary.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Qov::Film {

// Leaves new elements uninitialised: a decoded image is written whole, and
// clearing a pack image first costs as much as a good part of its decoding.
template <typename T>
struct CUninitialisedAllocator : std::allocator<T>
{
    template <typename U>
    struct rebind
    {
        using other = CUninitialisedAllocator<U>;
    };
    CUninitialisedAllocator() = default;
    template <typename U>
    CUninitialisedAllocator(const CUninitialisedAllocator<U>&) noexcept
    {
    }
    template <typename U>
    void construct(U* place) noexcept
    {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

// An 8-bit RGBA image as stored in the pack (sRGB-encoded, straight alpha).
struct CAssetImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t, CUninitialisedAllocator<uint8_t>> rgba;

    const uint8_t* pixel(int x, int y) const { return rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
    // Bilinear sample of channel values 0..255 at a continuous position in
    // pixels (pixel centres at +0.5), clamped to the image.
    // Inline: the texture, leak and frame operations call it per pixel.
    void sample(float x, float y, float out[4]) const
    {
        const float px = std::clamp(x - 0.5f, 0.f, float(width - 1));
        const float py = std::clamp(y - 0.5f, 0.f, float(height - 1));
        const int x0 = std::min(int(px), width - 1), y0 = std::min(int(py), height - 1);
        const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
        const float fx = px - float(x0), fy = py - float(y0);
        const uint8_t *a = pixel(x0, y0), *b = pixel(x1, y0), *c = pixel(x0, y1), *d = pixel(x1, y1);
        for (int i = 0; i < 4; ++i) {
            const float top = float(a[i]) + fx * float(b[i] - a[i]);
            const float bottom = float(c[i]) + fx * float(d[i] - c[i]);
            out[i] = top + fy * (bottom - top);
        }
    }
};

// The size a PNG file's header gives, without decoding it; false (error says
// why) when the file is missing, not a PNG or larger than loadPng takes.
bool readPngSize(const std::string& path, int& width, int& height, std::string* error = nullptr);

// Decodes a PNG file (grey, RGB, with or without alpha, any bit depth) into
// RGBA. Null when the file is missing, not a PNG or larger than 64 megapixels;
// error then says why.
std::shared_ptr<const CAssetImage> loadPng(const std::string& path, std::string* error = nullptr);

// loadPng, cached per path (thread-safe); the cache keeps the most recently
// used images within its byte budget (128 MiB unless set).
std::shared_ptr<const CAssetImage> cachedPng(const std::string& path, std::string* error = nullptr);
// The image of the file reduced by 2^level in each axis (each pixel the
// average of its block, colour weighted by alpha), cached with the whole
// images: one decode serves every later render at that level. Its pixel i
// covers the whole image's pixels [i * 2^level, (i + 1) * 2^level).
std::shared_ptr<const CAssetImage> cachedReducedPng(const std::string& path, int level, std::string* error = nullptr);
// Sets the cache's byte budget, dropping images over it; returns the former.
size_t setPngCacheBudget(size_t bytes);
// The bytes of decoded and reduced images the cache holds now.
size_t pngCacheBytes();

// One pack index file (Textures.lua, Defects.lua, Frames.lua): its table of
// entries and the folder that the entries' file paths are relative to.
class CAssetPack
{
public:
    // Reads the table `tableName` of an index file; false when the file is
    // missing or does not parse.
    bool load(const std::string& indexPath, const std::string& tableName, std::string* error = nullptr);
    // The entry named id, or an empty dictionary.
    Qov::Dictionary entry(const std::string& id) const;
    std::vector<std::string> ids() const { return m_entries.GetKeys(); }
    // Full path of an entry's image, or "" when it has none.
    std::string imagePath(const std::string& id) const;

private:
    Qov::Dictionary m_entries;
    std::string m_folder;
};

// The same pack, read once per path (thread-safe); null when it cannot be read.
std::shared_ptr<const CAssetPack> sharedPack(const std::string& indexPath, const std::string& tableName,
                                             std::string* error = nullptr);

} // namespace Qov::Film
