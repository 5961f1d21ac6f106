#include "tcpInputConnection.h"

#include "linkConstants.h"
#include "linkToken.h"

#include <loggerSupport/qovLog.h>

#include <QTcpSocket>

namespace IPC {

namespace {

// A whole hello frame at most: its length and the largest payload allowed.
constexpr qint64 kUnprovedReadBytes = qint64(kMaxHelloFrameBytes) + 4;

} // namespace

CTcpInputConnection::CTcpInputConnection(QTcpSocket* socket, const QByteArray& token, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_token(token)
    , m_decoder(kMaxHelloFrameBytes)
{
    m_socket->setParent(this);
    // Qt reads no more from the system than this until we take it.
    m_socket->setReadBufferSize(kUnprovedReadBytes);
    m_helloTimer.setSingleShot(true);
    m_stallTimer.setSingleShot(true);
    connect(&m_helloTimer, &QTimer::timeout, this, [this] { drop(QStringLiteral("no token in time")); });
    connect(&m_stallTimer, &QTimer::timeout, this, [this] { drop(QStringLiteral("frame left incomplete")); });
    connect(m_socket, &QTcpSocket::readyRead, this, &CTcpInputConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { drop(QStringLiteral("peer closed the connection")); });
    // The peer's own close is its end, told by disconnected; any other error is the link's trouble.
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error != QAbstractSocket::RemoteHostClosedError)
            LOG_E(QStringLiteral("Input connection socket error: %1 (%2)").arg(int(error)).arg(m_socket->errorString()));
    });
    m_helloTimer.start(kHelloTimeoutMs);
    // Bytes may have come before the signals were connected.
    QMetaObject::invokeMethod(this, &CTcpInputConnection::onReadyRead, Qt::QueuedConnection);
}

CTcpInputConnection::~CTcpInputConnection() = default;

void CTcpInputConnection::drop(const QString& reason)
{
    if (m_closed)
        return;
    m_closed = true;
    m_helloTimer.stop();
    m_stallTimer.stop();
    // Connections without the token are counted and logged together by the
    // transport: anyone on the machine may open them, as often as they like.
    if (!m_senderId.isEmpty())
        LOG_I(m_senderId << ": " << reason);
    disconnect(m_socket, nullptr, this, nullptr);
    m_socket->abort();
    emit closed(m_senderId, reason);
}

void CTcpInputConnection::onReadyRead()
{
    while (!m_closed) {
        // Before the token only the rest of one hello frame is taken; what
        // comes behind a proved hello is read in the next round.
        const QByteArray bytes = isProved() ? m_socket->readAll()
                                            : m_socket->read(kUnprovedReadBytes - m_decoder.bufferedBytes());
        if (bytes.isEmpty())
            break;
        if (!m_decoder.append(bytes)) {
            drop(QStringLiteral("frame over the size limit"));
            return;
        }
        while (!m_closed) {
            const std::optional<QByteArray> payload = m_decoder.takeFrame();
            if (!payload)
                break;
            handlePayload(*payload);
        }
    }
    if (m_closed)
        return;
    if (m_decoder.failed()) {
        drop(QStringLiteral("frame over the size limit"));
        return;
    }
    if (m_decoder.inFrame())
        m_stallTimer.start(kFrameStallTimeoutMs);
    else
        m_stallTimer.stop();
}

void CTcpInputConnection::handlePayload(const QByteArray& payload)
{
    const std::optional<STransportMessage> message = unpackMessage(payload);
    if (!message || message->senderId.isEmpty()) {
        drop(QStringLiteral("not a transport message"));
        return;
    }
    if (m_senderId.isEmpty()) {
        const std::optional<SHello> hello = unpackHello(message->block);
        if (!hello || !sameToken(hello->token, m_token)) {
            drop(QStringLiteral("the session token was not proved"));
            return;
        }
        m_helloTimer.stop();
        m_senderId = message->senderId;
        m_decoder.setMaxPayloadBytes(kMaxFrameBytes);
        m_socket->setReadBufferSize(0);
        emit proved(m_senderId, hello->port);
        return;
    }
    if (message->senderId != m_senderId) {
        drop(QStringLiteral("sender changed its name"));
        return;
    }
    emit messageReceived(m_senderId, message->block);
}

} // namespace IPC
