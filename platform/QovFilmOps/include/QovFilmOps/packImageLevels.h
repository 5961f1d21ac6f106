#pragma once

// A pack image as an operation samples it at each render scale. A reduced
// render that steps over eight or more of the image's pixels per output pixel
// (a film-strip thumbnail takes about every eighth) samples a copy reduced by
// a power of two instead: decoded once and cached small, so the thumbnails of
// many looks do not each decode a whole 15 MB image, and the copy's averages
// stand for the pixels the steps leave out. Full-size renders, and reduced
// ones with smaller steps, sample the whole image, as before.
//
// Opened on the thread that prepares the operation; level() runs on the
// rendering threads and decodes on first use.

#include <QovFilmOps/filmAssets.h>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace Qov::Film {

// One image an operation samples: the whole image (reduction 1) or a reduced
// copy, whose pixel i covers the whole image's pixels [i * reduction,
// (i + 1) * reduction); a position p in the whole image is p / reduction in
// the copy. `window` is for the operation's own use (see setLevelPrepare).
struct CPackLevel
{
    std::shared_ptr<const CAssetImage> image;
    int reduction = 1;
    std::array<float, 4> window{};
};

class CPackImageLevels
{
public:
    // Reads the image's size; false (error says why) when the file is not a
    // usable PNG. Decodes nothing.
    bool open(const std::string& path, std::string* error = nullptr);
    void reset();
    bool isOpen() const { return !m_path.empty(); }
    // The whole image's size.
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Runs once on each level as it is decoded, under the levels' lock.
    void setLevelPrepare(std::function<void(CPackLevel&)> prepare) { m_prepare = std::move(prepare); }

    // The image to sample in a render at `scale` (output pixels per
    // full-resolution pixel) where one output pixel steps over `step` pixels
    // of the whole image. Its image is null when the file no longer decodes.
    const CPackLevel& forRender(double scale, float step) const;
    // The reduction level forRender() uses (before limiting it to the image's size).
    static int levelFor(double scale, float step);

private:
    static constexpr int kLevels = 7; // 0 (whole) to 6 (1/64)

    std::string m_path;
    int m_width = 0, m_height = 0;
    std::function<void(CPackLevel&)> m_prepare;
    mutable std::mutex m_mutex;
    mutable std::array<CPackLevel, kLevels> m_levels;
    mutable std::array<bool, kLevels> m_loaded{};
};

} // namespace Qov::Film
