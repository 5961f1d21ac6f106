#pragma once

// Commands over the link: sends commands to the one peer it talks to and
// turns the peer's blocks back into commands. A block that is not an
// envelope of this protocol, a command of an unknown kind, or a message from
// anyone but the expected peer costs the sender its connection. The
// transport's reports about the peer reach the layer above without the
// peer's name; its errors are logged here. Main thread.

#include "jsonProtocolData.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace IPC {

class CTcpTransport;

class CDataExchange final : public QObject
{
    Q_OBJECT
public:
    // The transport is not owned: its owner follows the peer's connections
    // on it too. Null: unbound until setTransport.
    CDataExchange(CTcpTransport* transport, const QString& peerId, QObject* parent = nullptr);

    // Binds the exchange to a transport, or to none (null); nothing of the
    // transport bound before reaches the exchange afterwards.
    void setTransport(CTcpTransport* transport);
    // Without a transport the command is dropped (a failed check).
    void sendCommand(const CJSonProtocolData& command);
    CTcpTransport* transport() const { return m_transport; }
    const QString& peerId() const { return m_peerId; }

signals:
    // count: the command's bytes plus 4, as the transport counts them.
    void dataWasSent(qint64 count);
    // For receivers connected directly: the command lives for the call only.
    void commandReceived(const IPC::CJSonProtocolData& command);
    // The commands waiting for the peer were dropped.
    void sendingErrorOccurred(const QString& error);
    // The peer's connection was dropped for breaking the protocol.
    void readingErrorOccurred(const QString& error);

private:
    void onIncomingData(const QString& senderId, const QByteArray& block);
    void onDataWasSent(const QString& receiverId, qint64 count);
    void onSendingErrorOccurred(const QString& receiverId, const QString& error);
    void onReadingErrorOccurred(const QString& senderId, const QString& error);

    QPointer<CTcpTransport> m_transport;
    QString m_peerId;
};

} // namespace IPC
