#pragma once

// The list types of the settings panel: palettes, sliders and combo wrappers
// walked in bulk per colour or black-and-white mode.

#include <QList>

class QWidget;
class CSlider;
class CComboBoxBaseWrapper;

using WidgetList = QList<QWidget*>;
using SliderList = QList<CSlider*>;
using BaseComboList = QList<CComboBoxBaseWrapper*>;
