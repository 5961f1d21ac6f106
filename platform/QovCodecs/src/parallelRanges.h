#pragma once

// Whole-picture loops of the codec layer spread over the cores: the range [0, count) cut into one
// contiguous part per core, each run on a thread of its own (the caller's thread takes the first).

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace Qov::Codecs::Internal {

// How many parts forEachPart cuts `count` items into (at least 1).
inline size_t partCount(size_t count)
{
    constexpr size_t kMinPerPart = 4096; // below that a thread costs more than it saves
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<size_t>(count / kMinPerPart, 1, cores);
}

// How many parts a loop over `rows` rows of `rowItems` items each is cut into: sized by its items, so a
// picture of a few thousand rows still spreads over the cores (at least 1, at most `rows`).
inline size_t rowPartCount(size_t rows, size_t rowItems)
{
    return std::min(std::max<size_t>(rows, 1), partCount(rows * std::max<size_t>(rowItems, 1)));
}

// Calls body(part, begin, end) for each of `parts` parts of [0, count), and returns when all are done.
// A part whose thread cannot be started runs on the caller's thread.
template <typename Body>
void forEachPartOf(size_t count, size_t parts, Body&& body)
{
    parts = std::max<size_t>(parts, 1);
    const auto bounds = [&](size_t part) { return count * part / parts; };
    std::vector<std::thread> threads;
    threads.reserve(parts - 1);
    for (size_t part = 1; part < parts; ++part) {
        try {
            threads.emplace_back(
                [&body, part, begin = bounds(part), end = bounds(part + 1)] { body(part, begin, end); });
        } catch (const std::system_error&) {
            body(part, bounds(part), bounds(part + 1));
        }
    }
    body(size_t(0), bounds(0), bounds(1));
    for (std::thread& thread : threads)
        thread.join();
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
