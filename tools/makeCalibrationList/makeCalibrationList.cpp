// Writes the calibration list the program ships and its built-in modules:
//   makeCalibrationList <output folder>
// gives <folder>/db/CAFList.db and <folder>/caf/builtInModule1.caf and
// builtInModule2.caf for the two built-in camera and lens pairs (the program
// installs each under its id). The list names every camera of the lens
// database with each lens of its own mount, under the ids the framework
// gives those pairs.

#include <Qov/CAFList.h>
#include <Qov/CalibrationModule.h>

#include <lensfun.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// The version of the shipped list; a newer one replaces a user's older copy.
const char* const kListVersion = "1.0.0.0";

struct Pair
{
    const char* maker;
    const char* model;
    const char* lens;
};

// Two common bodies with their kit lenses, installed with the program.
const Pair kBuiltIn[] = {
    {"Nikon Corporation", "Nikon D750", "Nikon AF-S Nikkor 24-120mm f/4G ED VR"},
    {"Sony", "ILCE-7M3", "FE 28-70mm f/3.5-5.6 OSS"},
};

std::string text(const lfMLstr name)
{
    return name ? std::string(lf_mlstr_get(name)) : std::string();
}

bool sameMaker(const std::string& camera, const std::string& lens)
{
    // "Nikon Corporation" and "Nikon", "SONY" and "Sony".
    const auto firstWord = [](const std::string& name) {
        std::string word = name.substr(0, name.find(' '));
        for (char& c : word)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return word;
    };
    return !camera.empty() && firstWord(camera) == firstWord(lens);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out(argv[1]);
    std::filesystem::create_directories(out / "db");
    std::filesystem::create_directories(out / "caf");

    lfDatabase* database = lf_db_new();
    if (!database || lf_db_load(database) != LF_NO_ERROR) {
        std::fprintf(stderr, "cannot load the lens database\n");
        return 1;
    }
    std::vector<Qov::CAFList::Entry> entries;
    std::set<std::string> ids;
    const lfCamera* const* cameras = lf_db_get_cameras(database);
    const lfLens* const* lenses = lf_db_get_lenses(database);
    for (int c = 0; cameras && cameras[c]; ++c) {
        const lfCamera* camera = cameras[c];
        if (!camera->Mount)
            continue;
        for (int l = 0; lenses && lenses[l]; ++l) {
            const lfLens* lens = lenses[l];
            bool sameMount = false;
            for (int m = 0; lens->Mounts && lens->Mounts[m]; ++m)
                sameMount = sameMount || std::strcmp(lens->Mounts[m], camera->Mount) == 0;
            // The maker's own lenses: a list of every third-party lens would
            // take the program's start several times longer to read.
            if (!sameMount || !sameMaker(text(camera->Maker), text(lens->Maker)))
                continue;
            Qov::CAFList::Entry entry;
            if (Qov::CAFList::EntryForCamera(text(camera->Maker), text(camera->Model), text(lens->Model), entry)
                && ids.insert(entry.cid).second)
                entries.push_back(entry);
        }
    }
    lf_db_destroy(database);

    int written = 0;
    for (const Pair& pair : kBuiltIn) {
        const std::string name = "builtInModule" + std::to_string(written + 1) + ".caf";
        Qov::CAFList::Entry entry;
        if (!Qov::CAFList::EntryForCamera(pair.maker, pair.model, pair.lens, entry)) {
            std::fprintf(stderr, "the lens database does not know %s with %s\n", pair.model, pair.lens);
            return 1;
        }
        if (ids.insert(entry.cid).second)
            entries.push_back(entry);
        const std::string path = (out / "caf" / name).string();
        if (!Qov::CalibrationModule::WriteModuleFile(path, entry.cid, entry.maker, entry.model, entry.lensMaker,
                                                     entry.lens))
            return 1;
        ++written;
    }
    if (!Qov::CAFList::WriteDB((out / "db" / "CAFList.db").string(), kListVersion, entries))
        return 1;
    std::printf("calibration list: %zu entries, %d built-in modules\n", entries.size(), written);
    return 0;
}
