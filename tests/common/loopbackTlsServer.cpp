/*
 * Accepts TLS connections, collects each socket's bytes until one whole request has arrived,
 * records its path and body, sends the responder's answer and closes. The unfinished request is
 * kept as a property of its own socket, so parallel connections do not mix. Everything is driven
 * by signals, so the event loop must run. The responder is looked up per request and may be set or
 * replaced after start().
 */
#include "loopbackTlsServer.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

namespace {

constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
constexpr qint64 kMaxBodyBytes = 1024 * 1024;
const char kBufferProperty[] = "loopbackTlsBuffer";

// An unreadable file gives empty bytes, which start() then notices as an empty chain or a null
// key.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The Content-Length of the request's headers; 0 without one, -1 for one
// that is not a number.
qint64 contentLength(const QByteArray& headers)
{
    // Splitting at '\n' leaves a '\r' on each line, which trimmed() removes before the number is
    // parsed.
    for (const QByteArray& line : headers.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const qint64 length = line.mid(colon + 1).trimmed().toLongLong(&ok);
            return ok && length >= 0 ? length : -1;
        }
    }
    return 0;
}

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

} // namespace

CLoopbackTlsServer::CLoopbackTlsServer(QObject* parent)
    : QObject(parent)
{
    connect(&m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
        // Takes all waiting connections, as several may be pending when the signal is handled.
        while (QTcpSocket* pending = m_server.nextPendingConnection()) {
            auto* socket = static_cast<QSslSocket*>(pending);
            connect(socket, &QSslSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            // Frees the socket once its connection ends instead of keeping it until the server is
            // destroyed.
            connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    connect(&m_server, &QSslServer::errorOccurred, this, [this] { ++m_failedHandshakes; });
    connect(&m_server, &QSslServer::peerVerifyError, this, [this] { ++m_failedHandshakes; });
    connect(&m_server, &QSslServer::alertReceived, this, [this] { ++m_failedHandshakes; });
}

CLoopbackTlsServer::~CLoopbackTlsServer() = default;

QList<QSslCertificate> CLoopbackTlsServer::certificates(const QString& pemPath)
{
    return QSslCertificate::fromData(readAll(pemPath), QSsl::Pem);
}

bool CLoopbackTlsServer::start(const QString& certificatePath, const QString& keyPath)
{
    const QList<QSslCertificate> chain = certificates(certificatePath);
    const QSslKey key(readAll(keyPath), QSsl::Rsa, QSsl::Pem);
    if (chain.isEmpty() || key.isNull())
        return false;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(configuration);
    m_server.setHandshakeTimeout(5000);
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 CLoopbackTlsServer::port() const
{
    return m_server.serverPort();
}

void CLoopbackTlsServer::onReadyRead(QSslSocket* socket)
{
    // readyRead may deliver any fragment, so earlier bytes are put in front and the whole is
    // parsed again.
    const QByteArray buffer = socket->property(kBufferProperty).toByteArray() + socket->readAll();
    socket->setProperty(kBufferProperty, buffer);
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        if (buffer.size() > kMaxHeaderBytes)
            socket->abort();
        return;
    }
    const qsizetype bodyStart = headerEnd + 4;
    const qint64 bodyLength = contentLength(buffer.left(headerEnd));
    // Checked before waiting for the body, so an invalid or oversized length ends the connection
    // at once.
    if (bodyLength < 0 || bodyLength > kMaxBodyBytes) {
        socket->abort();
        return;
    }
    if (buffer.size() - bodyStart < bodyLength)
        return; // the rest of the body is on its way
    // One request per connection: later bytes would otherwise find the same complete request in
    // the buffer and record and answer it again.
    disconnect(socket, &QSslSocket::readyRead, this, nullptr);
    // "GET /a HTTP/1.1" gives "GET" and "/a"; value() returns an empty array where a malformed
    // line has too few parts.
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    const QByteArray method = requestLine.value(0);
    const QByteArray path = requestLine.value(1);
    m_paths.append(path);
    m_bodies.append(buffer.mid(bodyStart, bodyLength));
    const Answer answer = m_responder ? m_responder(method, path) : Answer{404, {}, {}};
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonOf(answer.status) + "\r\n";
    if (!answer.contentType.isEmpty())
        reply += "Content-Type: " + answer.contentType + "\r\n";
    // A HEAD reply names the length of the body too, although the body itself is left out.
    reply += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
    if (method != "HEAD")
        reply += answer.body;
    socket->write(reply);
    // Closes only after the reply has been written; abort() would discard what is still buffered.
    socket->disconnectFromHost();
}
