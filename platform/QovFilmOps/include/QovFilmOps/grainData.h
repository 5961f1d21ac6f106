#pragma once

// Grain films, grain formats and colour filters of lsn.gpa, read once per file.

#include <array>
#include <map>
#include <memory>
#include <string>

namespace Qov::Film {

struct CGrainFilm
{
    std::string id;
    bool mono = false;
    float amountEv = 0.f;  // standard deviation at mid grey, intensity 100
    float sizeUm = 10.f;   // grain-clump diameter on the film
    float roughness = 0.f; // 0 fine dye clouds .. 1 clumped silver
    float response[9] = {1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f};
    float chroma = 0.f;
    float channels[3] = {1.f, 1.f, 1.f};
};

struct CGrainFormat
{
    float longSideMm = 36.f;
    bool custom = false;
};

class CGrainData
{
public:
    // Reads lsn.gpa. Null when it is missing or does not parse (error says why).
    static std::shared_ptr<const CGrainData> load(const std::string& path, std::string* error = nullptr);
    // The same, cached per path for the life of the process (thread-safe).
    static std::shared_ptr<const CGrainData> shared(const std::string& path, std::string* error = nullptr);

    const CGrainFilm* film(const std::string& id) const;
    // Transmission (red, green, blue) of a lens filter of ColorFilters, or null.
    const std::array<float, 3>* colorFilter(const std::string& id) const;
    const CGrainFormat* format(const std::string& id) const;
    const std::map<std::string, CGrainFilm>& films() const { return m_films; }

private:
    std::map<std::string, CGrainFilm> m_films;
    std::map<std::string, CGrainFormat> m_formats;
    std::map<std::string, std::array<float, 3>> m_filters;
};

} // namespace Qov::Film
