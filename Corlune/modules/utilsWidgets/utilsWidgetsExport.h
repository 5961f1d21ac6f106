#pragma once

#include <QtCore/qglobal.h>

// Marks the classes and functions that UtilsWidgetsztnv7 exports.
#if defined(UTILSWIDGETS_LIBRARY)
#define UTILSWIDGETS_EXPORT Q_DECL_EXPORT
#else
#define UTILSWIDGETS_EXPORT Q_DECL_IMPORT
#endif
