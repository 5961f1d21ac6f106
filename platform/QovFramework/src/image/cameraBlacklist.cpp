/*
 * Keeps a process-wide set of camera body ids whose raw images are blacklisted, and derives such
 * ids from maker and model text. Callers hash a body with CameraBodyId, then add, query or clear
 * it; each access to the set holds g_mutex.
 */
#include <Qov/CameraBlacklist.h>
#include <Qov/Value.h>

#include <cctype>
#include <mutex>
#include <set>

namespace Qov {

const char* const kCameraBodyBlacklistImageRaw = "CameraBodyBlacklistImageRaw";

namespace {

std::mutex g_mutex;
std::set<uint32_t>& rawBlacklist()
{
    static std::set<uint32_t> bodies;
    return bodies;
}

std::string normalised(const std::string& text)
{
    size_t begin = 0;
    // Trailing NULs are trimmed along with white space, so " Abc \0" and "abc" give the same id.
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && (std::isspace(static_cast<unsigned char>(text[end - 1])) || text[end - 1] == '\0'))
        --end;
    std::string result;
    for (size_t i = begin; i < end; ++i)
        result.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(text[i]))));
    return result;
}

} // namespace

uint32_t CameraBodyId(const std::string& maker, const std::string& model)
{
    // FNV-1a: stable across runs and builds.
    uint32_t hash = 2166136261u;
    // The separator keeps the maker "ab" with model "c" apart from "a" with "bc".
    for (unsigned char c : normalised(maker) + "|" + normalised(model)) {
        hash ^= c;
        hash *= 16777619u;
    }
    // Dropping the top bit keeps the id non-negative in a signed 32-bit integer.
    return hash & 0x7fffffffu;
}

void AddCameraBodyToBlackList(uint32_t bodyId, const Dictionary& options)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // A false option removes the body, so the same call also undoes an earlier entry; erasing an
    // absent id does nothing.
    if (options.GetValueForKey(kCameraBodyBlacklistImageRaw).AsBool())
        rawBlacklist().insert(bodyId);
    else
        rawBlacklist().erase(bodyId);
}

bool IsCameraBodyRawBlacklisted(uint32_t bodyId)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return rawBlacklist().count(bodyId) != 0;
}

void ClearCameraBodyBlackList()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    rawBlacklist().clear();
}

} // namespace Qov

namespace Qov::Internal {

bool rawBlacklistIsEmpty()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return rawBlacklist().empty();
}

} // namespace Qov::Internal
