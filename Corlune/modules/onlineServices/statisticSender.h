#pragma once

// Turns one usage event into one GET request to the analytics service's
// track endpoint: the event's pairs plus the properties every event carries,
// as a JSON document in Base64, percent-encoded into the query. The service
// is asked not to record the sender's address (ip=0). Requests are held to
// time limits; finishPending() waits for them, bounded, at quit.

#include "hardwareInfo.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

class QNetworkReply;

namespace QOV_ztnv7 {

class CBoundedNetworkAccessManager;

using StatisticPairs = QList<QPair<QString, QString>>;

class CStatisticSender : public QObject
{
    Q_OBJECT
public:
    // `serviceUrl`: scheme, host and port of the analytics service.
    CStatisticSender(const QString& instanceName, const QString& token, const QUrl& serviceUrl,
                     QObject* parent = nullptr);
    ~CStatisticSender() override;

    // Builds and sends one event; returns at once. Nothing is sent to an
    // address that is neither https nor loopback.
    void send(const ComputerData* hardware, const QString& eventName, const StatisticPairs& pairs);
    // The JSON document of one event, before encoding.
    QByteArray eventDocument(const ComputerData* hardware, const QString& eventName, const StatisticPairs& pairs) const;
    // The request address for a document.
    QUrl requestUrl(const QByteArray& document) const;

    // Waits, running the event loop, until every request has ended or
    // `timeoutMs` has passed; what is still under way then is cancelled.
    void finishPending(int timeoutMs);
    int pendingCount() const { return static_cast<int>(m_pending.size()); }

    // The service address and token from the preferences file; a host that
    // never resolves when none is set.
    static QUrl configuredServiceUrl();
    static QString configuredToken();

private:
    QString m_token;
    QString m_userId;
    QUrl m_serviceUrl;
    QString m_instanceName;
    CBoundedNetworkAccessManager* m_network;
    QList<QNetworkReply*> m_pending;
};

} // namespace QOV_ztnv7
