#include "ExchangeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <uuid/uuid.h>

namespace QovPhotoshopPlugin {

std::string temporaryFolder()
{
    const char* value = std::getenv("TMPDIR");
    if (value != nullptr && value[0] == '/')
        return value;
    return "/tmp";
}

std::string privateExchangeFolder(const std::string& temporaryFolder)
{
    if (temporaryFolder.empty())
        return std::string();
    std::string folder = temporaryFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    folder += "/qov-photoshop-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    struct stat info = {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()
        || (info.st_mode & 077) != 0)
        return std::string();
    return folder;
}

std::string createUuidString()
{
    uuid_t id;
    uuid_generate(id);
    char text[37] = {};
    uuid_unparse_lower(id, text);
    return text;
}

std::string makeRecordFilePath(const std::string& folder)
{
    if (folder.empty())
        return std::string();
    return (folder.back() == '/' ? folder : folder + "/") + createUuidString();
}

} // namespace QovPhotoshopPlugin
