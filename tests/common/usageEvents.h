#pragma once

// The usage event a request to the stub analytics service carries, as the
// service reads it: the "data" query item, percent-decoded, Base64-decoded,
// JSON with the event's name and properties. A request to another path, or
// without "ip=0", gives an empty name.

#include "stubHttpServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

namespace QovTest {

struct SUsageEvent
{
    QString name;
    QJsonObject properties;
    // The payload left "+", "/" and "=" of its Base64 text unencoded.
    bool rawBase64Characters = false;
};

inline SUsageEvent decodeUsageEvent(const CStubHttpServer::Request& request)
{
    const QUrl url(QString::fromLatin1(request.path));
    const QUrlQuery query(url);
    SUsageEvent event;
    if (url.path() != QLatin1String("/track/") || query.queryItemValue(QStringLiteral("ip")) != QLatin1String("0"))
        return event;
    const QByteArray encoded = query.queryItemValue(QStringLiteral("data"), QUrl::FullyEncoded).toLatin1();
    event.rawBase64Characters = encoded.contains('+') || encoded.contains('/') || encoded.contains('=');
    const QByteArray base64 = QUrl::fromPercentEncoding(encoded).toLatin1();
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromBase64(base64)).object();
    event.name = root.value(QStringLiteral("event")).toString();
    event.properties = root.value(QStringLiteral("properties")).toObject();
    return event;
}

inline QList<SUsageEvent> decodeUsageEvents(const CStubHttpServer& server)
{
    QList<SUsageEvent> events;
    for (const CStubHttpServer::Request& request : server.requests())
        events << decodeUsageEvent(request);
    return events;
}

} // namespace QovTest
