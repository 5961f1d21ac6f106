/*
 * Loads the whole file into memory, then scans it line by line and returns the first match for the
 * key. A file that cannot be opened, is refused or lacks the key gives the same result, a value
 * with found false.
 */
#include "SettingsIniReader.h"

#include <cerrno>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace QovPhotoshopPlugin {

namespace {

std::string trimmed(const std::string& text)
{
    // getline has already removed "\n"; dropping "\r" as well makes files with CRLF line ends
    // work.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

SIniValue parsedValue(const std::string& raw)
{
    SIniValue value;
    value.found = true;
    // The size test keeps a lone quote mark from counting as both the opening and the closing one.
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
        value.quoted = true;
        for (size_t i = 1; i + 1 < raw.size(); ++i) {
            // The character after a backslash is taken as it stands, so "a\"b" yields a"b. A
            // backslash right before the closing quote has nothing to escape and is kept.
            if (raw[i] == '\\' && i + 2 < raw.size())
                ++i;
            value.text.push_back(raw[i]);
        }
    } else {
        value.text = raw;
    }
    return value;
}

} // namespace

SIniValue readIniValue(const std::string& filePath, const std::string& key)
{
    // Only a regular file of a settings file's size is read: the host must
    // never wait on a pipe, nor read a huge file, for a language.
    constexpr off_t kMaxBytes = off_t(8) << 20;
    const int fd = ::open(filePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return SIniValue();
    struct stat info
    {
    };
    std::string content;
    // Checking the open descriptor, not the path, means the file tested is the one read.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxBytes) {
        content.resize(size_t(info.st_size));
        size_t done = 0;
        while (done < content.size()) {
            const ssize_t n = ::read(fd, content.data() + done, content.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += size_t(n);
        }
        // If the file shrank or a read failed, this cuts the unfilled tail.
        content.resize(done);
    }
    ::close(fd);
    std::istringstream file(content);
    std::string line;
    bool inGeneral = true; // lines before any section header count as [General]
    while (std::getline(file, line)) {
        const std::string text = trimmed(line);
        if (text.empty() || text.front() == ';' || text.front() == '#')
            continue;
        if (text.front() == '[') {
            inGeneral = text == "[General]";
            continue;
        }
        // The first "=" splits the line, so a=b=c gives key a the value b=c.
        const size_t equals = text.find('=');
        if (!inGeneral || equals == std::string::npos || trimmed(text.substr(0, equals)) != key)
            continue;
        return parsedValue(trimmed(text.substr(equals + 1)));
    }
    return SIniValue();
}

} // namespace QovPhotoshopPlugin
