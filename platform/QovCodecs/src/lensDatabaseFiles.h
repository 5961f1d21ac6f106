#pragma once

// The XML files of the lensfun database, read as lf_db_load reads them, and split into their
// top-level entries (mounts, cameras, lenses) without parsing what is inside: a lookup for one
// camera and lens hands lensfun only the entries that can answer it, not the whole database,
// whose parse takes longer than decoding a small raw.
//
// The selections are supersets of what lensfun would match: an entry is left out only when
// lensfun's own matching could not pick it (a camera or lens name lacking one of the words of
// the name asked for, a lens of a mount the camera takes neither directly nor through its
// mount's compatible ones). Lensfun then matches within the selection as within the whole.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Qov::Codecs {
class CPixelMemory;
}

namespace Qov::Codecs::Internal {

enum class ELensEntryKind
{
    Mount,
    Camera,
    Lens
};

struct CLensEntry
{
    ELensEntryKind kind = ELensEntryKind::Lens;
    size_t file = 0;  // index into CLensDatabaseFiles::files()
    size_t begin = 0; // the element's bytes in the file's text
    size_t end = 0;
    // Lower-case texts of its maker and model tags (every language), one a line.
    std::string names;
    // Normalised (normalisedName): a camera's or lens's mounts; a mount's name, then its compatible mounts.
    std::vector<std::string> mounts;
};

struct CLensDataFile
{
    std::string path;
    std::string_view text; // within the files' block (CLensDatabaseFiles)
    std::string rootTag; // the file's <lensdatabase ...> start tag, which carries its format version
};

// The folders lf_db_load reads, as lensfun names them: its own database in the data folder it was
// built for, the system's updates, the user's updates and the user's own folder. The three
// databases sit in a folder named after lensfun's database version ("version_1"), as its user
// updates folder does.
struct CLensDatabaseFolders
{
    std::string system;
    std::string systemUpdates;
    std::string userUpdates;
    std::string home;
};

// From what lensfun names: the data folder it was built for ("/usr/share/lensfun"), the folder
// its updater fills ("/var/lib/lensfun-updates"), and an lfDatabase's HomeDataDir and
// UserUpdatesDir, whose last folder is the database version's.
CLensDatabaseFolders lensfunFolders(const std::string& dataDir, const std::string& updatesDir,
                                    const std::string& homeDataDir, const std::string& userUpdatesDir);

class CLensDatabaseFiles final
{
public:
    // The files lf_db_load reads: those of the newest of the system database, the system updates
    // and the user's updates (by the number in their timestamp.txt), then those of the user's own
    // folder.
    static CLensDatabaseFiles read(const CLensDatabaseFolders& folders);
    // The same from named folders, each read as lensfun reads one (*.xml directly in it).
    static CLensDatabaseFiles readFolders(const std::vector<std::string>& folders);

    const std::vector<CLensDataFile>& files() const { return m_files; }
    const std::vector<CLensEntry>& entries() const { return m_entries; }

    // Every mount, and the cameras whose names hold every word of `maker` and of `model`.
    std::vector<size_t> mountsAndCameras(const std::string& maker, const std::string& model) const;
    // The lenses whose names hold every word of `lens`.
    std::vector<size_t> lensesNamed(const std::string& lens) const;
    // The lenses of one of `mounts` (normalised) or of no mount at all, in the files' order.
    std::vector<size_t> lensesOfMounts(const std::vector<std::string>& mounts) const;
    // The compatible mounts of the mount named `mount`, normalised.
    std::vector<std::string> compatibleMounts(const std::string& mount) const;

    // The entries `selected` (ascending indexes) as XML documents lensfun reads, one per file, in
    // the files' order, each with its file's root tag; `names` gets each document's file path.
    std::vector<std::string> documents(const std::vector<size_t>& selected, std::vector<std::string>& names) const;

private:
    void addFile(const std::string& path, std::string_view text);

    // Every file's text, one after the other.
    std::shared_ptr<CPixelMemory> m_spText;
    std::vector<CLensDataFile> m_files;
    std::vector<CLensEntry> m_entries;
};

// Lower case without white space: names lensfun compares equal (case and spacing aside) are equal.
std::string normalisedName(std::string_view name);
// The words of a name as lensfun splits it for matching, keeping only those of two or more ASCII
// letters and digits, in lower case: every one of them is in any name lensfun matches it with.
std::vector<std::string> matchWords(std::string_view name);

} // namespace Qov::Codecs::Internal
