/*
 * Toggles full screen by saving the window's state in its properties on the way in, then reading
 * and clearing them on the way out.
 */
#include "windowScreenMode.h"

#include <loggerSupport/qovLog.h>

#include <QByteArray>
#include <QVariant>
#include <QWidget>

bool CWindowScreenMode::switchScreenMode(QWidget* window, bool fullScreen)
{
    ASSERT_X_RETURN_VALUE(window, "Bug!!!", false);
    if (window->isFullScreen() == fullScreen)
        return false;
    // Painting is held until the state and geometry are both set, so the steps between do not
    // show.
    window->setUpdatesEnabled(false);
    if (fullScreen) {
        const bool maximized = window->isMaximized();
        window->setProperty(kMaximizedInNormalMode, maximized);
        // A maximised window stores no geometry, since showMaximized alone brings it back.
        window->setProperty(kNormalModeGeometry, maximized ? QVariant() : QVariant(window->saveGeometry()));
        window->showFullScreen();
    } else {
        if (window->property(kMaximizedInNormalMode).toBool()) {
            window->showMaximized();
        } else {
            window->showNormal();
            const QByteArray geometry = window->property(kNormalModeGeometry).toByteArray();
            if (!geometry.isEmpty())
                window->restoreGeometry(geometry);
        }
        window->setProperty(kMaximizedInNormalMode, QVariant());
        window->setProperty(kNormalModeGeometry, QVariant());
    }
    window->setUpdatesEnabled(true);
    return true;
}
