#include <QovFilmOps/packImageLevels.h>

#include <cmath>

namespace Qov::Film {

// From a step of eight image pixels per output pixel: below it the whole
// image is sampled, as full-size renders and previews always have been.
static constexpr int kFirstReducedLevel = 3;

bool CPackImageLevels::open(const std::string& path, std::string* error)
{
    reset();
    if (!readPngSize(path, m_width, m_height, error))
        return false;
    m_path = path;
    return true;
}

void CPackImageLevels::reset()
{
    const std::lock_guard lock(m_mutex);
    m_path.clear();
    m_width = m_height = 0;
    m_levels = {};
    m_loaded = {};
}

int CPackImageLevels::levelFor(double scale, float step)
{
    // A full-size render samples the whole image whatever its step (a small
    // picture under a large texture): saved files stay as they were.
    if (!(scale < 1.) || !(step >= float(1 << kFirstReducedLevel)))
        return 0;
    // Not a number of pixels (an image drawn at no size): the smallest copy.
    if (!std::isfinite(step))
        return kLevels - 1;
    return std::min(kLevels - 1, int(std::floor(std::log2(step))));
}

const CPackLevel& CPackImageLevels::forRender(double scale, float step) const
{
    int level = levelFor(scale, step);
    // A copy is at least two pixels across, so that it still has a middle.
    while (level > 0 && (std::min(m_width, m_height) >> level) < 2)
        --level;
    const std::lock_guard lock(m_mutex);
    CPackLevel& entry = m_levels[size_t(level)];
    if (!m_loaded[size_t(level)] && !m_path.empty()) {
        // Held by the operation: a render's tiles keep sampling the same
        // pixels even when the cache drops them meanwhile.
        entry.image = cachedReducedPng(m_path, level);
        entry.reduction = 1 << level;
        if (entry.image && m_prepare)
            m_prepare(entry);
        m_loaded[size_t(level)] = true;
    }
    return entry;
}

} // namespace Qov::Film
