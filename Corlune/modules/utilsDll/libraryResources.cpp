/*
 * Adds and removes the library's compiled-in resource sets through two exported functions. The
 * register and unregister lists must name the same sets, with the fonts under the same build
 * switch, or cleanup would leave a set registered.
 */
#include "libraryResources.h"

#include <QtCore/qglobal.h>

// Resource registration functions live outside any namespace.
static void registerLibraryResources()
{
    Q_INIT_RESOURCE(interface);
    Q_INIT_RESOURCE(win);
    Q_INIT_RESOURCE(appIcon);
#ifdef QOV_EMBEDDED_FONTS
    Q_INIT_RESOURCE(fonts);
#endif
    Q_INIT_RESOURCE(translations);
}

static void unregisterLibraryResources()
{
    Q_CLEANUP_RESOURCE(interface);
    Q_CLEANUP_RESOURCE(win);
    Q_CLEANUP_RESOURCE(appIcon);
#ifdef QOV_EMBEDDED_FONTS
    Q_CLEANUP_RESOURCE(fonts);
#endif
    Q_CLEANUP_RESOURCE(translations);
}

namespace QOV_ztnv7 {

void initQtResources()
{
    registerLibraryResources();
}

void cleanupQtResources()
{
    unregisterLibraryResources();
}

} // namespace QOV_ztnv7
