#include "dataExchange.h"

#include "applicationCommands.h"
#include "tcpTransport.h"

#include <loggerSupport/qovLog.h>

namespace IPC {

CDataExchange::CDataExchange(CTcpTransport* transport, const QString& peerId, QObject* parent)
    : QObject(parent)
    , m_transport(transport)
    , m_peerId(peerId)
{
    ASSERT_X_RETURN(transport, "no transport");
    connect(transport, &CTcpTransport::incomingDataReceived, this, &CDataExchange::onIncomingData);
    connect(transport, &CTcpTransport::sendingErrorOccurred, this,
            [this](const QString& receiverId, const QString& error) {
                if (receiverId == m_peerId)
                    emit sendingErrorOccurred(error);
            });
    // A connection that never proved the token is nobody's error of ours:
    // the transport sums those up in its log.
    connect(transport, &CTcpTransport::readingErrorOccurred, this,
            [this](const QString& senderId, const QString& error) {
                if (senderId == m_peerId)
                    emit readingErrorOccurred(error);
            });
}

void CDataExchange::sendCommand(const CJSonProtocolData& command)
{
    if (m_transport)
        m_transport->sendData(m_peerId, command.toByteArray());
}

void CDataExchange::onIncomingData(const QString& senderId, const QByteArray& block)
{
    QString refusal;
    std::unique_ptr<CJSonProtocolData> command;
    if (senderId != m_peerId) {
        refusal = QStringLiteral("message from an unexpected peer: ") + senderId;
    } else {
        command = CJSonProtocolData::fromByteArray(block);
        if (!command)
            refusal = QStringLiteral("unknown protocol data");
        else if (!ApplicationCommand::isKnownCommand(command->getDataId()))
            refusal = QStringLiteral("Unknown protocol command ID: ") + command->getDataId();
    }
    if (!refusal.isEmpty()) {
        LOG_W("CDataExchange::onIncomingData: " << refusal);
        // The transport reports the dropped connection.
        if (m_transport)
            m_transport->dropPeer(senderId, refusal);
        return;
    }
    emit commandReceived(*command);
}

} // namespace IPC
