#pragma once

#include <QPixmap>
#include <QRect>

// What the fold tab needs of the window it lies over (the main window
// implements it): whether the histogram or the navigator panel is showing
// (the tab then stays still) and a picture of the window under an area.
class IFoldWidgetOwner
{
public:
    virtual ~IFoldWidgetOwner() = default;

    // True when the histogram widget exists and is visible.
    virtual bool isHistogramVisible() const = 0;
    virtual bool isNavigatorVisible() const = 0;
    // The window's background and children under `area` (window coordinates),
    // as a pixmap of the area's size.
    virtual QPixmap renderArea(const QRect& area) = 0;
};
