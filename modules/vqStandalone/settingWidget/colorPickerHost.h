#pragma once

// What the settings panel asks of the window that shows the picture: to let
// the user pick a point of it for the white balance, or to stop. The window
// reports the picked point to CSettingsWidget::onWhiteBalanceColorPicked, in
// the document engine's picture coordinates.
class IColorPickerHost
{
public:
    virtual ~IColorPickerHost() = default;
    virtual void setWhiteBalancePicking(bool active) = 0;
};
