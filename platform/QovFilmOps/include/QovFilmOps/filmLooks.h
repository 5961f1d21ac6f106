#pragma once

// The film renderings of FilmLooks.lua, read once per file and shared by every
// operation that needs them.

#include <map>
#include <memory>
#include <string>

namespace Qov {
class Dictionary;
}

namespace Qov::Film {

struct CFilmLook
{
    std::string id;
    std::string name;
    std::string family;
    bool mono = false;
    float exposureEv = 0.f;
    float gamma = 1.f;
    float toe = 0.5f;
    float shoulder = 0.5f;
    float black = 0.003f;
    float white = 0.98f;
    float bias[3] = {1.f, 1.f, 1.f};
    float matrix[9] = {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f};
    float saturation = 1.f;
    float hueSat[8] = {1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f};
    float hueShiftDegrees[8] = {};
    float crossoverGamma[3] = {1.f, 1.f, 1.f};
    float crossoverOffsetEv[3] = {};
    float toneShadows[3] = {1.f, 1.f, 1.f};
    float toneHighlights[3] = {1.f, 1.f, 1.f};
    float bwWeights[3] = {0.2126f, 0.7152f, 0.0722f};
    float halationAmount = 0.f;
    float halationRadius = 0.004f; // share of the picture diagonal
    float halationThresholdEv = 2.f;
    float halationColor[3] = {1.f, 0.45f, 0.25f};
    std::string grainFilm;
    float grainSizeUm = 0.f;
    float grainRoughness = 0.f;
};

class CFilmLooks
{
public:
    // Reads a FilmLooks.lua file. Null when it is missing or does not parse;
    // error then says why. Looks with a bad field are skipped.
    static std::shared_ptr<const CFilmLooks> load(const std::string& path, std::string* error = nullptr);
    // The same, cached per path for the life of the process (thread-safe).
    static std::shared_ptr<const CFilmLooks> shared(const std::string& path, std::string* error = nullptr);

    // The look with this id, or null.
    const CFilmLook* find(const std::string& id) const;
    const std::map<std::string, CFilmLook>& looks() const { return m_looks; }

private:
    std::map<std::string, CFilmLook> m_looks;
};

// True when the parameters ask for a black-and-white film rendering of the
// looks file at looksPath.
bool isMonoRendering(const Qov::Dictionary& params, const std::string& looksPath);

} // namespace Qov::Film
