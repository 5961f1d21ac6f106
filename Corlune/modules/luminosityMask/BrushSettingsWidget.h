#pragma once

// The brush's size, feathering and opacity: a floating panel over the
// single-image page, above the brush tool's pane. One panel serves the whole
// program (instance()); the values live only in its sliders and are left out
// of the saved interface states.

#include "FloatingWidget.h"

#include <QList>

class LabeledSlider;

struct BrushParams
{
    int size = 0;
    int feather = 0;
    int opacity = 0;

    friend bool operator==(const BrushParams&, const BrushParams&) = default;
};

class BrushSettingsWidget : public FloatingWidget
{
    Q_OBJECT

public:
    static constexpr int kDefaultSize = 55;
    static constexpr int kDefaultFeather = 50;
    static constexpr int kDefaultOpacity = 55;

    BrushSettingsWidget();

    // The shared panel, made anew when there is none or it was destroyed.
    static BrushSettingsWidget* instance();

    BrushParams brushParams() const;
    // Size, feathering, opacity.
    QList<LabeledSlider*> sliders() const;
    void resetToDefaults();
    // Moves the panel onto the one single-image page of the program's
    // windows; with none or several it stays where it is (logged).
    void changeSuitableParent();

signals:
    void settingsChanged();

private:
    LabeledSlider* m_size = nullptr;
    LabeledSlider* m_feather = nullptr;
    LabeledSlider* m_opacity = nullptr;
};
