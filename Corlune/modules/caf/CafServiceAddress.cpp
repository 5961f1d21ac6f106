/*
 * Turns preference values into server addresses and decides which addresses may be asked at all.
 * Both decisions rest on the same loopback test, so plain HTTP is built and accepted for the same
 * hosts.
 */
#include "CafServiceAddress.h"

#include "CAFUtils.h"

#include <utilsDll/settings/settings.h>

#include <QHostAddress>

namespace CafService {

bool isLoopbackHost(const QString& host)
{
    // A name that is not a numeric address gives a null QHostAddress, which is not loopback;
    // nothing is looked up.
    return host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

bool isAllowedUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && isLoopbackHost(url.host());
}

QUrl serverUrl(const QString& hostKey, const QString& defaultHost, int port)
{
    const QString text = QOV_ztnv7::CSettings::getStringFromPreferencesFile(hostKey, defaultHost).trimmed();
    // Without the leading slashes QUrl would take the host in "localhost:8080" for a scheme.
    QUrl parsed(QStringLiteral("//") + text);
    if (!parsed.isValid() || parsed.host().isEmpty())
        parsed = QUrl(QStringLiteral("//") + defaultHost);
    const QString useHttps = QOV_ztnv7::CSettings::getStringFromPreferencesFile(QString::fromLatin1(kUseHttpsKey),
                                                                                QStringLiteral("1"));
    // Only the exact text "0" turns HTTPS off, and only for loopback.
    const bool secure = !isLoopbackHost(parsed.host()) || useHttps != QLatin1String("0");
    QUrl url;
    url.setScheme(secure ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(parsed.host());
    // For "localhost:8080", port 0 keeps 8080 and port 9000 replaces it; with neither, port() is
    // -1 and the scheme's default applies.
    const int chosenPort = port > 0 ? port : parsed.port();
    if (chosenPort > 0)
        url.setPort(chosenPort);
    return url;
}

QUrl moduleUrl(const QString& cid)
{
    if (!CafFiles::isValidCafId(cid))
        return {};
    QUrl url = serverUrl(QString::fromLatin1(kModulesHostKey), QString::fromLatin1(kDefaultModulesHost));
    url.setPath(QStringLiteral("/Modules/%1.caf").arg(cid));
    return url;
}

} // namespace CafService
