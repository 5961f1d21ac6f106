/*
 * Measures work in wall-clock and CPU time, reads memory, load and core figures from Linux, and
 * prepares pixels for engine renders. A timed run goes through measure, which brackets each call
 * with both clocks and reduces the samples to medians. The other readings stand alone and keep no
 * state between calls. Output buffers take their size from the target and only point at pixel
 * storage, which must therefore outlive them and keep its size.
 */
#pragma once

// Helpers shared by the engine benchmarks: timing, memory and a large test image.

#include <Qov/Agent.h>
#include <QovCodecs/codecs.h>

#include "benchMedian.h"

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace QovBench {

inline double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

inline double currentMiB()
{
    // The kernel writes the value in kB after the label: "VmRSS: 20480 kB" loses its six-character
    // label, stod skips the blanks and stops at the unit, and the result is 20. Without such a
    // line the result is 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

inline double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

inline double loadAverage()
{
    std::ifstream file("/proc/loadavg");
    double load = 0;
    file >> load;
    return load;
}

// The engine's worker threads: one per core this process may run on, as its tile pool counts them.
inline int workerThreads()
{
    cpu_set_t cores;
    // The set starts empty, so a failed affinity call counts 0 cores and the result falls back to
    // 1.
    CPU_ZERO(&cores);
    sched_getaffinity(0, sizeof(cores), &cores);
    return std::max(1, CPU_COUNT(&cores));
}

struct CFigure
{
    double wallMs = 0;
    double cpuMs = 0;
};

// Medians of `runs` calls: wall-clock and CPU (all threads) milliseconds.
inline CFigure measure(int runs, const std::function<void()>& work)
{
    std::vector<double> walls;
    std::vector<double> cpus;
    for (int i = 0; i < runs; ++i) {
        const double cpuStart = cpuMs();
        const auto start = std::chrono::steady_clock::now();
        work();
        walls.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        cpus.push_back(cpuMs() - cpuStart);
    }
    // The two medians are taken separately and may come from different runs.
    return {median(walls), median(cpus)};
}

// Bilinear enlargement of an 8-bit RGB photo to width x height (bench set-up only).
inline Qov::Codecs::CImageBuffer enlarge(const Qov::Codecs::CImageBuffer& photo, uint32_t width, uint32_t height)
{
    Qov::Codecs::CPixelStorage storage;
    Qov::Codecs::CStatus status;
    Qov::Codecs::CImageBuffer::allocate(width, height, 3, 8, storage, status);
    uint8_t* out = storage->data();
    for (uint32_t y = 0; y < height; ++y) {
        // Pixel centres are mapped, and the upper limit keeps row y0 + 1 inside the photo. From
        // 1500 to 6000 rows, the last row gives 1499.375, is held at 1498.999, and blends rows
        // 1498 and 1499. The photo must be at least 2 pixels in each direction.
        const double fy = std::min((y + 0.5) * photo.height / height - 0.5, photo.height - 1.001);
        const uint32_t y0 = uint32_t(std::max(0.0, fy));
        const double ty = std::max(0.0, fy - y0);
        for (uint32_t x = 0; x < width; ++x) {
            const double fx = std::min((x + 0.5) * photo.width / width - 0.5, photo.width - 1.001);
            const uint32_t x0 = uint32_t(std::max(0.0, fx));
            const double tx = std::max(0.0, fx - x0);
            for (int c = 0; c < 3; ++c) {
                auto at = [&](uint32_t xx, uint32_t yy) { return double(photo.row(yy)[xx * 3 + c]); };
                const double top = at(x0, y0) + tx * (at(x0 + 1, y0) - at(x0, y0));
                const double bottom = at(x0, y0 + 1) + tx * (at(x0 + 1, y0 + 1) - at(x0, y0 + 1));
                out[(size_t(y) * width + x) * 3 + c] = uint8_t(top + ty * (bottom - top) + 0.5);
            }
        }
    }
    return Qov::Codecs::CImageBuffer::fromStorage(width, height, 3, 8, std::move(storage));
}

inline Qov::COutputBuffer bufferFor(const Qov::Size& size, std::vector<uint8_t>& pixels)
{
    pixels.resize(size_t(size.Width()) * size.Height() * 3);
    return {1, 9, size.Width(), size.Height(), size_t(size.Width()) * 3, pixels.data()};
}

// An 8-bit RGB buffer of a target's whole output.
struct COutputPixels
{
    explicit COutputPixels(Qov::Target* target)
    {
        target->ComputeOutputSize(size);
        buffer = bufferFor(size, pixels);
    }
    // A copied buffer would still point at the pixels of the object it was copied from.
    COutputPixels(const COutputPixels&) = delete;
    COutputPixels& operator=(const COutputPixels&) = delete;

    Qov::Size size;
    std::vector<uint8_t> pixels;
    Qov::COutputBuffer buffer{};
};

} // namespace QovBench
