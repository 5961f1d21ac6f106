#pragma once

#include "QtLockedFile.h"

#include <QObject>
#include <QString>

class QLocalServer;

// Decides whether this process is the first instance of the program for
// this executable path and user, listens on the single-instance socket when
// it is, and carries one message per connection.
//
// Lock file and socket live in the user's private runtime folder; the socket
// accepts only the user's own processes. Wire format of one message: a
// 4-byte big-endian byte count, then that many bytes of UTF-8 text; the
// first instance answers "ack". Messages are read without blocking the
// event loop: a count above kMaxMessageBytes, or a message not complete
// within the receive time-out, drops the connection and delivers nothing.
class QtLocalPeer : public QObject
{
    Q_OBJECT
public:
    enum class LockStatus
    {
        HeldByThisProcess,  // this process is the first instance
        HeldByOtherProcess, // another instance runs
        Unavailable,        // the lock file could not be opened or locked
    };

    static constexpr quint32 kMaxMessageBytes = 64 * 1024;
    static constexpr int kDefaultReceiveTimeoutMs = 5000;

    // An empty application id derives the id from the executable path. An
    // empty folder means CStorageLocation::sessionSingleAppDirectory().
    explicit QtLocalPeer(QObject* parent = nullptr, const QString& appId = QString(),
                         const QString& folder = QString());
    ~QtLocalPeer() override;

    // "qtsingleapp-" + up to six letters of the executable's name + "-" +
    // CRC-16 of the lower-cased path (hex) + "-" + the user id (hex).
    static QString socketNameFor(const QString& applicationFilePath);

    // True when another instance holds the lock, and also when the lock
    // cannot be taken at all (see lockStatus() to tell the two apart).
    bool lockedByOtherInstance();
    LockStatus lockStatus();
    // True when the first instance acknowledged the message.
    bool sendMessage(const QString& message, int timeoutMs);

    QString socketName() const { return m_socketName; }
    // Full path of the socket and of the lock file.
    QString socketPath() const;
    QString lockFilePath() const;

    // How long one incoming connection may take to deliver its message.
    void setReceiveTimeout(int milliseconds) { m_receiveTimeoutMs = milliseconds; }

signals:
    void messageReceived(const QString& message);

protected slots:
    void receiveConnection();

private:
    void readConnection(class QLocalSocket* socket);

    QString m_id;
    QString m_socketName;
    QString m_folder;
    QLocalServer* m_server = nullptr;
    QtLockedFile m_lockFile;
    bool m_lockFileOpened = false;
    int m_receiveTimeoutMs = kDefaultReceiveTimeoutMs;
};
