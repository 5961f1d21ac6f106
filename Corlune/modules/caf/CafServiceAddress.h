#pragma once

// Where the calibration services live. Hosts come from the preferences file
// and default to names that never resolve, so nothing leaves the machine
// until a host is configured. Requests use HTTPS with certificate checks;
// plain HTTP is allowed only to a loopback host whose preferences turn
// HTTPS off ("CheckForUpdate/UseHTTPS" = "0"). "CheckForUpdate/IgnoreSSLErrors"
// is never honoured.

#include <QString>
#include <QUrl>

namespace CafService {

// Preferences-file keys.
inline constexpr char kModulesHostKey[] = "CheckForUpdate/CafModulesHostName"; // "host" or "host:port"
inline constexpr char kListHostKey[] = "CheckForUpdate/HostName";
inline constexpr char kListPortKey[] = "CheckForUpdate/Port";
inline constexpr char kListProductKey[] = "CheckForUpdate/CafModuleProductName";
inline constexpr char kUseHttpsKey[] = "CheckForUpdate/UseHTTPS";

inline constexpr char kDefaultModulesHost[] = "cafmodules.qovlabs.invalid";
inline constexpr char kDefaultListHost[] = "updates.qovlabs.invalid";

bool isLoopbackHost(const QString& host);

// Whether a request to url may be sent: https anywhere, http to loopback only.
bool isAllowedUrl(const QUrl& url);

// Scheme, host and port of the server named by the preferences value hostKey
// ("host" or "host:port"); port (when not 0) replaces the value's port.
QUrl serverUrl(const QString& hostKey, const QString& defaultHost, int port = 0);

// The module file of cid on the download server; empty for an id that is
// not a plain name.
QUrl moduleUrl(const QString& cid);

} // namespace CafService
