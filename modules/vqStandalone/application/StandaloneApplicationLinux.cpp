#include "StandaloneApplicationLinux.h"

#include <interfaces/IShellMainWindow.h>
#include <loggerSupport/qovLog.h>

#include <QWidget>

void StandaloneApplicationLinux::showPlatformMainWindow(QWidget* mainWindow)
{
    ASSERT_X_RETURN(mainWindow, "Bug!!!");
    mainWindow->show();
    // The main window restores the width of its settings panel once shown.
    if (auto* window = dynamic_cast<IShellMainWindow*>(mainWindow))
        window->initSettingsPaneWidth();
    else
        LOG_W("The main window does not restore its settings panel width");
}
