#pragma once

#include <Qov/Dictionary.h>
#include <Qov/QovFrameworkExport.h>

#include <memory>
#include <string>
#include <vector>

namespace Qov {

class Exif;

// The list of calibration modules: which module id serves which camera body
// and lens. The file is a text in the framework's Lua dialect:
//
//   CAFList = {
//     version = "1.0.0.0",
//     modules = {
//       { cid = "L1234lf_001", maker = "Canon", model = "Canon EOS 6D",
//         lensMaker = "Canon", lens = "Canon EF 24-105mm f/4L IS USM" },
//       ...
//     }
//   }
//
// Matching uses Debian's lens database (lensfun) to normalise the EXIF camera
// and lens names, so the spellings of different firmware still match. Loading
// is done once; afterwards the list is read-only and may be queried from
// several threads.
class QOVFRAMEWORK_EXPORT CAFList
{
public:
    struct Entry
    {
        std::string cid;
        std::string maker;
        std::string model;
        std::string lensMaker;
        std::string lens;
    };

    // Loads the list at utf8Path; an empty path gives an empty list.
    explicit CAFList(const std::string& utf8Path = {});
    ~CAFList();
    CAFList(const CAFList&) = delete;
    CAFList& operator=(const CAFList&) = delete;

    // Replaces the list by the file's; false (list emptied) when the file is
    // missing or not a list.
    bool LoadDB(const std::string& utf8Path);
    bool IsLoaded() const;
    // The version as dotted numbers ("1.0.0.0"); "" when not loaded.
    std::string GetVersion() const;
    int Count() const;
    const std::vector<Entry>& Entries() const;

    // Ids of the entries whose camera and lens match the EXIF data, best
    // first (all lenses the database finds for the EXIF lens name, then
    // entries matched by plain names). False, ids empty, when none match.
    bool GetMatchingModules(const Exif& exif, std::vector<std::string>& ids) const;
    bool GetMatchingModules(const std::shared_ptr<const Exif>& exif, std::vector<std::string>& ids) const;
    // "cid", "maker", "model", "lensMaker" and "lens" of an entry; empty for an
    // unknown id.
    Dictionary GetModuleInfo(const std::string& id) const;

    // Splits an id "<capital><number><letters>_<revision>" ("C33759b_023",
    // "L2748139201lf_001"). text receives the letters, zero-terminated, in a
    // buffer of at least 100 bytes. False (outputs untouched) for another form.
    static bool ParseCAFId(const std::string& id, unsigned& number, char* text, unsigned& revision);
    static bool ParseCAFId(const std::string& id, unsigned& number, std::string& text, unsigned& revision);

    // Writes a list file (used to build the shipped list and in tests).
    static bool WriteDB(const std::string& utf8Path, const std::string& version, const std::vector<Entry>& entries);
    // The entry the lens database gives for a camera and lens (EXIF names);
    // false when it does not know them.
    static bool EntryForCamera(const std::string& maker, const std::string& model, const std::string& lens,
                               Entry& entry);

private:
    struct Private;
    std::unique_ptr<Private> m_d;
};

} // namespace Qov
