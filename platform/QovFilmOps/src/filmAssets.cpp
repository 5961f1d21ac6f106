#include <QovFilmOps/filmAssets.h>

#include "filmMath.h"

#include <Qov/LuaSerializer.h>

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>

namespace Qov::Film {

using namespace Detail;

static constexpr size_t kMaxAssetPixels = size_t(64) * 1024 * 1024;

namespace {

// An open file read by libpng's own reader. setjmp frames hold no C++ objects.
struct CPlainPngReader
{
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;

    ~CPlainPngReader()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (file)
            std::fclose(file);
    }

    // True for an 8-bit grey, RGB or RGBA file without interlacing, transparency or colour
    // chunks: the simplified reader returns its values unchanged (grey copied into R, G and B,
    // opaque alpha added), so they can be expanded row by row here.
    bool openPlain()
    {
        if (setjmp(png_jmpbuf(png)))
            return false;
        png_init_io(png, file);
        png_read_info(png, info);
        const int type = png_get_color_type(png, info);
        if (png_get_bit_depth(png, info) != 8 || png_get_interlace_type(png, info) != PNG_INTERLACE_NONE
            || (type != PNG_COLOR_TYPE_GRAY && type != PNG_COLOR_TYPE_RGB && type != PNG_COLOR_TYPE_RGB_ALPHA)
            || png_get_valid(png, info, PNG_INFO_tRNS | PNG_INFO_gAMA | PNG_INFO_cHRM | PNG_INFO_sRGB | PNG_INFO_iCCP))
            return false;
        width = png_get_image_width(png, info);
        height = png_get_image_height(png, info);
        if (type == PNG_COLOR_TYPE_GRAY)
            png_set_gray_to_rgb(png);
        if (type != PNG_COLOR_TYPE_RGB_ALPHA)
            png_set_filler(png, 0xff, PNG_FILLER_AFTER);
        png_read_update_info(png, info);
        return png_get_rowbytes(png, info) == size_t(width) * 4;
    }

    bool readRows(uint8_t* rgba)
    {
        if (setjmp(png_jmpbuf(png)))
            return false;
        readEveryRow(rgba);
        return true;
    }

private:
    // Apart from readRows, so that its frame changes no variable across the jump.
    void readEveryRow(uint8_t* rgba)
    {
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, rgba + size_t(y) * width * 4, nullptr);
        png_read_end(png, nullptr);
    }
};

// The fast way for the usual pack image (see openPlain): no conversion pass and no cleared
// buffer. Null when the file is not such an image or does not decode; loadPng then uses the
// simplified reader, which also says why a file fails.
std::shared_ptr<CAssetImage> loadPlainPng(const std::string& path)
{
    CPlainPngReader reader;
    reader.file = std::fopen(path.c_str(), "rb");
    if (!reader.file)
        return nullptr;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!reader.png)
        return nullptr;
    // libpng reports its errors through the jump; it need not print them.
    png_set_error_fn(
        reader.png, nullptr, [](png_structp png, png_const_charp) { png_longjmp(png, 1); },
        [](png_structp, png_const_charp) {});
    reader.info = png_create_info_struct(reader.png);
    if (!reader.info || !reader.openPlain() || reader.width == 0 || reader.height == 0
        || size_t(reader.width) * size_t(reader.height) > kMaxAssetPixels)
        return nullptr;
    auto result = std::make_shared<CAssetImage>();
    result->width = int(reader.width);
    result->height = int(reader.height);
    result->rgba.resize(size_t(reader.width) * reader.height * 4);
    if (!reader.readRows(result->rgba.data()))
        return nullptr;
    return result;
}

} // namespace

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
// strip may name another 15 MB texture, frame or leak, so the cache keeps
// the most recently used ones up to a byte budget; an image a render still
// holds stays alive through its shared pointer after it leaves the cache.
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
    size_t budget = size_t(512) * 1024 * 1024;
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

std::shared_ptr<const CAssetImage> cachedPng(const std::string& path, std::string* error)
{
    // One slot per path: the cache's lock is held only to find the slot, so
    // renders on several threads decode different files at once; a second
    // caller of the same path waits for it.
    CPngCache& cache = pngCache();
    std::shared_ptr<CPngSlot> slot;
    {
        const std::lock_guard lock(cache.mutex);
        auto& entry = cache.entries[path];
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
            slot->image = loadPng(path, error);
            if (slot->image)
                added = slot->image->rgba.size();
        }
        image = slot->image;
    }
    if (added > 0) {
        const std::lock_guard lock(cache.mutex);
        // The slot may have left the map meanwhile (a trim by another
        // thread); its bytes count only while it is there.
        const auto it = cache.entries.find(path);
        if (it != cache.entries.end() && it->second == slot) {
            slot->bytes = added;
            cache.bytes += added;
            cache.trim(slot.get());
        }
    }
    return image;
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
