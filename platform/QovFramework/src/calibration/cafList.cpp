/*
 * Keeps a versioned list of calibration modules and matches its entries to the camera and lens of
 * a shot. LoadDB replaces the whole list from a dictionary file, and until it succeeds every
 * lookup sees an empty list. Matching asks the Codecs lens database first and compares module ids
 * by their number alone, then falls back to the plain names in the entries. WriteDB and
 * EntryForCamera work without the loaded list: the one stores the entries it is given, the other
 * builds an entry from the lens database.
 */
#include "calibration/calibrationFiles.h"
#include "image/imagePrivate.h"

#include <Qov/CAFList.h>
#include <Qov/Value.h>
#include <Qov/ValueArray.h>

#include <QovCodecs/lensCalibration.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

namespace Qov {

namespace {

constexpr const char* kListName = "CAFList";

// Dotted numbers only ("1.0.0.0").
bool isVersion(const std::string& text)
{
    // Since the last character is no dot after this check, text[i + 1] in the loop stays inside
    // the text.
    if (text.empty() || text.front() == '.' || text.back() == '.')
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A dot must not be followed by another dot, anything else must be a digit: "1..0" fails
        // at its first dot, "12" passes without one.
        if (c == '.' ? text[i + 1] == '.' : !std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// The number part of a module id. Text and revision are dropped, so ids that differ only in these
// belong to one family; nothing when the id does not parse.
std::optional<uint32_t> familyOf(const std::string& id)
{
    uint32_t number = 0;
    uint32_t revision = 0;
    std::string text;
    if (!Codecs::parseModuleId(id, number, text, revision))
        return std::nullopt;
    return number;
}

} // namespace

struct CAFList::Private
{
    bool loaded = false;
    std::string version;
    std::vector<Entry> entries;
};

CAFList::CAFList(const std::string& utf8Path)
    : m_d(std::make_unique<Private>())
{
    if (!utf8Path.empty())
        LoadDB(utf8Path);
}

CAFList::~CAFList() = default;

// The old state goes before the file is read, so a failed load leaves an unloaded list without
// version or entries, not the earlier one.
bool CAFList::LoadDB(const std::string& utf8Path)
{
    *m_d = Private();
    const std::optional<Dictionary> list = Internal::readDictionaryFile(utf8Path, kListName);
    if (!list)
        return false;
    const std::string version = list->GetValueForKey("version").AsString();
    if (!isVersion(version))
        return false;
    // A "modules" value that is not an array reads as an empty one; the load then still succeeds,
    // with 0 entries.
    for (const Value& item : list->GetValueForKey("modules").AsValueArray()) {
        const Dictionary module = item.AsDictionary();
        Entry entry{module.GetValueForKey("cid").AsString(), module.GetValueForKey("maker").AsString(),
                    module.GetValueForKey("model").AsString(), module.GetValueForKey("lensMaker").AsString(),
                    module.GetValueForKey("lens").AsString()};
        if (!familyOf(entry.cid))
            continue; // an entry without a usable id can never be installed
        m_d->entries.push_back(std::move(entry));
    }
    m_d->version = version;
    m_d->loaded = true;
    return true;
}

bool CAFList::IsLoaded() const
{
    return m_d->loaded;
}

std::string CAFList::GetVersion() const
{
    return m_d->version;
}

int CAFList::Count() const
{
    return int(m_d->entries.size());
}

const std::vector<CAFList::Entry>& CAFList::Entries() const
{
    return m_d->entries;
}

// Fills ids in order of preference: first the entries whose family the lens database gives, then
// those that match by name. False, with ids empty, when the shot lacks a maker or model or nothing
// matches.
bool CAFList::GetMatchingModules(const Exif& exif, std::vector<std::string>& ids) const
{
    ids.clear();
    const Codecs::CMetadata& shot = exif.GetPrivate().parsed;
    if (shot.make.empty() || shot.model.empty())
        return false;
    const Codecs::CLensDatabase& database = Codecs::CLensDatabase::instance();

    // Families of every lens the database finds for the EXIF names, best first.
    std::vector<uint32_t> families;
    std::vector<std::string> lenses = database.candidateLenses(shot.make, shot.model, shot.lens);
    // Without candidates the shot's own lens name is asked for, even an empty one, so the database
    // is queried at least once.
    if (lenses.empty())
        lenses.push_back(shot.lens);
    for (const std::string& lens : lenses) {
        Codecs::CLensQuery query;
        query.cameraMaker = shot.make;
        query.cameraModel = shot.model;
        query.lens = lens;
        if (const auto correction = database.find(query)) {
            const auto family = familyOf(correction->moduleId);
            // Several lenses may lead to one family. It keeps its first place, which preserves the
            // best-first order.
            if (family && std::find(families.begin(), families.end(), *family) == families.end())
                families.push_back(*family);
        }
    }
    // Indexes into the entries, shared by both passes so that no entry is listed twice.
    std::set<size_t> taken;
    // Families form the outer loop, so their rank decides before the file order: families 7, 3 and
    // entries of families 3, 7, 7 give entries 1, 2, 0. The id handed out is the entry's own,
    // whose revision may differ from the database's.
    for (uint32_t family : families) {
        for (size_t i = 0; i < m_d->entries.size(); ++i) {
            if (!taken.count(i) && familyOf(m_d->entries[i].cid) == family) {
                ids.push_back(m_d->entries[i].cid);
                taken.insert(i);
            }
        }
    }
    // Entries the database does not know, matched by their plain names.
    for (size_t i = 0; i < m_d->entries.size(); ++i) {
        const Entry& entry = m_d->entries[i];
        // sameName is false for two empty names, so a shot without a lens name needs its own test;
        // it matches only entries without one.
        if (!taken.count(i) && Internal::sameName(entry.maker, shot.make) && Internal::sameName(entry.model, shot.model)
            && (shot.lens.empty() ? entry.lens.empty() : Internal::sameName(entry.lens, shot.lens))) {
            ids.push_back(entry.cid);
            taken.insert(i);
        }
    }
    return !ids.empty();
}

bool CAFList::GetMatchingModules(const std::shared_ptr<const Exif>& exif, std::vector<std::string>& ids) const
{
    ids.clear();
    return exif && GetMatchingModules(*exif, ids);
}

// The id must match exactly, revision included. The first such entry wins, and an unknown id gives
// an empty dictionary.
Dictionary CAFList::GetModuleInfo(const std::string& id) const
{
    Dictionary info;
    for (const Entry& entry : m_d->entries) {
        if (entry.cid != id)
            continue;
        info.SetValueForKey("cid", Value(entry.cid));
        info.SetValueForKey("maker", Value(entry.maker));
        info.SetValueForKey("model", Value(entry.model));
        info.SetValueForKey("lensMaker", Value(entry.lensMaker));
        info.SetValueForKey("lens", Value(entry.lens));
        break;
    }
    return info;
}

// The caller's buffer must hold 100 bytes, as its size is not passed. On failure neither the
// buffer nor the numbers are written.
bool CAFList::ParseCAFId(const std::string& id, unsigned& number, char* text, unsigned& revision)
{
    std::string letters;
    if (!text || !ParseCAFId(id, number, letters, revision))
        return false;
    std::memcpy(text, letters.c_str(), letters.size() + 1); // at most 99 letters and the terminator
    return true;
}

bool CAFList::ParseCAFId(const std::string& id, unsigned& number, std::string& text, unsigned& revision)
{
    uint32_t parsedNumber = 0;
    uint32_t parsedRevision = 0;
    std::string parsedText;
    // Parsing goes into locals, so the caller's variables keep their values when the id is
    // malformed.
    if (!Codecs::parseModuleId(id, parsedNumber, parsedText, parsedRevision))
        return false;
    number = parsedNumber;
    text = parsedText;
    revision = parsedRevision;
    return true;
}

// Applies the version rule of LoadDB, so a version it would refuse is never written. Entry ids are
// not checked here; LoadDB drops the unusable ones when it reads the file.
bool CAFList::WriteDB(const std::string& utf8Path, const std::string& version, const std::vector<Entry>& entries)
{
    if (!isVersion(version))
        return false;
    ValueArray modules;
    for (const Entry& entry : entries) {
        Dictionary module;
        module.SetValueForKey("cid", Value(entry.cid));
        module.SetValueForKey("maker", Value(entry.maker));
        module.SetValueForKey("model", Value(entry.model));
        module.SetValueForKey("lensMaker", Value(entry.lensMaker));
        module.SetValueForKey("lens", Value(entry.lens));
        modules.Append(Value(module));
    }
    Dictionary list;
    list.SetValueForKey("version", Value(version));
    list.SetValueForKey("modules", Value(modules));
    return Internal::writeDictionaryFile(utf8Path, kListName, list);
}

bool CAFList::EntryForCamera(const std::string& maker, const std::string& model, const std::string& lens, Entry& entry)
{
    Codecs::CLensQuery query;
    query.cameraMaker = maker;
    query.cameraModel = model;
    query.lens = lens;
    const auto correction = Codecs::CLensDatabase::instance().find(query);
    if (!correction)
        return false;
    // The names come from the correction found, not from the arguments, so their spelling may
    // differ from what was asked. Without a correction the caller's entry stays unchanged.
    entry = Entry{correction->moduleId, correction->cameraMaker, correction->cameraModel, correction->lensMaker,
                  correction->lensModel};
    return true;
}

} // namespace Qov
