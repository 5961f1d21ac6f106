#pragma once

#include <utilsWidgets/utilsWidgetsExport.h>

#include <QWidget>

// A top-level widget that stands for a foreign native window given by its
// handle, so that a dialog can take that window as its parent. The desktops
// this program runs on give no way to adopt a window of another process as a
// parent, so the widget stays an ordinary hidden top-level widget and
// dialogs parented to it open as normal windows.
class UTILSWIDGETS_EXPORT CWidgetFromHWND : public QWidget
{
public:
    explicit CWidgetFromHWND(WId nativeParent);
    ~CWidgetFromHWND() override;

    // The handle given to the constructor.
    WId nativeParent() const;

private:
    WId m_nativeParent = 0;
};
