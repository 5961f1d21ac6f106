/*
 * Reads the XML files of a lens database into one shared memory block and indexes the top-level
 * mount, camera and lens elements by byte range, without building an XML tree. Control runs from
 * lensfunFolders through read, which picks the folders, to readFolders, which loads the texts, and
 * addFile, which scans the tags of one text. The selection methods then return ascending indexes
 * into the entry list, and documents turns such a list back into small XML documents by copying
 * the byte ranges. The files' texts are views into the shared block, so they are valid only while
 * that block lives. Words of a query and names in the index are lower-cased the same way, which
 * lets a plain substring search compare them.
 */
#include "lensDatabaseFiles.h"

#include <QovCodecs/codecTypes.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace Qov::Codecs::Internal {

namespace {

// A database file is a few hundred KiB; a file far larger is not one.
constexpr uintmax_t kMaxFileBytes = 64u << 20;

// The range '\t' to '\r' takes in tab, line feed, vertical tab, form feed and carriage return.
// Spelling it out keeps the answer independent of the C locale.
bool isAsciiSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isAsciiDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// The upper bound leaves out bytes from 0x7f on, so the bytes of a UTF-8 letter count as part of a
// word in matchWords and not as a separator.
bool isAsciiPunct(unsigned char c)
{
    return c > ' ' && c < 0x7f && !std::isalnum(c);
}

// Touches ASCII letters only. Bytes of multi-byte characters pass through unchanged, so
// lower-casing cannot break UTF-8 text or change its length.
char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// lensfun's "newer database" figure of a folder: -1 when it is missing or empty, else the number
// in its timestamp.txt (0 without one).
long long databaseTimestamp(const std::string& folder)
{
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    // A default-constructed iterator is the end iterator, so equality means the folder has no
    // entries. The -1 ranks such a folder below one that has files but no timestamp, which gets 0.
    if (error || entries == std::filesystem::directory_iterator())
        return -1;
    std::ifstream file(folder + "/timestamp.txt");
    if (!file)
        return 0;
    long long stamp = 0;
    file >> stamp;
    // A file that does not start with a number fails the extraction and counts as 0, like a folder
    // without the file.
    return file ? stamp : 0;
}

// The *.xml files directly in `folder`, in the order the folder lists them, as lensfun takes them
// (a later file's entry overrides an earlier one's).
std::vector<std::string> xmlFilesIn(const std::string& folder)
{
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // The size test comes first so that the compare offset cannot wrap below zero; it also
        // leaves out a file named just ".xml". The match is case-sensitive, so "A.XML" is not
        // taken.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0 && entry.is_regular_file(error))
            paths.push_back(entry.path().string());
    }
    return paths;
}

// Up to `size` bytes of the file at `path` into `target`; how many were read, none on a failure.
size_t readInto(const std::string& path, char* target, size_t size)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return 0;
    file.read(target, std::streamsize(size));
    // Reading fewer bytes than asked for sets eofbit and failbit but not badbit, so a file that
    // shrank since it was measured still gives the bytes it has.
    return file.bad() ? 0 : size_t(file.gcount());
}

// The text between a tag's end and the next tag, with XML's five named entities decoded.
std::string tagText(std::string_view text, size_t from)
{
    const size_t end = text.find('<', from);
    std::string_view raw = text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
    std::string decoded;
    decoded.reserve(raw.size());
    static const std::pair<std::string_view, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    // Each entity is decoded once: i jumps to its last character and the loop steps past it, so
    // "&amp;lt;" becomes "&lt;" and not "<". An ampersand that starts none of the five, as in
    // "&#39;", is copied as it stands.
    for (size_t i = 0; i < raw.size(); ++i) {
        bool replaced = false;
        if (raw[i] == '&') {
            for (const auto& [entity, character] : entities) {
                if (raw.substr(i, entity.size()) == entity) {
                    decoded += character;
                    i += entity.size() - 1;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            decoded += raw[i];
    }
    return decoded;
}

// The end of the tag starting at `at` ('<'), past its '>'; npos when it has none. The database
// writes '>' in texts and attribute values only as "&gt;".
size_t tagEnd(std::string_view text, size_t at)
{
    const size_t close = text.find('>', at + 1);
    return close == std::string_view::npos ? close : close + 1;
}

// For a closing tag such as "</lens>" the scan stops at once on the '/' and the name is empty, so
// a closing tag never compares equal to an element name.
std::string_view tagName(std::string_view text, size_t at)
{
    size_t end = at + 1;
    while (end < text.size() && !isAsciiSpace(text[end]) && text[end] != '>' && text[end] != '/')
        ++end;
    return text.substr(at + 1, end - at - 1);
}

// Past a comment, declaration or processing instruction starting at `at`; npos when unclosed.
size_t pastMarkup(std::string_view text, size_t at)
{
    // Comments and CDATA sections may hold '>' or whole tags, so each is skipped to its own
    // closing mark: "<!-- <lens> -->" ends at "-->", not at the first '>'. Anything else, a
    // DOCTYPE or an ordinary tag, ends at its next '>'.
    const auto past = [&](std::string_view closing) {
        const size_t found = text.find(closing, at);
        return found == std::string_view::npos ? found : found + closing.size();
    };
    if (text.substr(at, 4) == "<!--")
        return past("-->");
    if (text.substr(at, 9) == "<![CDATA[")
        return past("]]>");
    if (text.substr(at, 2) == "<?")
        return past("?>");
    return tagEnd(text, at);
}

// A substring search, so "70" is also found in "170mm"; that can only widen the selection. With no
// words at all the answer is true, so an empty query selects all entries of its kind.
bool holdsEveryWord(const std::string& names, const std::vector<std::string>& words)
{
    return std::all_of(words.begin(), words.end(),
                       [&names](const std::string& word) { return names.find(word) != std::string::npos; });
}

} // namespace

std::string normalisedName(std::string_view name)
{
    std::string result;
    result.reserve(name.size());
    for (char c : name) {
        if (!isAsciiSpace(static_cast<unsigned char>(c)))
            result += lower(c);
    }
    return result;
}

// For example "Canon EF 24-70mm f/2.8L" splits into Canon, EF, 24, -, 70, mm, f, /, 2.8 and L, and
// yields canon, ef, 24, 70, mm and 2.8. The single letters and the punctuation are left out. The
// order of the words is kept, and repeated words stay repeated.
std::vector<std::string> matchWords(std::string_view name)
{
    // Runs of digits (with points), of punctuation, or of anything else but white space, as
    // lensfun's lfFuzzyStrCmp splits them.
    std::vector<std::string> words;
    size_t i = 0;
    while (i < name.size()) {
        while (i < name.size() && isAsciiSpace(static_cast<unsigned char>(name[i])))
            ++i;
        if (i >= name.size())
            break;
        // Taking the first character before the run loops guarantees progress, whatever class it
        // belongs to.
        const size_t start = i++;
        const auto first = static_cast<unsigned char>(name[start]);
        if (isAsciiDigit(first)) {
            while (i < name.size() && (isAsciiDigit(static_cast<unsigned char>(name[i])) || name[i] == '.'))
                ++i;
        } else if (isAsciiPunct(first)) {
            while (i < name.size() && isAsciiPunct(static_cast<unsigned char>(name[i])))
                ++i;
        } else {
            while (i < name.size()) {
                const auto c = static_cast<unsigned char>(name[i]);
                if (isAsciiSpace(c) || isAsciiDigit(c) || isAsciiPunct(c))
                    break;
                ++i;
            }
        }
        std::string word(name.substr(start, i - start));
        // Newer lensfun reads "2.0" as "2"; the shorter form is in both.
        if (isAsciiDigit(first) && word.size() > 2 && word.compare(word.size() - 2, 2, ".0") == 0)
            word.resize(word.size() - 2);
        // Runs after the ".0" has been cut, so "10.0" is kept as "10", while "2.0" shrinks to "2"
        // and is then dropped for its length. A word with a non-ASCII byte is dropped whole, since
        // only ASCII letters are folded to lower case here.
        const bool plain = std::all_of(word.begin(), word.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.';
        });
        if (!plain || word.size() < 2 || isAsciiPunct(first))
            continue;
        std::transform(word.begin(), word.end(), word.begin(), lower);
        words.push_back(std::move(word));
    }
    return words;
}

CLensDatabaseFolders lensfunFolders(const std::string& dataDir, const std::string& updatesDir,
                                    const std::string& homeDataDir, const std::string& userUpdatesDir)
{
    // A path with a trailing slash has no file name, so the version is then taken from its parent:
    // both "x/version_1" and "x/version_1/" give "version_1". With "/usr/share/lensfun" as dataDir
    // the system folder becomes "/usr/share/lensfun/version_1".
    const std::filesystem::path userUpdates(userUpdatesDir);
    const std::string version = userUpdates.has_filename() ? userUpdates.filename().string()
                                                            : userUpdates.parent_path().filename().string();
    // Without a version, system and systemUpdates stay empty, which read treats as folders that do
    // not exist.
    CLensDatabaseFolders folders;
    if (!version.empty()) {
        folders.system = (std::filesystem::path(dataDir) / version).string();
        folders.systemUpdates = (std::filesystem::path(updatesDir) / version).string();
    }
    folders.userUpdates = userUpdatesDir;
    folders.home = homeDataDir;
    return folders;
}

CLensDatabaseFiles CLensDatabaseFiles::read(const CLensDatabaseFolders& folders)
{
    // lfDatabase::Load: the newest of the three databases, the system one winning ties with the
    // user's updates and losing them to the system updates; then the user's own entries.
    const auto timestamp = [](const std::string& folder) { return folder.empty() ? -1 : databaseTimestamp(folder); };
    const long long system = timestamp(folders.system);
    const long long systemUpdates = timestamp(folders.systemUpdates);
    const long long userUpdates = timestamp(folders.userUpdates);
    // With timestamps 5, 5 and 7 for system, system updates and user updates, the second branch
    // runs and 7 > 5 picks the user's. If all three are -1 the system updates folder is chosen; it
    // is either empty and skipped below, or lists no files.
    std::string newest;
    if (system > systemUpdates)
        newest = userUpdates > system ? folders.userUpdates : folders.system;
    else
        newest = userUpdates > systemUpdates ? folders.userUpdates : folders.systemUpdates;
    std::vector<std::string> read;
    if (!newest.empty())
        read.push_back(newest);
    // The home folder goes last so that its files follow the database's, and its entries can
    // override earlier ones.
    if (!folders.home.empty())
        read.push_back(folders.home);
    return readFolders(read);
}

CLensDatabaseFiles CLensDatabaseFiles::readFolders(const std::vector<std::string>& folders)
{
    // All files are listed and measured before any is read. The block must have its final size
    // first, because the entries' texts are views into it and growing it later would leave them
    // dangling.
    std::vector<std::pair<std::string, size_t>> found;
    size_t total = 0;
    for (const std::string& folder : folders) {
        for (std::string& path : xmlFilesIn(folder)) {
            std::error_code error;
            const uintmax_t size = std::filesystem::file_size(path, error);
            if (error || size > kMaxFileBytes)
                continue;
            found.emplace_back(std::move(path), size_t(size));
            total += size_t(size);
        }
    }
    CLensDatabaseFiles files;
    // The texts go into one block from 4 MiB, which is mapped in huge pages: the database's few MiB
    // then take a few faults instead of about a thousand, while a raw decodes beside the read.
    constexpr size_t kHugePagedBlock = size_t(4) << 20;
    // The block is at least 4 MiB even when no file was found. If it cannot be had, the result
    // holds no files and no entries.
    files.m_spText = CPixelMemory::allocate(std::max(total, kHugePagedBlock), CPixelMemory::EPages::MappedOnWrite);
    if (!files.m_spText)
        return files;
    char* next = reinterpret_cast<char*>(files.m_spText->data());
    for (const auto& [path, size] : found) {
        // At most the measured size is read, so a file that has grown since cannot run past the
        // space counted for it in total. The pointer moves on by what was really read, which keeps
        // the texts packed one after the other.
        const size_t read = readInto(path, next, size);
        if (read == 0)
            continue;
        files.addFile(path, std::string_view(next, read));
        next += read;
    }
    return files;
}

void CLensDatabaseFiles::addFile(const std::string& path, std::string_view text)
{
    CLensDataFile file;
    file.path = path;
    file.text = text;
    size_t at = text.find('<');
    // The root element, past a prolog or comments before it.
    while (at != std::string_view::npos && tagName(text, at) != "lensdatabase") {
        const size_t past = pastMarkup(text, at);
        at = past == std::string_view::npos ? past : text.find('<', past);
    }
    // A text without a complete, non-empty root element is not recorded at all, neither as a file
    // nor through entries.
    if (at == std::string_view::npos)
        return;
    // rootEnd is one past the '>', so the character at rootEnd - 2 is the one before it; a '/'
    // there marks a self-closing tag. The same test tells self-closing tags apart in the loop
    // below.
    const size_t rootEnd = tagEnd(text, at);
    if (rootEnd == std::string_view::npos || text[rootEnd - 2] == '/')
        return;
    file.rootTag = std::string(text.substr(at, rootEnd - at));
    // The index this file will have once it is pushed at the end. Nothing else may be added to
    // m_files in between, or the entries would point at the wrong text.
    const size_t fileIndex = m_files.size();
    std::vector<CLensEntry> entries;
    // One pass over the tags: depth 0 are the entries, depth 1 their names and mounts.
    int depth = 0;
    CLensEntry entry;
    bool wanted = false;
    for (at = text.find('<', rootEnd); at != std::string_view::npos; at = text.find('<', at)) {
        if (text[at + 1] == '!' || text[at + 1] == '?') {
            at = pastMarkup(text, at);
            if (at == std::string_view::npos)
                break;
            continue;
        }
        const size_t end = tagEnd(text, at);
        if (end == std::string_view::npos)
            break;
        if (text[at + 1] == '/') {
            if (depth == 0)
                break; // </lensdatabase>
            // Only the closing tag that brings the depth back to 0 ends an entry; the end offset
            // includes that tag. An element cut off by the end of the text never gets here and is
            // left out, while the complete ones before it are kept.
            if (--depth == 0 && wanted) {
                entry.end = end;
                entries.push_back(std::move(entry));
                entry = CLensEntry();
            }
        } else if (text[end - 2] != '/') {
            const std::string_view name = tagName(text, at);
            // Other top-level elements leave wanted false. Their depth is still counted so that
            // their children are not taken for entries, but nothing is collected from them.
            if (depth == 0) {
                wanted = name == "mount" || name == "camera" || name == "lens";
                entry.kind = name == "mount"    ? ELensEntryKind::Mount
                             : name == "camera" ? ELensEntryKind::Camera
                                                : ELensEntryKind::Lens;
                entry.file = fileIndex;
                entry.begin = at;
            } else if (depth == 1 && wanted) {
                // The line break keeps one tag's text from running into the next, so a query word
                // cannot match across the end of one name and the start of another.
                if (name == "maker" || name == "model") {
                    std::string names = tagText(text, end);
                    std::transform(names.begin(), names.end(), names.begin(), lower);
                    entry.names += names;
                    entry.names += '\n';
                } else if (entry.kind == ELensEntryKind::Mount ? (name == "name" || name == "compat") : name == "mount") {
                    // A mount entry's <name> comes before its <compat> ones.
                    entry.mounts.push_back(normalisedName(tagText(text, end)));
                }
            }
            ++depth;
        }
        at = end;
    }
    m_files.push_back(std::move(file));
    m_entries.insert(m_entries.end(), std::make_move_iterator(entries.begin()),
                     std::make_move_iterator(entries.end()));
}

// Words of maker and model are pooled and looked for in the maker and model texts together, so it
// does not matter in which of the two tags a word stands. Indexes come out ascending, as documents
// needs them.
std::vector<size_t> CLensDatabaseFiles::mountsAndCameras(const std::string& maker, const std::string& model) const
{
    std::vector<std::string> words = matchWords(maker);
    const std::vector<std::string> modelWords = matchWords(model);
    words.insert(words.end(), modelWords.begin(), modelWords.end());
    std::vector<size_t> selected;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const CLensEntry& entry = m_entries[i];
        if (entry.kind == ELensEntryKind::Mount
            || (entry.kind == ELensEntryKind::Camera && holdsEveryWord(entry.names, words)))
            selected.push_back(i);
    }
    return selected;
}

std::vector<size_t> CLensDatabaseFiles::lensesNamed(const std::string& lens) const
{
    const std::vector<std::string> words = matchWords(lens);
    std::vector<size_t> selected;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const CLensEntry& entry = m_entries[i];
        if (entry.kind == ELensEntryKind::Lens && holdsEveryWord(entry.names, words))
            selected.push_back(i);
    }
    return selected;
}

// Compares by exact equality, so the names passed in must have gone through normalisedName as
// those of the entries have. A lens that names no mount fits any list, even an empty one.
std::vector<size_t> CLensDatabaseFiles::lensesOfMounts(const std::vector<std::string>& mounts) const
{
    std::vector<size_t> selected;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const CLensEntry& entry = m_entries[i];
        if (entry.kind != ELensEntryKind::Lens)
            continue;
        const bool fits = entry.mounts.empty() || std::any_of(entry.mounts.begin(), entry.mounts.end(), [&](const auto& m) {
                              return std::find(mounts.begin(), mounts.end(), m) != mounts.end();
                          });
        if (fits)
            selected.push_back(i);
    }
    return selected;
}

// The first element is taken as the mount's own name and the rest as its compatible ones. If
// several entries carry the same name their lists are joined, and repeated mounts are not removed.
// An unknown mount gives an empty list.
std::vector<std::string> CLensDatabaseFiles::compatibleMounts(const std::string& mount) const
{
    const std::string name = normalisedName(mount);
    std::vector<std::string> compatible;
    for (const CLensEntry& entry : m_entries) {
        if (entry.kind == ELensEntryKind::Mount && !entry.mounts.empty() && entry.mounts.front() == name)
            compatible.insert(compatible.end(), entry.mounts.begin() + 1, entry.mounts.end());
    }
    return compatible;
}

// Starts a new document whenever the file changes from one entry to the next. With entries of
// files 0, 0 and 2 it gives two documents; an unsorted list such as 0, 2, 0 would open file 0
// twice. documents and names stay parallel, one path for each document.
std::vector<std::string> CLensDatabaseFiles::documents(const std::vector<size_t>& selected,
                                                       std::vector<std::string>& names) const
{
    std::vector<std::string> documents;
    names.clear();
    // No real file has this index, so the first entry opens a document.
    size_t file = SIZE_MAX;
    for (size_t index : selected) {
        const CLensEntry& entry = m_entries[index];
        if (entry.file != file) {
            if (!documents.empty())
                documents.back() += "\n</lensdatabase>\n";
            file = entry.file;
            documents.push_back(m_files[file].rootTag + "\n");
            names.push_back(m_files[file].path);
        }
        documents.back().append(m_files[file].text, entry.begin, entry.end - entry.begin);
        documents.back() += '\n';
    }
    if (!documents.empty())
        documents.back() += "\n</lensdatabase>\n";
    return documents;
}

} // namespace Qov::Codecs::Internal
