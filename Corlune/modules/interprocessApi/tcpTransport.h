#pragma once

// The link's transport over loopback TCP. Each peer listens on 127.0.0.1 and
// opens its own connection to the other: the two directions are two
// connections. Every connection starts with the hello, which proves the
// session token and tells the port its sender listens on. We connect to a
// receiver only at a port it announced in a proved hello (or that the program
// that started us handed over), so a program squatting on a port never sees
// a command. Blocks for a receiver wait in order until its connection is up;
// nothing here waits or runs an event loop of its own. Main thread.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

class QTcpServer;
class QTcpSocket;

namespace IPC {

class CTcpInputConnection;

class CTcpTransport final : public QObject
{
    Q_OBJECT
public:
    // Connections refused for not proving the token are logged together: the
    // first at once, then one line with their count per interval while more come.
    static constexpr int kRefusedLogIntervalMs = 5000;

    CTcpTransport(const QString& ownId, const QByteArray& token, QObject* parent = nullptr);
    ~CTcpTransport() override;

    // Listens on 127.0.0.1 at a port the system assigns, so that no other
    // user can take it first (a fixed port or a sequence of them could be
    // bound by anyone beforehand); writes the port under the setting
    // "server_port_<id>" and into portFilePath(id), 0600, where the user's
    // own programs find it. False with the reason when no port could be
    // opened.
    bool open(QString* error = nullptr);
    // "<the user's private runtime folder>/link-port-<id>"; empty without
    // such a folder.
    static QString portFilePath(const QString& peerId);
    bool isOpen() const;
    quint16 port() const;
    const QString& ownId() const { return m_ownId; }

    // The port a receiver listens on, when it is known other than by its
    // hello (the saver is handed the main program's port).
    void setReceiverPort(const QString& receiverId, quint16 port);
    // Opens the connection to a receiver whose port is known before there is
    // anything to send, so the receiver learns our port from the hello.
    void connectToReceiver(const QString& receiverId);
    // Queues the block for the receiver and sends it once its connection is
    // up. Empty blocks and blocks to ourselves are ignored.
    void sendData(const QString& receiverId, const QByteArray& block);
    // Hands what is written to the system without waiting (before the
    // transport goes, so a last command has its chance).
    void flush();
    // Closes every connection from and to the peer: it broke the protocol.
    void dropPeer(const QString& peerId, const QString& reason);
    // A proved connection from the peer is open.
    bool isPeerConnected(const QString& peerId) const;

signals:
    // count: the block's size plus 4, as the block travels in its message.
    void dataWasSent(const QString& receiverId, qint64 count);
    void incomingDataReceived(const QString& senderId, const QByteArray& block);
    // The blocks waiting for the receiver were dropped.
    void sendingErrorOccurred(const QString& receiverId, const QString& error);
    // A connection was dropped for breaking the protocol (senderId is empty
    // when the peer never proved the token).
    void readingErrorOccurred(const QString& senderId, const QString& error);
    // A peer proved the token on a new connection.
    void peerConnected(const QString& peerId);
    // The peer closed its connection to us.
    void peerDisconnected(const QString& peerId);
    // Our connection to the receiver, up and ready, ended (the receiver
    // closed it or went away); a later block connects anew.
    void receiverDisconnected(const QString& receiverId);

private:
    struct SReceiver
    {
        QList<QByteArray> queue;
        quint16 port = 0;
        QTcpSocket* socket = nullptr;
        bool ready = false;
        qint64 waitStartedMs = -1;
    };

    void onNewConnection();
    // Drops the oldest connections that have not proved the token until no
    // more than `kept` are left.
    void dropOldestUnprovedBeyond(int kept);
    void onProved(const QString& senderId, quint16 port);
    void onInputClosed(CTcpInputConnection* connection, const QString& senderId, const QString& reason);
    void ensureConnection(const QString& receiverId);
    void connectTo(const QString& receiverId);
    void onSocketConnected(const QString& receiverId);
    void onSocketError(const QString& receiverId, QTcpSocket* socket);
    void flush(const QString& receiverId);
    void fail(const QString& receiverId, const QString& error);
    void checkWaitingReceivers();
    void releaseSocket(SReceiver& receiver);
    void noteRefusedConnection(const QString& reason);
    // Logs the refusals counted since the last line; stops the interval when there were none.
    void logRefusedConnections();

    QString m_ownId;
    QByteArray m_token;
    std::unique_ptr<QTcpServer> m_server;
    QList<CTcpInputConnection*> m_inputs;
    QHash<QString, SReceiver> m_receivers;
    QTimer m_waitCheck;
    // Refused connections without the token since the last log line, by reason.
    QHash<QString, int> m_refused;
    QTimer m_refusedLog;
};

} // namespace IPC
