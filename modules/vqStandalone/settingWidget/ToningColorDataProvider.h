#pragma once

// The colour a toning picker offers besides its own: the one dialled with the
// hue and saturation sliders of the same half of the toning palette. The
// sliders are not owned; they are the panel's and outlive the picker's use.

#include <colorTable/abstractColorDataProvider.h>

class COriginalSlider;

class ToningColorDataProvider : public AbstractColorDataProvider
{
    Q_OBJECT
public:
    ToningColorDataProvider(COriginalSlider* hueSlider, COriginalSlider* saturationSlider);

    // Valid; hue and saturation are the sliders' positions (-180..180,
    // -100..100), lightness 100.
    ColorData colorData() const override;

private:
    COriginalSlider* m_hueSlider;
    COriginalSlider* m_saturationSlider;
};
