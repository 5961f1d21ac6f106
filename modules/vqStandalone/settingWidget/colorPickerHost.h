#pragma once

// What the settings panel asks of the window that shows the picture: to let
// the user pick a point of it for the selected mask's grey range, or to stop
// (the white-balance pickers announce themselves with the panel's
// whiteBalanceColorPickerClicked signal). The window reports the picked point
// to CSettingsWidget::onWhiteBalanceColorPicked or onLuminosityPicked, in the
// document engine's picture coordinates.
class IColorPickerHost
{
public:
    virtual ~IColorPickerHost() = default;
    virtual void setLuminosityPicking(bool active) = 0;
};
