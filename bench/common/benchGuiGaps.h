#pragma once

// The GUI thread's stalls while some work runs: the gaps between the ticks
// of a 1 ms timer, with their CLOCK_MONOTONIC ends (to line them up with
// `perf record -k CLOCK_MONOTONIC` samples), the largest and how they spread.

#include <QTimer>

#include <time.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

inline qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The gaps between the ticks of a 1 ms timer while `work` runs.
struct SGaps
{
    struct SGap
    {
        qint64 startNs;
        qint64 endNs;
        double ms() const { return double(endNs - startNs) / 1e6; }
    };
    std::vector<SGap> all;

    double largestMs() const
    {
        double largest = 0;
        for (const SGap& gap : all)
            largest = std::max(largest, gap.ms());
        return largest;
    }
    int countOver(double ms) const
    {
        return int(std::count_if(all.begin(), all.end(), [ms](const SGap& gap) { return gap.ms() > ms; }));
    }
    // The gap that `share` of all gaps do not exceed.
    double percentileMs(double share) const
    {
        if (all.empty())
            return 0;
        std::vector<double> sorted;
        for (const SGap& gap : all)
            sorted.push_back(gap.ms());
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, size_t(share * double(sorted.size())))];
    }
};

inline SGaps recordGaps(const std::function<void()>& work)
{
    SGaps gaps;
    gaps.all.reserve(60000);
    qint64 last = monotonicNs();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = monotonicNs();
        gaps.all.push_back({last, now});
        last = now;
    });
    ticker.start();
    work();
    ticker.stop();
    gaps.all.push_back({last, monotonicNs()});
    return gaps;
}

} // namespace
