#pragma once

// Commands over the link: sends commands to the one peer it talks to and
// turns the peer's blocks back into commands. A block that is not an
// envelope of this protocol, a command of an unknown kind, or a message from
// anyone but the expected peer costs the sender its connection. Main thread.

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
    // The transport is not owned.
    CDataExchange(CTcpTransport* transport, const QString& peerId, QObject* parent = nullptr);

    void sendCommand(const CJSonProtocolData& command);
    CTcpTransport* transport() const { return m_transport; }
    const QString& peerId() const { return m_peerId; }

signals:
    // For receivers connected directly: the command lives for the call only.
    void commandReceived(const IPC::CJSonProtocolData& command);
    void sendingErrorOccurred(const QString& error);
    void readingErrorOccurred(const QString& error);

private:
    void onIncomingData(const QString& senderId, const QByteArray& block);

    QPointer<CTcpTransport> m_transport;
    QString m_peerId;
};

} // namespace IPC
