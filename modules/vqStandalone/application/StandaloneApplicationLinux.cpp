#include "StandaloneApplicationLinux.h"

#include <loggerSupport/qovLog.h>

#include <QMetaObject>
#include <QWidget>

void StandaloneApplicationLinux::showPlatformMainWindow(QWidget* mainWindow)
{
    ASSERT_X_RETURN(mainWindow, "Bug!!!");
    mainWindow->show();
    // The main window restores the width of its settings panel once shown.
    if (mainWindow->metaObject()->indexOfMethod("initSettingsPaneWidth()") >= 0)
        QMetaObject::invokeMethod(mainWindow, "initSettingsPaneWidth");
}
