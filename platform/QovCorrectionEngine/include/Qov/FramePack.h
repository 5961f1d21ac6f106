#pragma once

// The frame pack ("Resources/Frames.lua"): which frames exist and what each may do. The file is a
// text in the framework's Lua dialect, variable "Frames", one table per frame id:
//   Frames = { ["17"] = { name = "Analog Roll", file = "Framing/17.png", width = 2080,
//       height = 1820, slice = { 52, 286, 52, 286 }, edges = "tile", canBeOutside = true, ... } }
// (format in data/engine/README.md). Read-only after LoadFramePack, so one pack may be queried
// from several threads.

#include <Qov/CorrectionEngineExport.h>

#include <memory>
#include <string>
#include <vector>

namespace Qov {

class QOVCORRECTIONENGINE_EXPORT FramePack final
{
public:
    struct Frame
    {
        std::string id;
        std::string name;
        std::string file;            // absolute path of the frame image
        int slice[4] = {0, 0, 0, 0}; // border widths in image pixels: left, top, right, bottom
        bool tiledEdges = false;     // "tile" edges repeat, "stretch" edges scale
        bool canBeOutside = false;
        bool mono = false;
    };

    FramePack();
    ~FramePack();
    FramePack(const FramePack&) = delete;
    FramePack& operator=(const FramePack&) = delete;

    // Replaces the pack by the file's frames (UTF-8 path). False, pack emptied, when the file is
    // missing, too large or does not parse; entries without a file or with a bad slice are
    // skipped (logged).
    bool LoadFramePack(const std::string& utf8Path);
    bool IsLoaded() const;
    // Whether the frame may lie outside the picture; false for an unknown frame.
    bool CanBeOutside(const std::string& frameName) const;
    // The frame of that id; null for an unknown id.
    const Frame* GetFrame(const std::string& frameName) const;
    std::vector<std::string> GetFrameIds() const;

private:
    struct Private;
    std::unique_ptr<Private> m_d;
};

} // namespace Qov
