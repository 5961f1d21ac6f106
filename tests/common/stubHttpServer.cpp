/*
 * Answers real HTTP requests on the loopback interface with replies the test has set up
 * beforehand. Each accepted socket gathers its bytes in a property of its own until onReadyRead()
 * finds a complete request, records it, picks a reply and announces it with a signal. answer()
 * then drops the connection, stays silent, writes a whole body or hands over to stream(), at once
 * or after the reply's delay. It all runs on signals of the event loop, so a test must keep that
 * loop turning, and start() has to succeed before port() or url() mean anything.
 */
#include "stubHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {

// Applies only while the blank line that ends the headers has not come: more than 65536 bytes
// without it abort the connection.
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
constexpr qsizetype kMaxBodyBytes = 64 * 1024 * 1024;

const char* const kBufferProperty = "stubHttpBuffer";

} // namespace

CStubHttpServer::Reply CStubHttpServer::Reply::soap(int status, const QByteArray& body, int delayMs)
{
    Reply reply;
    reply.status = status;
    reply.reason = status == 200 ? "OK" : status == 500 ? "Internal Server Error" : "Error";
    reply.headers = {{"Content-Type", "text/xml; charset=utf-8"}};
    reply.body = body;
    reply.delayMs = delayMs;
    return reply;
}

CStubHttpServer::Reply CStubHttpServer::Reply::html(int status, const QByteArray& body)
{
    Reply reply;
    reply.status = status;
    reply.reason = status == 404 ? "Not Found" : "Error";
    reply.headers = {{"Content-Type", "text/html"}};
    reply.body = body;
    return reply;
}

CStubHttpServer::Reply CStubHttpServer::Reply::streamed(qint64 bytes, int trickleMs)
{
    // The empty body is not sent when bytes is other than 0. With 0 bytes, answer() takes its
    // ordinary path and sends Content-Length: 0.
    Reply reply = soap(200, QByteArray());
    reply.streamedBytes = bytes;
    reply.trickleMs = trickleMs;
    return reply;
}

CStubHttpServer::Reply CStubHttpServer::Reply::silence()
{
    Reply reply;
    reply.silent = true;
    return reply;
}

QByteArray CStubHttpServer::Request::header(const QByteArray& name) const
{
    for (const auto& pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    }
    return QByteArray();
}

bool CStubHttpServer::Request::hasHeader(const QByteArray& name) const
{
    for (const auto& pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

CStubHttpServer::CStubHttpServer(QObject* parent)
    : QObject(parent)
{
    m_defaultReply = Reply::html(404, "<html><body>Not Found</body></html>");
    connect(&m_server, &QTcpServer::newConnection, this, &CStubHttpServer::onNewConnection);
}

CStubHttpServer::~CStubHttpServer() = default;

bool CStubHttpServer::start()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

void CStubHttpServer::stop()
{
    m_server.close();
}

quint16 CStubHttpServer::port() const
{
    return m_server.serverPort();
}

QUrl CStubHttpServer::url(const QString& path) const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port());
    url.setPath(path);
    return url;
}

void CStubHttpServer::enqueueReply(const Reply& reply)
{
    m_queue.append(reply);
}

void CStubHttpServer::setDefaultReply(const Reply& reply)
{
    m_defaultReply = reply;
}

void CStubHttpServer::setResponder(std::function<Reply(const Request&)> responder)
{
    m_responder = std::move(responder);
}

QList<CStubHttpServer::Request> CStubHttpServer::requests() const
{
    return m_requests;
}

quint16 CStubHttpServer::refusingPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void CStubHttpServer::onNewConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // The socket comes as a child of m_server; from here this object owns it until the
        // disconnect deletes it.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void CStubHttpServer::onReadyRead(QTcpSocket* socket)
{
    // A request may arrive in several pieces, so the bytes so far are kept on the socket and
    // parsed again from the start each time.
    QByteArray buffer = socket->property(kBufferProperty).toByteArray() + socket->readAll();
    socket->setProperty(kBufferProperty, buffer);

    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        if (buffer.size() > kMaxHeaderBytes)
            socket->abort();
        return;
    }
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    Request request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        // A value that is no number reads as 0, so the request is taken to have no body.
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    if (contentLength < 0 || contentLength > kMaxBodyBytes) {
        socket->abort();
        return;
    }
    // The 4 is the length of the blank-line mark: with headerEnd 60 and Content-Length 10, the
    // request is complete at 74 bytes.
    if (buffer.size() - (headerEnd + 4) < contentLength)
        return; // wait for the rest of the body
    request.body = buffer.mid(headerEnd + 4, contentLength);
    socket->setProperty(kBufferProperty, QByteArray());
    // One request per connection: bytes that come later on this socket are no longer read here.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);

    m_requests.append(request);
    // The queue wins over the responder, and the responder over the default reply. The request is
    // recorded before this, so the responder already finds it in requests().
    const Reply reply = !m_queue.isEmpty() ? m_queue.takeFirst() : m_responder ? m_responder(request) : m_defaultReply;
    emit requestReceived(int(m_requests.size() - 1));

    // The client may leave during the delay, and the disconnect then deletes the socket; the guard
    // turns null and nothing is written.
    QPointer<QTcpSocket> guarded(socket);
    if (reply.delayMs > 0) {
        QTimer::singleShot(reply.delayMs, this, [this, guarded, reply] {
            if (guarded)
                answer(guarded, reply);
        });
    } else {
        answer(socket, reply);
    }
}

void CStubHttpServer::answer(QTcpSocket* socket, const Reply& reply)
{
    if (reply.dropConnection) {
        socket->abort();
        return;
    }
    if (reply.silent)
        return;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
    for (const auto& header : reply.headers)
        out += header.first + ": " + header.second + "\r\n";
    const qint64 length = reply.streamedBytes != 0 ? reply.streamedBytes : reply.body.size();
    if (length != Reply::kEndless)
        out += "Content-Length: " + QByteArray::number(length) + "\r\n";
    out += "Connection: close\r\n\r\n";
    if (reply.streamedBytes != 0) {
        socket->write(out);
        stream(socket, reply.streamedBytes, reply.trickleMs);
        return;
    }
    out += reply.body;
    socket->write(out);
    // Closes only after the bytes still waiting have been written, unlike abort() above.
    socket->disconnectFromHost();
}

void CStubHttpServer::stream(QTcpSocket* socket, qint64 bytes, int trickleMs)
{
    static const QByteArray filler(64 * 1024, 'x');
    const qsizetype piece = trickleMs > 0 ? 16 : filler.size();
    // Shared because the lambda is copied into the connection and also called directly below; both
    // copies must count down the same number.
    auto left = std::make_shared<qint64>(bytes);
    // Keeps a few pieces queued; an endless stream stops only when the
    // client goes away (the socket, and with it this connection, is deleted).
    const auto pump = [socket, left, piece, trickleMs] {
        while (*left != 0 && (trickleMs > 0 || socket->bytesToWrite() < 4 * piece)) {
            // 100000 bytes go out as 65536 and then 34464. A negative count is never reduced, so
            // it never reaches the 0 that closes the connection.
            const qint64 size = *left < 0 ? piece : qMin<qint64>(*left, piece);
            socket->write(filler.constData(), size);
            if (*left > 0)
                *left -= size;
            if (trickleMs > 0)
                break;
        }
        if (*left == 0)
            socket->disconnectFromHost();
    };
    if (trickleMs > 0) {
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, pump);
        timer->start(trickleMs);
    } else {
        connect(socket, &QTcpSocket::bytesWritten, socket, pump);
    }
    pump();
}
