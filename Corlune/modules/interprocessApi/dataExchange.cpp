/*
 * Sits between a transport and the code that works with commands, and filters the transport's
 * traffic down to one peer id. Outgoing commands are serialized and addressed to that id; incoming
 * blocks are parsed, checked against the known kinds and emitted as commands. The transport is
 * held through a QPointer, which becomes null by itself when the transport is destroyed, so it is
 * tested before use.
 */
#include "dataExchange.h"

#include "applicationCommands.h"
#include "tcpTransport.h"

#include <loggerSupport/qovLog.h>

namespace IPC {

CDataExchange::CDataExchange(CTcpTransport* transport, const QString& peerId, QObject* parent)
    : QObject(parent)
    , m_peerId(peerId)
{
    setTransport(transport);
}

void CDataExchange::setTransport(CTcpTransport* transport)
{
    // Dropping the old connections first also matters when the same transport is bound again:
    // without it each signal would arrive twice.
    if (m_transport)
        m_transport->disconnect(this);
    m_transport = transport;
    if (!transport)
        return;
    connect(transport, &CTcpTransport::dataWasSent, this, &CDataExchange::onDataWasSent);
    connect(transport, &CTcpTransport::incomingDataReceived, this, &CDataExchange::onIncomingData);
    connect(transport, &CTcpTransport::sendingErrorOccurred, this, &CDataExchange::onSendingErrorOccurred);
    connect(transport, &CTcpTransport::readingErrorOccurred, this, &CDataExchange::onReadingErrorOccurred);
}

void CDataExchange::sendCommand(const CJSonProtocolData& command)
{
    ASSERT_X_RETURN(m_transport, "no transport to send " + command.getDataId() + " to " + m_peerId);
    m_transport->sendData(m_peerId, command.toByteArray());
}

void CDataExchange::onDataWasSent(const QString& receiverId, qint64 count)
{
    if (receiverId == m_peerId)
        emit dataWasSent(count);
}

void CDataExchange::onSendingErrorOccurred(const QString& receiverId, const QString& error)
{
    if (receiverId != m_peerId)
        return;
    LOG_E(QStringLiteral("IPC sending error occurred: %1").arg(error));
    emit sendingErrorOccurred(error);
}

void CDataExchange::onReadingErrorOccurred(const QString& senderId, const QString& error)
{
    // A connection that never proved the token is nobody's error of ours:
    // the transport sums those up in its log.
    if (senderId != m_peerId)
        return;
    LOG_E(QStringLiteral("IPC reading error occurred: %1").arg(error));
    emit readingErrorOccurred(error);
}

void CDataExchange::onIncomingData(const QString& senderId, const QByteArray& block)
{
    QString refusal;
    std::unique_ptr<CJSonProtocolData> command;
    // The sender is checked before parsing, so bytes from another peer are never decoded here.
    if (senderId != m_peerId) {
        refusal = QStringLiteral("message from an unexpected peer: ") + senderId;
    } else {
        command = CJSonProtocolData::fromByteArray(block);
        if (!command)
            refusal = QStringLiteral("unknown protocol data");
        else if (!ApplicationCommand::isKnownCommand(command->getDataId()))
            refusal = QStringLiteral("Unknown protocol command ID: ") + command->getDataId();
    }
    // An empty refusal means that the checks above passed, which also guarantees that command is
    // not null where it is dereferenced below.
    if (!refusal.isEmpty()) {
        LOG_W(refusal);
        // The transport reports the dropped connection.
        if (m_transport)
            m_transport->dropPeer(senderId, refusal);
        return;
    }
    emit commandReceived(*command);
}

} // namespace IPC
