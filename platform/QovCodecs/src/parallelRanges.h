#pragma once

// Whole-picture loops of the codec layer spread over the cores: the range [0, count) cut into a few
// contiguous parts a core, run on the process's workers (the caller's thread takes parts too).

#include <QovCodecs/workerPool.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>

namespace Qov::Codecs::Internal {

// How many parts forEachPart cuts `count` items into (at least 1): a few a core, handed out as the
// threads come free, so a thread that starts late or is held up by another program does not hold
// up the loop.
inline size_t partCount(size_t count)
{
    constexpr size_t kMinPerPart = 4096; // below that handing a part out costs more than it saves
    constexpr size_t kPartsPerCore = 4;
    const size_t cores = size_t(std::max(1, workerThreadCount()));
    return std::clamp<size_t>(count / kMinPerPart, 1, cores * kPartsPerCore);
}

// How many parts a loop over `rows` rows of `rowItems` items each is cut into: sized by its items, so a
// picture of a few thousand rows still spreads over the cores (at least 1, at most `rows`).
inline size_t rowPartCount(size_t rows, size_t rowItems)
{
    return std::min(std::max<size_t>(rows, 1), partCount(rows * std::max<size_t>(rowItems, 1)));
}

// Calls body(part, begin, end) for each of `parts` parts of [0, count), and returns when all are done.
template <typename Body>
void forEachPartOf(size_t count, size_t parts, Body&& body)
{
    parts = std::max<size_t>(parts, 1);
    const auto bounds = [&](size_t part) { return count * part / parts; };
    const std::function<bool(int)> work = [&](int task) {
        const size_t part = size_t(task);
        body(part, bounds(part), bounds(part + 1));
        return true;
    };
    runOnWorkers(int(parts), work);
}

// forEachPartOf() with partCount(count) parts.
template <typename Body>
void forEachPart(size_t count, Body&& body)
{
    forEachPartOf(count, partCount(count), std::forward<Body>(body));
}

// forEachPartOf() over rows, with rowPartCount(rows, rowItems) parts.
template <typename Body>
void forEachRowPart(size_t rows, size_t rowItems, Body&& body)
{
    forEachPartOf(rows, rowPartCount(rows, rowItems), std::forward<Body>(body));
}

} // namespace Qov::Codecs::Internal
