// The record of the temporary files saves are writing: one entry file per save,
// "<pid>-<start time>-<n>.pending", holding the temporary files' path up to their random part.

#include "codecInternal.h"

#include <QovCodecs/saveRecord.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Qov::Codecs {

namespace {

constexpr char kEntrySuffix[] = ".pending";
constexpr char kTempMarker[] = ".qovsave-";

struct SRecordState
{
    std::mutex mutex;
    std::string folder;
    // Temporary file -> its entry, for the saves of this process under way.
    std::map<std::string, std::string> live;
    unsigned sequence = 0;
};

SRecordState& state()
{
    static SRecordState instance;
    return instance;
}

// When the process started (field 22 of /proc/<pid>/stat, clock ticks after boot); 0 when no
// process has that id. With the id it tells a writer from a later process given the same id.
unsigned long long processStartTime(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name, in parentheses, may hold blanks: fields are counted after its end.
    const size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos || nameEnd + 2 > text.size())
        return 0;
    std::istringstream fields(text.substr(nameEnd + 2));
    std::string skipped;
    for (int field = 3; field < 22 && fields >> skipped; ++field) {
    }
    unsigned long long start = 0;
    fields >> start;
    return start;
}

unsigned long long ownStartTime()
{
    static const unsigned long long start = processStartTime(::getpid());
    return start;
}

bool writeEntry(const std::string& path, const std::string& content)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const bool whole = ::write(fd, content.data(), content.size()) == ssize_t(content.size());
    ::close(fd);
    if (!whole)
        ::unlink(path.c_str());
    return whole;
}

// The writer an entry names, from its file name; false for a name that is none of ours.
bool parseEntryName(const std::string& name, pid_t& pid, unsigned long long& start)
{
    const size_t suffix = sizeof(kEntrySuffix) - 1;
    if (name.size() <= suffix || name.compare(name.size() - suffix, suffix, kEntrySuffix) != 0)
        return false;
    char* end = nullptr;
    const long id = std::strtol(name.c_str(), &end, 10);
    if (id <= 0 || *end != '-')
        return false;
    const char* startText = end + 1;
    start = std::strtoull(startText, &end, 10);
    if (end == startText || *end != '-')
        return false;
    pid = pid_t(id);
    return true;
}

// The recorded prefix, when it is one a save of `pid` writes: an absolute path whose name is
// ".<name>.qovsave-<pid>-". Anything else in an entry is not acted on.
bool readPrefix(const std::string& entry, pid_t pid, std::string& folder, std::string& namePrefix)
{
    std::ifstream file(entry);
    std::string line;
    if (!std::getline(file, line) || file.eof() || line.empty() || line[0] != '/')
        return false;
    const size_t slash = line.find_last_of('/');
    folder = slash == 0 ? std::string("/") : line.substr(0, slash);
    namePrefix = line.substr(slash + 1);
    const std::string ending = std::string(kTempMarker) + std::to_string(pid) + "-";
    return namePrefix.size() > ending.size() + 1 && namePrefix[0] == '.'
           && namePrefix.compare(namePrefix.size() - ending.size(), ending.size(), ending) == 0;
}

int removeRecordedFiles(const std::string& folder, const std::string& namePrefix)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    std::vector<std::string> found;
    while (const dirent* item = ::readdir(dir)) {
        if (std::string(item->d_name).rfind(namePrefix, 0) == 0)
            found.push_back(folder + "/" + item->d_name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const std::string& path : found) {
        struct stat info;
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
            && ::unlink(path.c_str()) == 0)
            ++removed;
    }
    return removed;
}

// Drops the entries of this process's saves whose temporary file is gone (a save that failed
// removed it itself). Under the state's lock.
void dropFinishedEntries(SRecordState& record)
{
    for (auto it = record.live.begin(); it != record.live.end();) {
        struct stat info;
        if (::lstat(it->first.c_str(), &info) != 0 && errno == ENOENT) {
            ::unlink(it->second.c_str());
            it = record.live.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace

void setSaveRecordFolder(const std::string& folder)
{
    SRecordState& record = state();
    const std::lock_guard lock(record.mutex);
    record.folder = folder;
    if (!folder.empty())
        ::mkdir(folder.c_str(), 0700);
}

std::string saveRecordFolder()
{
    SRecordState& record = state();
    const std::lock_guard lock(record.mutex);
    return record.folder;
}

int removeAbandonedSaves()
{
    SRecordState& record = state();
    const std::lock_guard lock(record.mutex);
    if (record.folder.empty())
        return 0;
    DIR* dir = ::opendir(record.folder.c_str());
    if (!dir)
        return 0;
    std::vector<std::string> names;
    while (const dirent* item = ::readdir(dir))
        names.emplace_back(item->d_name);
    ::closedir(dir);
    int removed = 0;
    for (const std::string& name : names) {
        pid_t pid = 0;
        unsigned long long start = 0;
        if (!parseEntryName(name, pid, start))
            continue;
        const unsigned long long running = processStartTime(pid);
        if (running != 0 && running == start)
            continue;
        const std::string entry = record.folder + "/" + name;
        std::string folder;
        std::string namePrefix;
        if (readPrefix(entry, pid, folder, namePrefix))
            removed += removeRecordedFiles(folder, namePrefix);
        ::unlink(entry.c_str());
    }
    return removed;
}

namespace Internal {

std::string recordSaveStart(const std::string& tempPrefix)
{
    SRecordState& record = state();
    const std::lock_guard lock(record.mutex);
    if (record.folder.empty())
        return std::string();
    dropFinishedEntries(record);
    const std::string entry = record.folder + "/" + std::to_string(::getpid()) + "-" + std::to_string(ownStartTime())
                              + "-" + std::to_string(record.sequence++) + kEntrySuffix;
    return writeEntry(entry, tempPrefix + "\n") ? entry : std::string();
}

void recordSaveTemp(const std::string& entry, const std::string& temp)
{
    if (entry.empty())
        return;
    SRecordState& record = state();
    const std::lock_guard lock(record.mutex);
    if (temp.empty())
        ::unlink(entry.c_str());
    else
        record.live[temp] = entry;
}

void recordSaveEnd(const std::string& temp)
{
    SRecordState& record = state();
    const std::lock_guard lock(record.mutex);
    const auto found = record.live.find(temp);
    if (found == record.live.end())
        return;
    ::unlink(found->second.c_str());
    record.live.erase(found);
}

} // namespace Internal

} // namespace Qov::Codecs
