/*
 * Loads a Lua table of picture frames and answers lookups by frame id. Loading reads the text
 * within a size limit, parses it, and turns each usable entry into a Frame whose file path is
 * resolved against the pack's folder. Lookups read the resulting map and need no file access. A
 * failed load leaves the pack empty and not loaded.
 */
#include <Qov/FramePack.h>

#include "engineLog.h"

#include <Qov/Dictionary.h>
#include <Qov/LuaSerializer.h>
#include <Qov/Value.h>
#include <Qov/ValueArray.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

namespace Qov {

struct FramePack::Private
{
    // Kept apart from the map because a valid table without usable frames still counts as loaded.
    bool loaded = false;
    std::map<std::string, Frame> frames;
};

namespace {

bool readText(const std::string& path, std::string& text)
{
    std::error_code error;
    const std::filesystem::path file = std::filesystem::u8path(path);
    // The size is checked before reading so that an oversized file is never brought into memory.
    // The error_code form reports a missing file without throwing.
    const auto size = std::filesystem::file_size(file, error);
    if (error || size > LuaSerializer::kMaxTextBytes)
        return false;
    std::ifstream stream(file, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    // A file that could not be opened has its fail bit set without end of file, so this returns
    // false.
    return bool(stream) || stream.eof();
}

// Accepts exactly four finite numbers from 0 to 65535 and drops fractions, so 12.9 becomes 12. On
// failure some elements may already be written; the caller discards the frame.
bool readSlice(const Value& value, int slice[4])
{
    const ValueArray numbers = value.AsValueArray();
    if (numbers.Count() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        const double v = numbers[size_t(i)].AsDouble();
        if (!std::isfinite(v) || v < 0 || v > 65535)
            return false;
        slice[i] = int(v);
    }
    return true;
}

} // namespace

FramePack::FramePack()
    : m_d(std::make_unique<Private>())
{
}

// Defined here because unique_ptr needs the complete Private type to delete it.
FramePack::~FramePack() = default;

// Clears the old contents first, so pointers obtained from GetFrame become invalid even if the
// load then fails.
bool FramePack::LoadFramePack(const std::string& utf8Path)
{
    *m_d = Private();
    std::string text;
    if (utf8Path.empty() || !readText(utf8Path, text)) {
        engineLog(ELogLevel::Warning, "frame pack: cannot read \"%s\"", utf8Path.c_str());
        return false;
    }
    LuaSerializer reader;
    const std::unique_ptr<Value> value = reader.Read("Frames", text);
    if (!value || value->Type() != ValueType::kDictionary) {
        engineLog(ELogLevel::Warning, "frame pack: \"%s\" holds no frame table (%s)", utf8Path.c_str(),
                  reader.LastError().c_str());
        return false;
    }
    const std::filesystem::path folder = std::filesystem::u8path(utf8Path).parent_path();
    const Dictionary frames = value->AsDictionary();
    // A bad entry is skipped with a warning and does not fail the whole pack.
    for (const std::string& id : frames.GetKeys()) {
        const Dictionary entry = frames.GetValueForKey(id).AsDictionary();
        Frame frame;
        frame.id = id;
        frame.name = entry.GetValueForKey("name").AsString();
        const std::string file = entry.GetValueForKey("file").AsString();
        if (file.empty() || !readSlice(entry.GetValueForKey("slice"), frame.slice)) {
            engineLog(ELogLevel::Warning, "frame pack: frame \"%s\" has no file or a bad slice, skipped", id.c_str());
            continue;
        }
        // An absolute file path replaces the folder when joined. The UTF-8 result has its own
        // character type, so its bytes are copied into the plain string.
        const std::u8string path = (folder / std::filesystem::u8path(file)).u8string();
        frame.file.assign(path.begin(), path.end());
        // Only the exact word "tile" selects tiled edges; a missing or different value means
        // false.
        frame.tiledEdges = entry.GetValueForKey("edges").AsString() == "tile";
        frame.canBeOutside = entry.GetValueForKey("canBeOutside").AsBool();
        frame.mono = entry.GetValueForKey("mono").AsBool();
        m_d->frames.emplace(id, std::move(frame));
    }
    m_d->loaded = true;
    return true;
}

bool FramePack::IsLoaded() const
{
    return m_d->loaded;
}

bool FramePack::CanBeOutside(const std::string& frameName) const
{
    const Frame* frame = GetFrame(frameName);
    return frame && frame->canBeOutside;
}

// Returns null for an unknown id. The pointer belongs to the pack and lasts until the next load or
// the pack's destruction.
const FramePack::Frame* FramePack::GetFrame(const std::string& frameName) const
{
    auto it = m_d->frames.find(frameName);
    return it == m_d->frames.end() ? nullptr : &it->second;
}

// The ids come out in ascending string order, because the map is sorted, not in the order of the
// file.
std::vector<std::string> FramePack::GetFrameIds() const
{
    std::vector<std::string> ids;
    for (const auto& entry : m_d->frames)
        ids.push_back(entry.first);
    return ids;
}

} // namespace Qov
