/*
 * Builds a service address from a preferences entry and vets addresses before use; both steps rely
 * on isLoopbackHost, so a change there alters which hosts plain http may reach.
 */
#include "serviceUrl.h"

#include <loggerSupport/qovLog.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/settings/settings.h>

#include <QHostAddress>

#include <exception>

namespace QOV_ztnv7 {

QString preferencesFileValue(const QString& key)
{
    try {
        const QString preferencesFile = CStorageLocation::getCurrentPreferencesFilePath();
        return CSettings::getValueFromIniFile(preferencesFile, key, QString()).toString().trimmed();
    } catch (const std::exception& error) {
        LOG_E("No preferences file: " << error.what());
        return QString();
    }
}

bool isLoopbackHost(const QString& host)
{
    // A name that is not a literal IP address gives a null QHostAddress, which is not loopback, so
    // this does no name lookup.
    return host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

QUrl serviceUrl(const QString& hostKey, const QString& defaultHost, const QString& path)
{
    QString hostText = preferencesFileValue(hostKey);
    if (hostText.isEmpty())
        hostText = defaultHost;
    // The leading slashes make QUrl read the text as host and port: "localhost:8080" gives port
    // 8080 on localhost instead of a scheme called localhost.
    const QUrl parsed(QStringLiteral("//") + hostText);
    const QString host = parsed.isValid() && !parsed.host().isEmpty() ? parsed.host() : defaultHost;
    const bool secure = !isLoopbackHost(host);

    QUrl url;
    url.setScheme(secure ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(host);
    url.setPort(parsed.port(secure ? 443 : 80));
    url.setPath(path);
    return url;
}

bool isAllowedServiceUrl(const QUrl& url)
{
    // The ".invalid" test must come before the https test, which would otherwise accept such a
    // host.
    if (!url.isValid() || url.host().isEmpty() || url.host().endsWith(QLatin1String(".invalid")))
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && isLoopbackHost(url.host());
}

} // namespace QOV_ztnv7
