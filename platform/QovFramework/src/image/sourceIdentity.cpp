/*
 * Records which file an image was opened from, with its XMP sidecar, and later tells whether
 * either has changed. The identity comes from stat values, not from the contents. It can be
 * written as one line of text and read back, and the reader rejects text that does not fit the
 * form. Comparing takes a fresh identity of the same path and checks it against the one recorded
 * at opening.
 */
#include <Qov/SourceIdentity.h>

#include <QovCodecs/codecs.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <sys/stat.h>

namespace Qov {

namespace {

// The text form: this tag, the file's seven numbers, the sidecar's seven (zeros without one), a
// bar and the sidecar's path (which may hold spaces and bars; it runs to the end).
constexpr std::string_view kTextTag = "source1";
// Seven for the file and seven for the sidecar; numbersOf, fileOf and the offset used in parsing
// depend on this split.
constexpr size_t kNumbers = 14;
// A path is at most PATH_MAX; the numbers are short.
constexpr size_t kMaxTextBytes = 8192;

std::optional<CFileIdentity> regularFileAt(const std::string& path)
{
    struct stat info
    {
    };
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    // The change time is kept beside the modification time because a program can set the latter
    // back, which itself updates the former.
    return CFileIdentity{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The order here is the text format and must match fileOf. Unsigned ids above the int64_t range
// come out negative and are cast back when read.
std::array<int64_t, 7> numbersOf(const CFileIdentity& file)
{
    return {int64_t(file.device),
            int64_t(file.inode),
            int64_t(file.size),
            int64_t(file.modified.tv_sec),
            int64_t(file.modified.tv_nsec),
            int64_t(file.changed.tv_sec),
            int64_t(file.changed.tv_nsec)};
}

CFileIdentity fileOf(const int64_t* numbers)
{
    CFileIdentity file;
    file.device = dev_t(numbers[0]);
    file.inode = ino_t(numbers[1]);
    file.size = off_t(numbers[2]);
    file.modified.tv_sec = time_t(numbers[3]);
    file.modified.tv_nsec = long(numbers[4]);
    file.changed.tv_sec = time_t(numbers[5]);
    file.changed.tv_nsec = long(numbers[6]);
    return file;
}

bool validNanoseconds(int64_t nanoseconds)
{
    return nanoseconds >= 0 && nanoseconds < 1000000000;
}

} // namespace

bool operator==(const CFileIdentity& a, const CFileIdentity& b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size && sameTime(a.modified, b.modified)
           && sameTime(a.changed, b.changed);
}

bool operator==(const CSourceIdentity& a, const CSourceIdentity& b)
{
    return a.file == b.file && a.sidecarPath == b.sidecarPath && a.sidecar == b.sidecar;
}

// Gives no value when the path is not a regular file. A missing sidecar is no failure: its path is
// empty and its identity keeps its default.
std::optional<CSourceIdentity> sourceIdentityOf(const std::string& utf8Path)
{
    const std::optional<CFileIdentity> file = regularFileAt(utf8Path);
    if (!file)
        return std::nullopt;
    CSourceIdentity identity;
    identity.file = *file;
    identity.sidecarPath = Codecs::xmpSidecarPath(utf8Path);
    if (!identity.sidecarPath.empty()) {
        // A sidecar that went between the two looks is no sidecar the read takes.
        if (const std::optional<CFileIdentity> sidecar = regularFileAt(identity.sidecarPath))
            identity.sidecar = *sidecar;
        else
            identity.sidecarPath.clear();
    }
    return identity;
}

ESourceChange checkUnchanged(const std::string& utf8Path, const CSourceIdentity& opened)
{
    const std::optional<CSourceIdentity> now = sourceIdentityOf(utf8Path);
    if (!now)
        return ESourceChange::FileGone;
    // The file is compared before the sidecar, so when both have changed the answer is
    // FileChanged.
    if (!(now->file == opened.file))
        return ESourceChange::FileChanged;
    // Comparing the paths as well catches a sidecar that appeared, vanished or was found under
    // another name.
    if (now->sidecarPath != opened.sidecarPath || !(now->sidecar == opened.sidecar))
        return ESourceChange::SidecarChanged;
    return ESourceChange::None;
}

std::string sourceIdentityText(const CSourceIdentity& identity)
{
    std::string text(kTextTag);
    for (const CFileIdentity& file : {identity.file, identity.sidecar})
        for (const int64_t number : numbersOf(file))
            text += ' ' + std::to_string(number);
    text += '|';
    text += identity.sidecarPath;
    return text;
}

std::optional<CSourceIdentity> sourceIdentityFromText(std::string_view text)
{
    // substr shortens its count for a text shorter than the tag, so such a text fails the
    // comparison without throwing.
    if (text.size() > kMaxTextBytes || text.substr(0, kTextTag.size()) != kTextTag)
        return std::nullopt;
    const char* at = text.data() + kTextTag.size();
    const char* const end = text.data() + text.size();
    std::array<int64_t, kNumbers> numbers{};
    for (int64_t& number : numbers) {
        // One space must stand before each number. This also rejects a longer tag such as
        // source12, where a digit follows the known one.
        if (at == end || *at != ' ')
            return std::nullopt;
        ++at;
        const std::from_chars_result read = std::from_chars(at, end, number);
        // from_chars skips no spaces and reports a number too large for int64_t, so doubled spaces
        // and overflow both end here.
        if (read.ec != std::errc() || read.ptr == at)
            return std::nullopt;
        at = read.ptr;
    }
    // The bar must follow the fourteenth number directly; a fifteenth number is rejected here.
    if (at == end || *at != '|')
        return std::nullopt;
    ++at;
    CSourceIdentity identity;
    identity.file = fileOf(numbers.data());
    identity.sidecar = fileOf(numbers.data() + 7);
    // Takes everything after the first bar, further bars included. Nothing after it means no
    // sidecar.
    identity.sidecarPath.assign(at, end);
    // Well-formed numbers can still be impossible: a negative size or nanoseconds outside 0 to
    // 999999999 reject the whole text.
    for (const CFileIdentity& file : {identity.file, identity.sidecar})
        if (file.size < 0 || !validNanoseconds(file.modified.tv_nsec) || !validNanoseconds(file.changed.tv_nsec))
            return std::nullopt;
    return identity;
}

} // namespace Qov
