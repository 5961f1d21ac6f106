#pragma once

// Setting up one engine-bound slider from its row of a palette's table:
// label, position range, initial (default) position and engine range. Engine
// bounds both 0, or equal to the position bounds, mean "engine value =
// position"; other bounds map the position linearly onto them.

#include <keys/CEDualString.h>
#include <keys/CEParameters.h>
#include <uiControls/Slider.h>

#include <QString>

#include <optional>
#include <utility>

namespace SliderSetup {

template <typename TSlider, typename T>
void setupSlider(TSlider* slider, const QString& label, int from, int to, int initial, const CCEDualString& key,
                 T logicFrom, T logicTo)
{
    TSliderParams<T> params;
    params.label = label;
    params.visualFrom = from;
    params.visualTo = to;
    params.defaultValue = initial;
    params.logicFrom = logicFrom;
    params.logicTo = logicTo;
    slider->sliderData().init(params);
    slider->setCEParameter(key);
}

inline void setupIntSlider(CIntegerSlider* slider, const QString& label, int from, int to, int initial,
                           const CCEDualString& key, int logicFrom = 0, int logicTo = 0)
{
    setupSlider(slider, label, from, to, initial, key, logicFrom, logicTo);
}

inline void setupFloatSlider(CFloatSlider* slider, const QString& label, int from, int to, int initial,
                             const CCEDualString& key, double logicFrom, double logicTo)
{
    setupSlider(slider, label, from, to, initial, key, logicFrom, logicTo);
}

// A float slider whose numbers come from the engine's range descriptor; the
// visual range may be given (a finer scale than the engine's).
inline void setupDescribedSlider(CFloatSlider* slider, const QString& label, const CeParamT<float>& descriptor,
                                 std::optional<std::pair<int, int>> visualRange = std::nullopt)
{
    const int from = visualRange ? visualRange->first : static_cast<int>(descriptor.minimum());
    const int to = visualRange ? visualRange->second : static_cast<int>(descriptor.maximum());
    const int initial = visualRange ? static_cast<int>(descriptor.defaultValue().value_or(0.f) * (to - from)
                                                       / (descriptor.maximum() - descriptor.minimum()))
                                    : static_cast<int>(descriptor.defaultValue().value_or(0.f));
    setupFloatSlider(slider, label, from, to, initial, descriptor.key(), descriptor.minimum(), descriptor.maximum());
}

} // namespace SliderSetup
