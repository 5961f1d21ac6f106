/*
 * Turns a Lua text file into an immutable table set of grain films, film formats and colour
 * filters, which grain rendering looks up by id. Loading parses each table separately, drops
 * entries that fail validation, and fails as a whole only if the film or format table or the
 * "Original" film is unavailable. A process-wide cache keyed by path lets callers share one loaded
 * object. Lookups return pointers into that object, so callers must hold its shared_ptr while
 * using them.
 */
#include <QovFilmOps/grainData.h>

#include "filmMath.h"

#include <Qov/LuaSerializer.h>

#include <mutex>

namespace Qov::Film {

using namespace Detail;

static bool readFilm(const std::string& id, const Qov::Dictionary& d, CGrainFilm& film)
{
    film.id = id;
    film.mono = d.GetValueForKey("kind").AsStringView() == "mono";
    film.amountEv = float(d.GetValueForKey("amount").AsDouble());
    film.sizeUm = float(d.GetValueForKey("size").AsDouble());
    // Roughness and chroma must stay within 0..1: the noise code takes sqrt(1 - v * v) of each,
    // which is NaN above 1.
    film.roughness = std::clamp(float(d.GetValueForKey("roughness").AsDouble()), 0.f, 1.f);
    film.chroma = std::clamp(float(d.GetValueForKey("chroma").AsDouble()), 0.f, 1.f);
    // Nine response values bound the eight intervals that prepare() interpolates. A size of 0
    // rejects the film, while an amount of 0 is accepted.
    return film.sizeUm > 0.f && film.amountEv >= 0.f && readNumbers(d.GetValueForKey("response"), film.response, 9)
           && readNumbers(d.GetValueForKey("channels"), film.channels, 3);
}

std::shared_ptr<const CGrainData> CGrainData::load(const std::string& path, std::string* error)
{
    std::string text;
    if (!readTextFile(path, text, Qov::LuaSerializer::kMaxTextBytes)) {
        if (error)
            *error = "cannot read " + path;
        return nullptr;
    }
    Qov::LuaSerializer reader;
    const std::unique_ptr<Qov::Value> films = reader.Read("GrainFilms", text);
    // Skipped when the first read fails, so LastError() still describes that failure.
    const std::unique_ptr<Qov::Value> formats = films ? reader.Read("GrainFormats", text) : nullptr;
    if (!films || !formats || films->Type() != Qov::ValueType::kDictionary
        || formats->Type() != Qov::ValueType::kDictionary) {
        if (error)
            *error = path + ": " + (reader.LastError().empty() ? "no grain tables" : reader.LastError());
        return nullptr;
    }
    auto data = std::make_shared<CGrainData>();
    for (const auto& [id, entry] : films->AsDictionary()) {
        CGrainFilm film;
        if (entry.Type() == Qov::ValueType::kDictionary && readFilm(id, entry.AsDictionary(), film))
            data->m_films.emplace(id, film);
    }
    for (const auto& [id, entry] : formats->AsDictionary()) {
        const Qov::Dictionary d = entry.AsDictionary();
        CGrainFormat format;
        format.longSideMm = float(d.GetValueForKey("longSideMm").AsDouble());
        format.custom = d.GetValueForKey("custom").AsBool();
        // prepare() divides by this length, so zero or negative entries are dropped.
        if (format.longSideMm > 0.f)
            data->m_formats.emplace(id, format);
    }
    if (const std::unique_ptr<Qov::Value> filters = reader.Read("ColorFilters", text)) {
        for (const auto& [id, entry] : filters->AsDictionary()) {
            std::array<float, 3> transmission{};
            if (readNumbers(entry.AsDictionary().GetValueForKey("transmission"), transmission.data(), 3))
                data->m_filters.emplace(id, transmission);
        }
    }
    // prepare() falls back to this film and dereferences it without a null check.
    if (!data->film("Original")) {
        if (error)
            *error = path + ": no Original grain";
        return nullptr;
    }
    return data;
}

std::shared_ptr<const CGrainData> CGrainData::shared(const std::string& path, std::string* error)
{
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const CGrainData>> cache;
    const std::lock_guard lock(mutex);
    // A failed load leaves the slot null, so the next call for that path tries again.
    auto& slot = cache[path];
    if (!slot)
        slot = load(path, error);
    return slot;
}

const CGrainFilm* CGrainData::film(const std::string& id) const
{
    const auto it = m_films.find(id);
    return it == m_films.end() ? nullptr : &it->second;
}

const std::array<float, 3>* CGrainData::colorFilter(const std::string& id) const
{
    const auto it = m_filters.find(id);
    return it == m_filters.end() ? nullptr : &it->second;
}

const CGrainFormat* CGrainData::format(const std::string& id) const
{
    const auto it = m_formats.find(id);
    return it == m_formats.end() ? nullptr : &it->second;
}

} // namespace Qov::Film
