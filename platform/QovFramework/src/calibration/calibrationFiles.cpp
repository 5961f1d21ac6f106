/*
 * Stores a named dictionary as Lua text in a file, reads it back, and compares names loosely.
 * Reader and writer share the size limit LuaSerializer::kMaxTextBytes: a file too large for the
 * reader is moved aside by the writer. New text reaches its path only by a rename, so a failed
 * write leaves no half-written file there.
 */
#include "calibration/calibrationFiles.h"

#include <Qov/LuaSerializer.h>
#include <Qov/Value.h>

#include <QovCodecs/codecs.h>

#include <Qov/Logging.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace Qov::Internal {

namespace {

// " AbC " becomes "abc"; a text of white space only becomes empty. The casts matter because the
// character functions are undefined for negative char values.
std::string trimmedLower(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    std::string result;
    for (size_t i = begin; i < end; ++i)
        result.push_back(char(std::tolower(static_cast<unsigned char>(text[i]))));
    return result;
}

} // namespace

std::optional<Dictionary> readDictionaryFile(const std::string& path, const char* name)
{
    std::vector<uint8_t> bytes;
    if (path.empty())
        return std::nullopt;
    const Codecs::CStatus read = Codecs::readWholeFile(path, bytes, LuaSerializer::kMaxTextBytes);
    if (!read.ok()) {
        // A missing file is no news; anything else is named.
        struct stat info
        {
        };
        if (::stat(path.c_str(), &info) == 0) {
            const std::string reason = !S_ISREG(info.st_mode) ? "it is not a regular file"
                                       : read.code == Codecs::EStatusCode::TooLarge
                                           ? "it is larger than " + std::to_string(LuaSerializer::kMaxTextBytes >> 20)
                                                 + " MiB"
                                           : read.message;
            Log("QovFramework", kLogLevelWarning, "The calibration file %s is skipped: %s", path.c_str(),
                reason.c_str());
        }
        return std::nullopt;
    }
    LuaSerializer serializer;
    const std::unique_ptr<Value> value =
        serializer.Read(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // AsDictionary would turn any other kind into an empty dictionary, so the kind is checked
    // first to keep a wrong file from passing as an empty list.
    if (!value || value->Type() != ValueType::kDictionary)
        return std::nullopt;
    return value->AsDictionary();
}

bool writeDictionaryFile(const std::string& path, const char* name, const Dictionary& dictionary)
{
    LuaSerializer serializer;
    std::string text;
    // The text is complete before the disk is touched; if it cannot be made, the existing file
    // stays as it is.
    if (!serializer.Write(name, Value(dictionary), text))
        return false;
    // What the reader skips (no regular file, or too large for it) is kept aside, never written
    // over; the new file comes whole through a temporary one beside it.
    struct stat info
    {
    };
    if (::lstat(path.c_str(), &info) == 0
        && (!S_ISREG(info.st_mode) || uint64_t(info.st_size) > LuaSerializer::kMaxTextBytes)) {
        const std::string aside = path + ".unreadable";
        // A rename would replace a file kept aside earlier, so an existing one makes the write
        // fail instead.
        if (::access(aside.c_str(), F_OK) == 0 || ::rename(path.c_str(), aside.c_str()) != 0) {
            Log("QovFramework", kLogLevelError, "The calibration file %s cannot be kept aside; it is not written",
                path.c_str());
            return false;
        }
        Log("QovFramework", kLogLevelWarning, "The calibration file %s was skipped; it is kept as %s", path.c_str(),
            aside.c_str());
    }
    // Being in the same folder keeps the rename within one file system. mkstemp replaces the X
    // characters in place and creates the file for its owner only.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    size_t done = 0;
    // A write may take only part of the text, so each round continues at done. An error other than
    // an interruption leaves done short, which the check below detects.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    // The order matters: close runs in every case, and the rename only after it succeeded with all
    // bytes written.
    const bool written = ::close(fd) == 0 && done == text.size() && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!written)
        ::unlink(temp.c_str());
    return written;
}

// Ignores case and surrounding white space. Blank names match nothing, not even each other.
bool sameName(const std::string& a, const std::string& b)
{
    const std::string left = trimmedLower(a);
    return !left.empty() && left == trimmedLower(b);
}

} // namespace Qov::Internal
