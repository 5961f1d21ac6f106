#pragma once

// The one median every benchmark prints.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace QovBench {

// The median of a non-empty list: the middle value, or the mean of the middle two for an even count.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace QovBench
