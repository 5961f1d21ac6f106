#pragma once

// Sends SOAP messages as HTTP(S) POST requests and turns every reply, network
// failures included, into a response message (failures as faults). Replies
// are held to the network limits (CBoundedNetworkAccessManager): one that is
// too large, too slow or never comes ends as a fault.

#include <utilsWidgets/network/boundedNetworkAccessManager.h>
#include <utilsWidgets/soap/qtSoapMessage.h>
#include <utilsWidgets/utilsWidgetsExport.h>

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QUrl>

namespace QOV_ztnv7 {

class UTILSWIDGETS_EXPORT QtSoapHttpTransport : public QObject
{
    Q_OBJECT
public:
    explicit QtSoapHttpTransport(QObject* parent = nullptr);
    ~QtSoapHttpTransport() override;

    // Plain HTTP; port 0 means 80.
    void setHost(const QString& host, int port = 0);
    // HTTPS when `useSecureHTTP`; port 0 means 443 (HTTPS) or 80 (HTTP).
    void setHost(const QString& host, bool useSecureHTTP, int port = 0);
    void setAction(const QString& action);

    // Posts `request` to `path` on the host set before. Returns at once with
    // the posted reply; its answer arrives through responseReady, during
    // which networkReply() is that reply and getResponse() its answer alone.
    QNetworkReply* submitRequest(const QtSoapMessage& request, const QString& path);

    const QtSoapMessage& getResponse() const;
    CBoundedNetworkAccessManager* networkAccessManager();
    // The reply last posted or finished while it exists, else null.
    QNetworkReply* networkReply();
    QUrl url() const;

signals:
    void responseReady();
    void responseReady(const QOV_ztnv7::QtSoapMessage& response);

private slots:
    void readResponse(QNetworkReply* reply);

private:
    CBoundedNetworkAccessManager m_networkManager;
    QPointer<QNetworkReply> m_networkReply;
    QUrl m_url;
    QString m_soapAction;
    QtSoapMessage m_response;
};

} // namespace QOV_ztnv7
