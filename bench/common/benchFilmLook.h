#pragma once

// The end-to-end B&W film look the benchmarks share (film_look_end_to_end,
// bench_backgroundSave): B&W film rendering, tone curve, grain, vignette.

#include <Qov/Dictionary.h>
#include <Qov/Value.h>

#include <cstdint>
#include <initializer_list>

namespace QovBench {

inline Qov::Value numbers(std::initializer_list<double> values)
{
    Qov::ValueArray array;
    for (double v : values)
        array.Append(Qov::Value(v));
    return Qov::Value(array);
}

inline Qov::Dictionary filmLook()
{
    Qov::Dictionary params;
    params.SetValueForKey("ColorRenderingType", Qov::Value("DefaultBW"));
    params.SetValueForKey("ToneCurveMasterPoints", numbers({0, 0, 0.25, 0.16, 0.5, 0.5, 0.75, 0.86, 1, 1}));
    params.SetValueForKey("GrainType", Qov::Value("KodakTriX400"));
    params.SetValueForKey("GrainIntensity", Qov::Value(int32_t(100)));
    params.SetValueForKey("ArtisticVignettingCornerAttenuation", Qov::Value(int32_t(60)));
    return params;
}

} // namespace QovBench
