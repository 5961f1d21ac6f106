#pragma once

#include <QtCore/qglobal.h>

// Marks the classes and functions that UtilsDllztnv7 exports.
#if defined(UTILSDLL_LIBRARY)
#define UTILSDLL_EXPORT Q_DECL_EXPORT
#else
#define UTILSDLL_EXPORT Q_DECL_IMPORT
#endif
