/*
 * Reads both sliders afresh on each request, so nothing is cached here. Either slider's
 * valueUpdated is passed on as colorDataChanged, which tells listeners to ask for the colour
 * again.
 */
#include "ToningColorDataProvider.h"

#include <uiControls/OriginalSlider.h>

namespace {
constexpr int kFullLightness = 100;
}

ToningColorDataProvider::ToningColorDataProvider(COriginalSlider* hueSlider, COriginalSlider* saturationSlider)
    : m_hueSlider(hueSlider)
    , m_saturationSlider(saturationSlider)
{
    for (COriginalSlider* slider : {m_hueSlider, m_saturationSlider})
        connect(slider, &COriginalSlider::valueUpdated, this, &AbstractColorDataProvider::colorDataChanged);
}

ColorData ToningColorDataProvider::colorData() const
{
    return ColorData(true, m_hueSlider->visualValue(), m_saturationSlider->visualValue(), kFullLightness);
}
