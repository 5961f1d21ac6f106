/*
 * Carries blocks both ways over loopback: accepted connections are read and their blocks passed on
 * as signals, while each receiver has its own queue, port and outgoing socket. A block enters
 * through sendData, and ensureConnection either flushes it over a ready socket or starts a timed
 * wait and connects once the port is known. The port comes from setReceiverPort or from a proved
 * hello, so a block may wait for the peer to call first. Giving up on waiting blocks goes through
 * fail, which empties the queue and tells the sender. Signals can run slots that call back in
 * here, so state is settled or looked up afresh around them.
 */
#include "tcpTransport.h"

#include "linkConstants.h"
#include "tcpInputConnection.h"
#include "transportMessage.h"

#include <loggerSupport/qovLog.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/settings/settings.h>

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>

namespace IPC {

namespace {

// The pause between a failed attempt to connect and the next one, so a peer that is still starting
// is not called in a tight loop.
constexpr int kReconnectDelayMs = 200;
constexpr int kWaitCheckIntervalMs = 250;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The port, as text, in a file of the user's private runtime folder that only
// the user may read; written whole or not at all.
void writePortFile(const QString& peerId, quint16 port)
{
    const QString path = CTcpTransport::portFilePath(peerId);
    if (path.isEmpty())
        return;
    // The permissions are narrowed before the port is written, and commit puts the file in place
    // only when every step before it succeeded.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(QByteArray::number(port)) <= 0 || !file.commit())
        LOG_W("CTcpTransport: the port file " << path << " cannot be written: " << file.errorString());
}

} // namespace

CTcpTransport::CTcpTransport(const QString& ownId, const QByteArray& token, QObject* parent)
    : QObject(parent)
    , m_ownId(ownId)
    , m_token(token)
{
    // The reading side drops a message whose sender id is empty, so nothing sent under such an id
    // would arrive.
    ASSERT_X(!ownId.isEmpty(), "empty own id");
    ASSERT_X(!token.isEmpty(), "empty session token");
    m_waitCheck.setInterval(kWaitCheckIntervalMs);
    connect(&m_waitCheck, &QTimer::timeout, this, &CTcpTransport::checkWaitingReceivers);
    m_refusedLog.setInterval(kRefusedLogIntervalMs);
    connect(&m_refusedLog, &QTimer::timeout, this, &CTcpTransport::logRefusedConnections);
}

CTcpTransport::~CTcpTransport()
{
    // Refusals counted since the last line would be lost with the object. The sockets are aborted
    // next, so whoever needs a last block to leave calls flush() first.
    logRefusedConnections();
    for (SReceiver& receiver : m_receivers)
        releaseSocket(receiver);
}

void CTcpTransport::noteRefusedConnection(const QString& reason)
{
    // With an interval of 5000 ms, a refusal at 0 is logged at once, two more at 1000 and 2000
    // give one line with the count 2 at 5000, and the empty tick at 10000 stops the timer.
    ++m_refused[reason];
    if (m_refusedLog.isActive())
        return;
    logRefusedConnections();
    m_refusedLog.start();
}

void CTcpTransport::logRefusedConnections()
{
    if (m_refused.isEmpty()) {
        m_refusedLog.stop();
        return;
    }
    int count = 0;
    QStringList reasons;
    for (auto it = m_refused.cbegin(); it != m_refused.cend(); ++it) {
        count += it.value();
        reasons << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
    }
    // A QHash has no fixed order; sorting keeps lines with the same reasons alike.
    reasons.sort();
    m_refused.clear();
    LOG_I("CTcpTransport: " << m_ownId << ": connections without the session token refused: " << count << " ("
                            << reasons.join(QStringLiteral(", ")) << ")");
}

bool CTcpTransport::open(QString* error)
{
    if (isOpen())
        return true;
    m_server = std::make_unique<QTcpServer>();
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        if (error)
            *error = m_server->errorString();
        LOG_E("cannot listen: " << m_server->errorString());
        m_server.reset();
        return false;
    }
    const quint16 port = m_server->serverPort();
    QOV_ztnv7::CSettings().setValue(kServerPortKeyPrefix + m_ownId, int(port));
    writePortFile(m_ownId, port);
    connect(m_server.get(), &QTcpServer::newConnection, this, &CTcpTransport::onNewConnection);
    LOG_I(m_ownId << " listens on port " << port);
    return true;
}

QString CTcpTransport::portFilePath(const QString& peerId)
{
    const QString folder = QOV_ztnv7::CStorageLocation::sessionSingleAppDirectory();
    if (folder.isEmpty())
        return QString();
    QString name = peerId;
    // An id must not add a path separator: "a/b" gives link-port-a_b, still inside the folder.
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    return QDir(folder).filePath(QStringLiteral("link-port-") + name);
}

bool CTcpTransport::isOpen() const
{
    return m_server && m_server->isListening();
}

quint16 CTcpTransport::port() const
{
    return isOpen() ? m_server->serverPort() : 0;
}

void CTcpTransport::setReceiverPort(const QString& receiverId, quint16 port)
{
    // Only records the port. An open connection is left as it is, and blocks already queued do not
    // start one from here.
    m_receivers[receiverId].port = port;
}

void CTcpTransport::sendData(const QString& receiverId, const QByteArray& block)
{
    if (receiverId.isEmpty() || receiverId == m_ownId || block.isEmpty())
        return;
    // Queued before the connection is looked at, since a ready one is flushed right there; this
    // also keeps a new block behind older ones.
    m_receivers[receiverId].queue.append(block);
    ensureConnection(receiverId);
}

void CTcpTransport::connectToReceiver(const QString& receiverId)
{
    // The wait starts even with an empty queue, so a receiver that cannot be reached in time is
    // still reported by sendingErrorOccurred.
    if (!receiverId.isEmpty() && receiverId != m_ownId)
        ensureConnection(receiverId);
}

bool CTcpTransport::isPeerConnected(const QString& peerId) const
{
    return std::any_of(m_inputs.cbegin(), m_inputs.cend(),
                       [&peerId](const CTcpInputConnection* input) { return input->senderId() == peerId; });
}

void CTcpTransport::flush()
{
    for (SReceiver& receiver : m_receivers)
        if (receiver.socket)
            receiver.socket->flush();
}

void CTcpTransport::dropPeer(const QString& peerId, const QString& reason)
{
    // A copy, because drop emits closed and onInputClosed then removes the connection from
    // m_inputs during the loop.
    const QList<CTcpInputConnection*> inputs = m_inputs;
    for (CTcpInputConnection* input : inputs)
        if (input->senderId() == peerId)
            input->drop(reason);
    const auto found = m_receivers.find(peerId);
    if (found != m_receivers.end()) {
        releaseSocket(*found);
        // Without a port no new connection is tried until a proved hello or setReceiverPort gives
        // one. The queue is kept.
        found->port = 0;
    }
}

void CTcpTransport::onNewConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // Makes room for the newcomer first: with a limit of 3 and 3 unproved ones open, the
        // oldest goes and the new one makes 3 again.
        dropOldestUnprovedBeyond(kMaxUnprovedConnections - 1);
        // The constructor only schedules its first read, so the signals connected below miss
        // nothing.
        auto* input = new CTcpInputConnection(socket, m_token, this);
        m_inputs.append(input);
        connect(input, &CTcpInputConnection::proved, this, &CTcpTransport::onProved);
        connect(input, &CTcpInputConnection::messageReceived, this, &CTcpTransport::incomingDataReceived);
        connect(
            input, &CTcpInputConnection::closed, this,
            [this, input](const QString& senderId, const QString& reason) { onInputClosed(input, senderId, reason); });
    }
}

void CTcpTransport::dropOldestUnprovedBeyond(int kept)
{
    // Gathered first, as each drop changes m_inputs. With 5 unproved and 3 to keep, the first 2
    // are dropped; with fewer than 3 the difference is negative and the loop does not run.
    QList<CTcpInputConnection*> unproved;
    for (CTcpInputConnection* input : std::as_const(m_inputs))
        if (!input->isProved())
            unproved.append(input);
    // m_inputs is in the order of arrival.
    for (qsizetype i = 0; i < unproved.size() - kept; ++i)
        unproved.at(i)->drop(QStringLiteral("too many connections without the token"));
}

void CTcpTransport::onProved(const QString& senderId, quint16 port)
{
    // Port 0 means the sender does not listen; a port known from elsewhere is then kept.
    if (port != 0) {
        SReceiver& receiver = m_receivers[senderId];
        if (receiver.port != port)
            releaseSocket(receiver); // a new run of the peer: the old connection leads nowhere
        receiver.port = port;
    }
    emit peerConnected(senderId);
    // Looked up again because a slot of peerConnected may have changed m_receivers. Blocks that
    // waited for this port now get their connection.
    if (m_receivers.value(senderId).queue.size() > 0)
        ensureConnection(senderId);
}

void CTcpTransport::onInputClosed(CTcpInputConnection* connection, const QString& senderId, const QString& reason)
{
    m_inputs.removeOne(connection);
    // We are inside a signal of this connection, so it may be deleted only after control has
    // returned from it.
    connection->deleteLater();
    if (senderId.isEmpty())
        noteRefusedConnection(reason);
    // This text must stay equal to the reason given in CTcpInputConnection, or an ordinary close
    // would be reported as a reading error.
    if (reason == QLatin1String("peer closed the connection")) {
        if (!senderId.isEmpty())
            emit peerDisconnected(senderId);
        return;
    }
    emit readingErrorOccurred(senderId, reason);
}

void CTcpTransport::ensureConnection(const QString& receiverId)
{
    SReceiver& receiver = m_receivers[receiverId];
    if (receiver.ready) {
        flush(receiverId);
        return;
    }
    // The wait runs from the first request; later blocks do not extend it.
    if (receiver.waitStartedMs < 0)
        receiver.waitStartedMs = nowMs();
    if (!m_waitCheck.isActive())
        m_waitCheck.start();
    // A socket that is set but not ready is an attempt under way, and a second one must not start
    // beside it.
    if (!receiver.socket && receiver.port != 0)
        connectTo(receiverId);
}

void CTcpTransport::connectTo(const QString& receiverId)
{
    SReceiver& receiver = m_receivers[receiverId];
    auto* socket = new QTcpSocket(this);
    receiver.socket = socket;
    connect(socket, &QTcpSocket::connected, this, [this, receiverId] { onSocketConnected(receiverId); });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this, receiverId, socket](QAbstractSocket::SocketError) { onSocketError(receiverId, socket); });
    socket->connectToHost(QHostAddress::LocalHost, receiver.port);
}

void CTcpTransport::onSocketConnected(const QString& receiverId)
{
    SReceiver& receiver = m_receivers[receiverId];
    if (!receiver.socket)
        return;
    // The hello has to be the first frame, so it is written before ready lets any block through.
    receiver.socket->write(frame(packMessage(m_ownId, packHello(SHello{m_token, port()}))));
    receiver.ready = true;
    receiver.waitStartedMs = -1;
    flush(receiverId);
}

void CTcpTransport::onSocketError(const QString& receiverId, QTcpSocket* socket)
{
    SReceiver& receiver = m_receivers[receiverId];
    // Only the receiver's current socket counts; a late error of a replaced one must not end its
    // successor.
    if (receiver.socket != socket)
        return;
    const QString error = socket->errorString();
    // Read before releaseSocket clears it. The peer's orderly close also arrives as a socket
    // error, so it takes this path too.
    const bool wasReady = receiver.ready;
    releaseSocket(receiver);
    if (wasReady) {
        // The peer went away; a later block connects anew.
        LOG_I("connection to " << receiverId << " ended: " << error);
        if (!receiver.queue.isEmpty())
            fail(receiverId, error);
        emit receiverDisconnected(receiverId);
        return;
    }
    if (receiver.waitStartedMs >= 0 && nowMs() - receiver.waitStartedMs < kReceiverWaitMs) {
        QTimer::singleShot(kReconnectDelayMs, this, [this, receiverId] {
            // In the meantime the receiver may have been connected, emptied or dropped, so its
            // state is checked afresh.
            SReceiver& again = m_receivers[receiverId];
            if (!again.socket && !again.queue.isEmpty() && again.port != 0)
                connectTo(receiverId);
        });
        return;
    }
    fail(receiverId, error);
}

void CTcpTransport::flush(const QString& receiverId)
{
    // The packed size of the sender id alone. For the id "main" it is 4 + 8 = 12; a block of 100
    // bytes makes a frame of 4 + 12 + 104 = 120, and 120 - 4 - 12 reports 104.
    const qint64 senderIdPart = packMessage(m_ownId, QByteArray()).size() - 4;
    // Looked up afresh for every block: a slot of dataWasSent may send more.
    while (m_receivers[receiverId].ready && !m_receivers[receiverId].queue.isEmpty()) {
        SReceiver& receiver = m_receivers[receiverId];
        const QByteArray bytes = frame(packMessage(m_ownId, receiver.queue.takeFirst()));
        const qint64 written = receiver.socket->write(bytes);
        // The socket buffers what it takes, so a short count means failure, and a full one means
        // handed over, not received.
        if (written != bytes.size()) {
            fail(receiverId, receiver.socket->errorString());
            return;
        }
        // The frame's length and the sender's name are not the block's.
        emit dataWasSent(receiverId, written - 4 - senderIdPart);
    }
}

void CTcpTransport::fail(const QString& receiverId, const QString& error)
{
    SReceiver& receiver = m_receivers[receiverId];
    // Cleared before the signal, so a slot that sends again starts with a new queue and a new
    // wait.
    receiver.queue.clear();
    receiver.waitStartedMs = -1;
    LOG_W("blocks for " << receiverId << " dropped: " << error);
    emit sendingErrorOccurred(receiverId, error);
}

void CTcpTransport::checkWaitingReceivers()
{
    QStringList expired;
    bool anyWaiting = false;
    for (auto it = m_receivers.cbegin(); it != m_receivers.cend(); ++it) {
        if (it->waitStartedMs < 0)
            continue;
        if (nowMs() - it->waitStartedMs >= kReceiverWaitMs)
            expired.append(it.key());
        else
            anyWaiting = true;
    }
    // Stopped before the failures are reported: a slot that sends again restarts the timer through
    // ensureConnection.
    if (!anyWaiting)
        m_waitCheck.stop();
    // Handled after the loop above, since a slot of fail may add receivers and upset its
    // iterators.
    for (const QString& receiverId : expired) {
        releaseSocket(m_receivers[receiverId]);
        fail(receiverId, QStringLiteral("socket timeout error"));
    }
}

void CTcpTransport::releaseSocket(SReceiver& receiver)
{
    receiver.ready = false;
    if (!receiver.socket)
        return;
    QTcpSocket* socket = receiver.socket;
    // The pointer and the signals are cut before abort, so closing the socket cannot call back
    // into onSocketError. Deletion is deferred because that method may be the caller. Queue and
    // port stay for the caller to decide on.
    receiver.socket = nullptr;
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
}

} // namespace IPC
