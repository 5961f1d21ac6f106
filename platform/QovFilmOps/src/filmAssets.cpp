#include <QovFilmOps/filmAssets.h>

#include "filmMath.h"

#include <Qov/LuaSerializer.h>

#include <png.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>

namespace Qov::Film {

using namespace Detail;

static constexpr size_t kMaxAssetPixels = size_t(64) * 1024 * 1024;

std::shared_ptr<const CAssetImage> loadPng(const std::string& path, std::string* error)
{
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

std::shared_ptr<const CAssetImage> cachedPng(const std::string& path, std::string* error)
{
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const CAssetImage>> cache;
    const std::lock_guard lock(mutex);
    auto& slot = cache[path];
    if (!slot)
        slot = loadPng(path, error);
    return slot;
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
