/*
 * Creates and removes the private folder for one hand-over and makes unique record paths in it.
 * The constructor checks the parent folder, makes the new one and verifies it; m_path is set only
 * after all of that succeeded, and the destructor acts only on a set path.
 */
#include "ExchangeFolder.h"

#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <uuid/uuid.h>
#include <vector>

namespace QovPhotoshopPlugin {

namespace {

// lstat does not follow links, so a link to a folder fails. Mode 0700 passes, 0750 does not, as
// 0750 & 077 leaves 050.
bool isPrivateFolderOfOurs(const std::string& folder)
{
    struct stat info = {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()
           && (info.st_mode & 077) == 0;
}

// Everything in the folder is of this hand-over (the record, the pixel file,
// a half-written answer of a main program that ended mid-write).
void removeFolderAndFiles(const std::string& folder)
{
    if (DIR* listing = ::opendir(folder.c_str())) {
        // Names are collected first so that the folder does not change while it is being listed.
        // unlink leaves subfolders alone, and rmdir then fails and the folder stays.
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(listing);
        for (const std::string& name : names)
            ::unlink((folder + "/" + name).c_str());
    }
    ::rmdir(folder.c_str());
}

} // namespace

std::string temporaryFolder()
{
    const char* value = std::getenv("TMPDIR");
    if (value != nullptr && value[0] == '/')
        return value;
    return "/tmp";
}

bool isSafeTemporaryFolder(const std::string& folder)
{
    struct stat info = {};
    if (folder.empty() || folder[0] != '/' || ::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    if (info.st_uid != 0 && info.st_uid != ::getuid())
        return false;
    // Mode 0755 passes for lack of foreign write bits and 1777 through its sticky bit; 0777 is
    // refused.
    return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (info.st_mode & S_ISVTX) != 0;
}

CExchangeFolder::CExchangeFolder(const std::string& temporaryFolder)
{
    if (!isSafeTemporaryFolder(temporaryFolder))
        return;
    std::string pattern = temporaryFolder;
    // Trailing slashes go, but a lone "/" stays: "/tmp//" becomes "/tmp/qov-photoshop-1000-XXXXXX"
    // for user 1000.
    while (pattern.size() > 1 && pattern.back() == '/')
        pattern.pop_back();
    if (pattern.back() != '/')
        pattern += '/';
    pattern += "qov-photoshop-" + std::to_string(::getuid()) + "-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so it needs a writable,
    // null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr)
        return;
    const std::string made(name.data());
    // mkdtemp leaves the umask's mark on 0700; the folder is ours to set.
    ::chmod(made.c_str(), 0700);
    if (!isPrivateFolderOfOurs(made)) {
        ::rmdir(made.c_str());
        return;
    }
    m_path = made;
}

CExchangeFolder::~CExchangeFolder()
{
    if (!m_path.empty())
        removeFolderAndFiles(m_path);
}

std::string createUuidString()
{
    uuid_t id;
    uuid_generate(id);
    // 36 characters and the null.
    char text[37] = {};
    uuid_unparse_lower(id, text);
    return text;
}

std::string makeRecordFilePath(const std::string& folder)
{
    // back() below needs a non-empty string.
    if (folder.empty())
        return std::string();
    return (folder.back() == '/' ? folder : folder + "/") + createUuidString();
}

} // namespace QovPhotoshopPlugin
