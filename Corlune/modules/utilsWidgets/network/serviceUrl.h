#pragma once

// Addresses of the online services. The host comes from the preferences
// file ("host" or "host:port"); without one a built-in host that never
// resolves is used, so nothing leaves the machine until a deployment names
// its service. The scheme is https with the usual certificate checks, or
// plain http only for a loopback host (local test services).

#include <utilsWidgets/utilsWidgetsExport.h>

#include <QString>
#include <QUrl>

namespace QOV_ztnv7 {

// A value of the current preferences file, trimmed; empty when the key or
// the file is missing.
UTILSWIDGETS_EXPORT QString preferencesFileValue(const QString& key);

UTILSWIDGETS_EXPORT bool isLoopbackHost(const QString& host);

// The service address for the host named under `hostKey`, with `path`.
UTILSWIDGETS_EXPORT QUrl serviceUrl(const QString& hostKey, const QString& defaultHost, const QString& path);

// Whether a request may go to `url`: https, or http to a loopback host; and
// not to a built-in host that never resolves (no service configured), so
// that not even a name lookup leaves the machine.
UTILSWIDGETS_EXPORT bool isAllowedServiceUrl(const QUrl& url);

} // namespace QOV_ztnv7
