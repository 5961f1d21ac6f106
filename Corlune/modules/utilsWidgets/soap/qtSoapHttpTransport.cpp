#include "qtSoapHttpTransport.h"

#include <QNetworkRequest>

namespace QOV_ztnv7 {

namespace {

// Errors that still carry the server's reply body.
bool isContentError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError:
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::UnknownContentError:
        return true;
    default:
        return false;
    }
}

// Server-side HTTP errors (5xx). SOAP 1.1 services send their faults with
// status 500, so the body of such a reply is read before it is given up.
bool isServerError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return true;
    default:
        return false;
    }
}

} // namespace

QtSoapHttpTransport::QtSoapHttpTransport(QObject* parent)
    : QObject(parent)
    , m_networkManager(this)
{
    connect(&m_networkManager, &QNetworkAccessManager::finished, this, &QtSoapHttpTransport::readResponse);
}

QtSoapHttpTransport::~QtSoapHttpTransport()
{
    // Replies still running are abandoned with the manager; none of them may
    // reach readResponse while the members are being destroyed.
    m_networkManager.disconnect(this);
}

void QtSoapHttpTransport::setHost(const QString& host, int port)
{
    setHost(host, false, port);
}

void QtSoapHttpTransport::setHost(const QString& host, bool useSecureHTTP, int port)
{
    m_url.setHost(host, QUrl::DecodedMode);
    m_url.setScheme(useSecureHTTP ? QStringLiteral("https") : QStringLiteral("http"));
    m_url.setPort(port != 0 ? port : (useSecureHTTP ? 443 : 80));
}

void QtSoapHttpTransport::setAction(const QString& action)
{
    m_soapAction = action;
}

QNetworkReply* QtSoapHttpTransport::submitRequest(const QtSoapMessage& request, const QString& path)
{
    QNetworkRequest networkRequest;
    networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml;charset=utf-8"));
    // Qt drops a header whose value is empty; an empty action goes out as the
    // empty quoted text, which SOAP 1.1 reads the same way.
    networkRequest.setRawHeader("SOAPAction", m_soapAction.isEmpty() ? QByteArray("\"\"") : m_soapAction.toLatin1());
    m_url.setPath(path, QUrl::DecodedMode);
    networkRequest.setUrl(m_url);

    m_response.clear();
    const QByteArray body = request.toXmlString(0).toUtf8();
    m_networkReply = m_networkManager.post(networkRequest, body);
    return m_networkReply;
}

const QtSoapMessage& QtSoapHttpTransport::getResponse() const
{
    return m_response;
}

CBoundedNetworkAccessManager* QtSoapHttpTransport::networkAccessManager()
{
    return &m_networkManager;
}

QNetworkReply* QtSoapHttpTransport::networkReply()
{
    return m_networkReply;
}

QUrl QtSoapHttpTransport::url() const
{
    return m_url;
}

void QtSoapHttpTransport::readResponse(QNetworkReply* reply)
{
    m_networkReply = reply;

    // Each reply is read into a message of its own, so answers of requests
    // that overlap never mix.
    QtSoapMessage response;
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);

    bool answered = false;
    if (isContentError(error)) {
        response.setContent(reply->readAll());
        const int code = status.toInt();
        if (code != 200 && code != 100 && response.faultCode() == QtSoapMessage::Other)
            response.setFaultCode(QtSoapMessage::Client);
        answered = true;
    } else if (isServerError(error) && status.isValid()) {
        QtSoapMessage serverFault;
        if (serverFault.setContent(reply->readAll()) && serverFault.isFault()) {
            response = serverFault;
            answered = true;
        }
    }
    if (!answered) {
        const QString limit = CBoundedNetworkAccessManager::limitReached(reply);
        response.setFaultCode(QtSoapMessage::Client);
        response.setFaultString(QStringLiteral("Network transport error (%1): %2")
                                    .arg(int(error))
                                    .arg(limit.isEmpty() ? reply->errorString() : limit));
    }

    m_response.clear();
    m_response = response;
    emit responseReady();
    emit responseReady(m_response);
    reply->deleteLater();
}

} // namespace QOV_ztnv7
