#pragma once

// One accepted connection of the link: the other peer writes, we read. Its
// first frame must be the hello with the session token; until then nothing
// else is read, and no more bytes than a hello can be (the socket's own
// buffer is held to that too). Reading never blocks: bytes are gathered as
// they come. A peer that does not prove the token in time, announces a frame
// over the cap (the hello's before the token, the link's after), leaves a
// frame half sent, or sends bytes that are not a message loses the connection
// (closed is emitted once, with the reason).

#include "transportMessage.h"

#include <QObject>
#include <QTimer>

class QTcpSocket;

namespace IPC {

class CTcpInputConnection final : public QObject
{
    Q_OBJECT
public:
    // Takes the socket over.
    CTcpInputConnection(QTcpSocket* socket, const QByteArray& token, QObject* parent);
    ~CTcpInputConnection() override;

    // Empty until the hello was proved.
    const QString& senderId() const { return m_senderId; }
    bool isProved() const { return !m_senderId.isEmpty(); }
    // Closes the connection (closed follows, once).
    void drop(const QString& reason);

signals:
    void proved(const QString& senderId, quint16 senderPort);
    void messageReceived(const QString& senderId, const QByteArray& block);
    void closed(const QString& senderId, const QString& reason);

private:
    void onReadyRead();
    void handlePayload(const QByteArray& payload);

    QTcpSocket* m_socket;
    QByteArray m_token;
    CFrameDecoder m_decoder;
    QString m_senderId;
    QTimer m_helloTimer;
    QTimer m_stallTimer;
    bool m_closed = false;
};

} // namespace IPC
