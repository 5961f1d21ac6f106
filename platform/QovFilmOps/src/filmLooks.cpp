/*
 * Reads the FilmLooks table of a Lua text file into CFilmLook records and finds them by id.
 * CFilmLooks::load parses the text, runs the entries through readLook and keeps those that pass,
 * while shared holds one loaded set per path for the whole process. The film rendering operation
 * takes its set from shared and then works with the pointer find returns.
 */
#include <QovFilmOps/filmLooks.h>

#include "filmMath.h"

#include <Qov/LuaSerializer.h>

#include <mutex>

namespace Qov::Film {

using namespace Detail;

static bool readLook(const std::string& id, const Qov::Dictionary& d, CFilmLook& look)
{
    look.id = id;
    look.name = d.GetValueForKey("name").AsString();
    look.family = d.GetValueForKey("family").AsString();
    look.mono = d.GetValueForKey("mono").AsBool();
    const Qov::Dictionary curve = d.GetValueForKey("curve").AsDictionary();
    look.exposureEv = float(curve.GetValueForKey("exposure").AsDouble());
    look.gamma = float(curve.GetValueForKey("gamma").AsDouble());
    look.toe = float(curve.GetValueForKey("toe").AsDouble());
    look.shoulder = float(curve.GetValueForKey("shoulder").AsDouble());
    look.black = float(curve.GetValueForKey("black").AsDouble());
    look.white = float(curve.GetValueForKey("white").AsDouble());
    // The characteristic curve divides by log2(white / 0.18) and log2(0.18 / black), so both must
    // stay above zero: a white or black of exactly 0.18 would give 0. A black of 0 is allowed, as
    // the curve then has no toe. The negated tests also turn away NaN.
    if (!(look.gamma > 0.f) || !(look.white > 0.18f) || look.black < 0.f || look.black >= 0.18f)
        return false;
    look.saturation = float(d.GetValueForKey("saturation").AsDouble());
    const Qov::Dictionary crossover = d.GetValueForKey("crossover").AsDictionary();
    const Qov::Dictionary tone = d.GetValueForKey("tone").AsDictionary();
    const Qov::Dictionary bw = d.GetValueForKey("bw").AsDictionary();
    const Qov::Dictionary halation = d.GetValueForKey("halation").AsDictionary();
    const Qov::Dictionary grain = d.GetValueForKey("grain").AsDictionary();
    // The counts must match exactly: three per channel list, nine for the matrix, and eight for
    // the hue lists, one per hue slice.
    if (!readNumbers(d.GetValueForKey("bias"), look.bias, 3) || !readNumbers(d.GetValueForKey("matrix"), look.matrix, 9)
        || !readNumbers(d.GetValueForKey("hueSat"), look.hueSat, 8)
        || !readNumbers(d.GetValueForKey("hueShift"), look.hueShiftDegrees, 8)
        || !readNumbers(crossover.GetValueForKey("gamma"), look.crossoverGamma, 3)
        || !readNumbers(crossover.GetValueForKey("offset"), look.crossoverOffsetEv, 3)
        || !readNumbers(tone.GetValueForKey("shadows"), look.toneShadows, 3)
        || !readNumbers(tone.GetValueForKey("highlights"), look.toneHighlights, 3)
        || !readNumbers(bw.GetValueForKey("weights"), look.bwWeights, 3)
        || !readNumbers(halation.GetValueForKey("color"), look.halationColor, 3))
        return false;
    // An amount of 0 or less skips the glow pass. The radius is a share of the full image's
    // diagonal and half of it is the blur's sigma: 0.004 of 5000 px gives about 10 px at scale 1.
    look.halationAmount = float(halation.GetValueForKey("amount").AsDouble());
    look.halationRadius = float(halation.GetValueForKey("radius").AsDouble());
    look.halationThresholdEv = float(halation.GetValueForKey("threshold").AsDouble());
    look.grainFilm = grain.GetValueForKey("film").AsString();
    look.grainSizeUm = float(grain.GetValueForKey("size").AsDouble());
    look.grainRoughness = float(grain.GetValueForKey("roughness").AsDouble());
    return true;
}

std::shared_ptr<const CFilmLooks> CFilmLooks::load(const std::string& path, std::string* error)
{
    std::string text;
    if (!readTextFile(path, text, Qov::LuaSerializer::kMaxTextBytes)) {
        if (error)
            *error = "cannot read " + path;
        return nullptr;
    }
    Qov::LuaSerializer reader;
    const std::unique_ptr<Qov::Value> value = reader.Read("FilmLooks", text);
    if (!value || value->Type() != Qov::ValueType::kDictionary) {
        if (error)
            *error = path + ": " + (reader.LastError().empty() ? "no FilmLooks table" : reader.LastError());
        return nullptr;
    }
    auto looks = std::make_shared<CFilmLooks>();
    // A bad entry is skipped and named in the error text, and the others still load. The result
    // can thus be non-null with error text set, so callers must judge success by the pointer.
    for (const auto& [id, entry] : value->AsDictionary()) {
        CFilmLook look;
        if (entry.Type() == Qov::ValueType::kDictionary && readLook(id, entry.AsDictionary(), look))
            looks->m_looks.emplace(id, std::move(look));
        else if (error)
            *error += "bad look " + id + "; ";
    }
    return looks;
}

std::shared_ptr<const CFilmLooks> CFilmLooks::shared(const std::string& path, std::string* error)
{
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const CFilmLooks>> cache;
    const std::lock_guard lock(mutex);
    auto& slot = cache[path];
    // A failed load leaves the slot null, so the next call for this path tries again. The lock is
    // held during the load, so simultaneous callers parse the file once.
    if (!slot)
        slot = load(path, error);
    return slot;
}

// The pointer leads into this set's own map, so the caller must keep the set alive while using it.
const CFilmLook* CFilmLooks::find(const std::string& id) const
{
    const auto it = m_looks.find(id);
    return it == m_looks.end() ? nullptr : &it->second;
}

} // namespace Qov::Film
