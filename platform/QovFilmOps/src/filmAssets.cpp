#include <QovFilmOps/filmAssets.h>

#include "assetReduction.h"
#include "filmMath.h"
#include "plainPngRows.h"

#include <Qov/LuaSerializer.h>

#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace Qov::Film {

using namespace Detail;

static constexpr size_t kMaxAssetPixels = size_t(64) * 1024 * 1024;
// Blocks of at most 64 x 64 pixels: their sums stay within 32 bits.
static constexpr int kMaxReductionLevel = 6;

namespace {

// The fast way for the usual pack image (see decodePlainPngRows): rows expanded into RGBA as
// they are unfiltered, into a buffer that is not cleared first. Null when the file is not such an
// image or does not decode; loadPng then uses libpng's simplified reader, which also says why a
// file fails.
std::shared_ptr<CAssetImage> loadPlainPng(const std::string& path)
{
    auto result = std::make_shared<CAssetImage>();
    uint8_t* out = nullptr;
    CPlainPngRows info;
    const bool decoded = decodePlainPngRows(path, kMaxAssetPixels, info, [&](const uint8_t* row) {
        if (!out) {
            result->width = info.width;
            result->height = info.height;
            result->rgba.resize(size_t(info.width) * size_t(info.height) * 4);
            out = result->rgba.data();
        }
        if (info.channels == 4) {
            std::memcpy(out, row, size_t(info.width) * 4);
            out += size_t(info.width) * 4;
            return;
        }
        for (int x = 0; x < info.width; ++x, out += 4, row += info.channels) {
            out[0] = row[0];
            out[1] = info.channels == 1 ? row[0] : row[1];
            out[2] = info.channels == 1 ? row[0] : row[2];
            out[3] = 255;
        }
    });
    return decoded ? result : nullptr;
}

} // namespace

bool readPngSize(const std::string& path, int& width, int& height, std::string* error)
{
    // The signature, then the IHDR chunk, whose data begins with the width and height.
    uint8_t header[24] = {};
    FILE* file = std::fopen(path.c_str(), "rb");
    const size_t read = file ? std::fread(header, 1, sizeof header, file) : 0;
    if (file)
        std::fclose(file);
    auto fail = [&](const char* why) {
        if (error)
            *error = path + ": " + why;
        return false;
    };
    if (!file)
        return fail("cannot open");
    if (read < sizeof header || png_sig_cmp(header, 0, 8) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0)
        return fail("not a PNG file");
    const png_uint_32 w = png_get_uint_32(header + 16), h = png_get_uint_32(header + 20);
    if (w == 0 || h == 0 || size_t(w) * size_t(h) > kMaxAssetPixels)
        return fail("image too large or empty");
    width = int(w);
    height = int(h);
    return true;
}

std::shared_ptr<const CAssetImage> loadPng(const std::string& path, std::string* error)
{
    if (auto plain = loadPlainPng(path))
        return plain;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        if (error)
            *error = path + ": " + image.message;
        return nullptr;
    }
    if (size_t(image.width) * size_t(image.height) > kMaxAssetPixels || image.width == 0 || image.height == 0) {
        png_image_free(&image);
        if (error)
            *error = path + ": image too large";
        return nullptr;
    }
    image.format = PNG_FORMAT_RGBA;
    auto result = std::make_shared<CAssetImage>();
    result->width = int(image.width);
    result->height = int(image.height);
    result->rgba.resize(PNG_IMAGE_SIZE(image));
    // The pack's values are used as stored: no gamma conversion by libpng.
    if (!png_image_finish_read(&image, nullptr, result->rgba.data(), 0, nullptr)) {
        if (error)
            *error = path + ": " + image.message;
        png_image_free(&image);
        return nullptr;
    }
    return result;
}

namespace {

// The decoded pack images kept for the next render. Every look of the film
// strip may name another 15 to 60 MB texture, frame or leak, so the cache
// keeps the most recently used ones up to a byte budget: room for a look's
// texture, leak and frame and a few more, so that going back and forth
// between two looks decodes nothing, but not every look of a session (40
// looks held some 300 MB). An image a render still holds stays alive through
// its shared pointer after it leaves the cache.
struct CPngSlot
{
    std::mutex mutex; // guards image
    std::shared_ptr<const CAssetImage> image;
    // Under the cache's lock: the bytes it counts for, and its last use.
    size_t bytes = 0;
    uint64_t lastUse = 0;
};

struct CPngCache
{
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<CPngSlot>> entries;
    size_t budget = size_t(128) * 1024 * 1024;
    size_t bytes = 0;
    uint64_t clock = 0;

    // Drops the least recently used images until the cache fits its budget,
    // sparing `keep`. Called with `mutex` held.
    void trim(const CPngSlot* keep)
    {
        while (bytes > budget) {
            auto oldest = entries.end();
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                if (it->second.get() == keep || it->second->bytes == 0)
                    continue;
                if (oldest == entries.end() || it->second->lastUse < oldest->second->lastUse)
                    oldest = it;
            }
            if (oldest == entries.end())
                return;
            // A slot's bytes and use are only touched under the cache's
            // lock; a slot whose decode is still running has no bytes yet
            // and is never chosen. A holder of a dropped slot keeps it alive.
            bytes -= oldest->second->bytes;
            entries.erase(oldest);
        }
    }
};

CPngCache& pngCache()
{
    static CPngCache cache;
    return cache;
}

} // namespace

namespace {

// The cache's image under `key`, made by `load` when the cache has none.
std::shared_ptr<const CAssetImage> cachedImage(const std::string& key,
                                               const std::function<std::shared_ptr<const CAssetImage>()>& load)
{
    // One slot per key: the cache's lock is held only to find the slot, so
    // renders on several threads decode different files at once; a second
    // caller of the same key waits for it.
    CPngCache& cache = pngCache();
    std::shared_ptr<CPngSlot> slot;
    {
        const std::lock_guard lock(cache.mutex);
        auto& entry = cache.entries[key];
        if (!entry)
            entry = std::make_shared<CPngSlot>();
        slot = entry;
        slot->lastUse = ++cache.clock;
    }
    std::shared_ptr<const CAssetImage> image;
    size_t added = 0;
    {
        const std::lock_guard lock(slot->mutex);
        if (!slot->image) {
            slot->image = load();
            if (slot->image)
                added = slot->image->rgba.size();
        }
        image = slot->image;
    }
    if (added > 0) {
        const std::lock_guard lock(cache.mutex);
        // The slot may have left the map meanwhile (a trim by another
        // thread); its bytes count only while it is there.
        const auto it = cache.entries.find(key);
        if (it != cache.entries.end() && it->second == slot) {
            slot->bytes = added;
            cache.bytes += added;
            cache.trim(slot.get());
        }
    }
    return image;
}

// Puts an image made beside another one into the cache under `key`, unless
// the key has a slot already (loaded, or loading on another thread).
void storeInCache(const std::string& key, std::shared_ptr<const CAssetImage> image)
{
    if (!image)
        return;
    CPngCache& cache = pngCache();
    const std::lock_guard lock(cache.mutex);
    auto& entry = cache.entries[key];
    if (entry)
        return;
    entry = std::make_shared<CPngSlot>();
    entry->image = std::move(image); // no other thread has the new slot yet
    entry->bytes = entry->image->rgba.size();
    entry->lastUse = ++cache.clock;
    cache.bytes += entry->bytes;
    cache.trim(entry.get());
}

// A key no path has: paths hold no newline.
std::string reducedKey(const std::string& path, int level)
{
    return path + "\n" + std::to_string(level);
}

} // namespace

std::shared_ptr<const CAssetImage> cachedPng(const std::string& path, std::string* error)
{
    return cachedImage(path, [&] { return loadPng(path, error); });
}

std::shared_ptr<const CAssetImage> cachedReducedPng(const std::string& path, int level, std::string* error)
{
    if (level <= 0)
        return cachedPng(path, error);
    level = std::min(level, kMaxReductionLevel);
    return cachedImage(reducedKey(path, level), [&]() -> std::shared_ptr<const CAssetImage> {
        // The whole image is not kept: renders at this level never need it,
        // and it is 4^level times the copy's size. A plain pack image is
        // averaged row by row as it decodes, never expanded to RGBA, into
        // this level and every coarser one at once (a third of the bytes
        // more): thumbnails of other looks need the same image at another
        // level, and would decode it again.
        std::unique_ptr<CBlockAverager> averager;
        CPlainPngRows info;
        if (decodePlainPngRows(path, kMaxAssetPixels, info, [&](const uint8_t* row) {
                if (!averager)
                    averager = std::make_unique<CBlockAverager>(info.width, info.height, level, kMaxReductionLevel);
                averager->addRow(row, info.channels);
            })) {
            for (int coarser = level + 1; coarser <= kMaxReductionLevel; ++coarser)
                storeInCache(reducedKey(path, coarser), averager->result(coarser));
            return averager->result(level);
        }
        const auto whole = loadPng(path, error);
        return whole ? Detail::reducedImage(*whole, level) : nullptr;
    });
}

size_t setPngCacheBudget(size_t bytes)
{
    CPngCache& cache = pngCache();
    const std::lock_guard lock(cache.mutex);
    const size_t previous = cache.budget;
    cache.budget = bytes;
    cache.trim(nullptr);
    return previous;
}

size_t pngCacheBytes()
{
    CPngCache& cache = pngCache();
    const std::lock_guard lock(cache.mutex);
    return cache.bytes;
}

bool CAssetPack::load(const std::string& indexPath, const std::string& tableName, std::string* error)
{
    std::string text;
    if (!readTextFile(indexPath, text, Qov::LuaSerializer::kMaxTextBytes)) {
        if (error)
            *error = "cannot read " + indexPath;
        return false;
    }
    Qov::LuaSerializer reader;
    const std::unique_ptr<Qov::Value> value = reader.Read(tableName, text);
    if (!value || value->Type() != Qov::ValueType::kDictionary) {
        if (error)
            *error = indexPath + ": "
                     + (reader.LastError().empty() ? "no " + tableName + " table" : reader.LastError());
        return false;
    }
    m_entries = value->AsDictionary();
    const size_t slash = indexPath.find_last_of('/');
    m_folder = slash == std::string::npos ? std::string() : indexPath.substr(0, slash + 1);
    return true;
}

Qov::Dictionary CAssetPack::entry(const std::string& id) const
{
    return m_entries.GetValueForKey(id).AsDictionary();
}

std::string CAssetPack::imagePath(const std::string& id) const
{
    const std::string file = entry(id).GetValueForKey("file").AsString();
    // Entries name files inside the pack's folder only.
    if (file.empty() || file.front() == '/' || file.find("..") != std::string::npos)
        return {};
    return m_folder + file;
}

std::shared_ptr<const CAssetPack> sharedPack(const std::string& indexPath, const std::string& tableName,
                                             std::string* error)
{
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const CAssetPack>> cache;
    const std::lock_guard lock(mutex);
    auto& slot = cache[indexPath + '\n' + tableName];
    if (!slot) {
        auto pack = std::make_shared<CAssetPack>();
        if (pack->load(indexPath, tableName, error))
            slot = pack;
    }
    return slot;
}

} // namespace Qov::Film
