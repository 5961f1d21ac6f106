#pragma once

// What the settings panel asks of the window that shows the picture: to let
// the user pick a point of it for the white balance or for the selected
// mask's grey range, or to stop. The window reports the picked point to
// CSettingsWidget::onWhiteBalanceColorPicked or onLuminosityPicked, in the
// document engine's picture coordinates.
class IColorPickerHost
{
public:
    virtual ~IColorPickerHost() = default;
    virtual void setWhiteBalancePicking(bool active) = 0;
    virtual void setLuminosityPicking(bool active) = 0;
};
