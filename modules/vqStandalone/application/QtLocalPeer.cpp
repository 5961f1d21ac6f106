/*
 * Keeps one running instance per socket name and carries messages from later launches to it. A
 * lock file decides who is first: lockStatus() takes the lock if it is free and then listens on a
 * local socket beside it. A later process finds the lock held, and sendMessage() connects, sends a
 * four-byte length and the UTF-8 text, and waits for "ack". On the other side readConnection()
 * collects the bytes in the event loop, acknowledges them and emits messageReceived().
 */
#include "QtLocalPeer.h"

#include <storageLocation/privateFolder.h>
#include <storageLocation/storageLocation.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <memory>
#include <unistd.h>

namespace {

constexpr char kAck[] = "ack";
constexpr int kAckSize = 3;
constexpr int kConnectRetryDelayMs = 250;

// Big-endian, as readConnection() decodes it: a length of 3 becomes the bytes 0, 0, 0, 3.
QByteArray encodeLength(quint32 length)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(length, bytes.data());
    return bytes;
}

} // namespace

QtLocalPeer::QtLocalPeer(QObject* parent, const QString& appId, const QString& folder)
    : QObject(parent)
    , m_id(appId)
{
    // A given id is used as it stands, so path and user id are part of the name only without one.
    if (m_id.isEmpty())
        m_socketName = socketNameFor(QCoreApplication::applicationFilePath());
    else
        m_socketName = QStringLiteral("qtsingleapp-") + m_id;

    m_folder = folder.isEmpty() ? QOV_ztnv7::CStorageLocation::sessionSingleAppDirectory() : folder;
    QDir dir(m_folder);
    // Only a folder created here gets its permissions set; one that exists is left alone. An empty
    // path makes QDir mean the current folder, so nothing is created for it.
    if (!dir.exists() && QOV_ztnv7::makePrivateFolder(dir.absolutePath()))
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    m_server = new QLocalServer(this);
    // Qt applies socket options when listening starts, so this must precede listen().
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Without a private folder there is no lock: never one in the current
    // folder or the root.
    if (m_folder.isEmpty())
        return;
    m_lockFile.setFileName(lockFilePath());
    m_lockFileOpened = m_lockFile.open(QIODevice::ReadWrite);
}

QtLocalPeer::~QtLocalPeer() = default;

// Both launches must work out the same name or they will not find each other. For
// "/opt/app/Viewer1" and user 1000 it is "qtsingleapp-viewer-", the checksum in hex, then "-3e8".
// The checksum covers the whole path, to tell equally named programs in different folders apart;
// lower-casing makes paths that differ only in case share a name.
QString QtLocalPeer::socketNameFor(const QString& applicationFilePath)
{
    const QString id = QDir::fromNativeSeparators(applicationFilePath).toLower();
    QString prefix = id.mid(id.lastIndexOf(QLatin1Char('/')) + 1);
    static const QRegularExpression notALetter(QStringLiteral("[^a-zA-Z]"));
    prefix.remove(notALetter);
    prefix.truncate(6);
    const QByteArray idBytes = id.toUtf8();
    const quint16 checksum = qChecksum(QByteArrayView(idBytes), Qt::ChecksumIso3309);
    return QStringLiteral("qtsingleapp-") + prefix + QLatin1Char('-') + QString::number(checksum, 16) + QLatin1Char('-')
           + QString::number(static_cast<qulonglong>(::getuid()), 16);
}

QString QtLocalPeer::socketPath() const
{
    return m_folder + QLatin1Char('/') + m_socketName;
}

QString QtLocalPeer::lockFilePath() const
{
    return socketPath() + QStringLiteral("-lockfile");
}

// More than a query: when the lock is free, this call takes it and makes the process the listening
// instance. Later calls return at the first test, so the server is set up once.
QtLocalPeer::LockStatus QtLocalPeer::lockStatus()
{
    if (m_lockFile.hasLock())
        return LockStatus::HeldByThisProcess;
    if (!m_lockFileOpened) {
        qWarning("QtLockedFile::lock(): file is not opened");
        return LockStatus::Unavailable;
    }
    if (!m_lockFile.lock())
        return LockStatus::HeldByOtherProcess;

    // We hold the lock, so a socket file left at the path belongs to a dead
    // instance.
    QLocalServer::removeServer(socketPath());
    if (!m_server->listen(socketPath()))
        qWarning("QtSingleCoreApplication: listen on local socket failed, %s",
                 m_server->errorString().toLocal8Bit().constData());
    connect(m_server, &QLocalServer::newConnection, this, &QtLocalPeer::receiveConnection, Qt::UniqueConnection);
    return LockStatus::HeldByThisProcess;
}

// An unavailable lock also gives true here, while sendMessage() goes on only when another process
// holds the lock.
bool QtLocalPeer::lockedByOtherInstance()
{
    return lockStatus() != LockStatus::HeldByThisProcess;
}

bool QtLocalPeer::sendMessage(const QString& message, int timeoutMs)
{
    if (lockStatus() != LockStatus::HeldByOtherProcess)
        return false;

    const QByteArray text = message.toUtf8();
    if (static_cast<quint64>(text.size()) > kMaxMessageBytes) {
        qWarning("QtLocalPeer: message of %lld bytes is longer than allowed", static_cast<long long>(text.size()));
        return false;
    }

    QLocalSocket socket;
    bool connected = false;
    // The other process takes its lock before it listens, so a first attempt can come too early.
    // Each attempt gets half the time-out: with 5000 ms that is 2500, a pause of 250, then 2500
    // again.
    for (int attempt = 0; attempt < 2 && !connected; ++attempt) {
        if (attempt > 0)
            QThread::msleep(kConnectRetryDelayMs);
        socket.connectToServer(socketPath());
        connected = socket.waitForConnected(timeoutMs / 2);
    }
    if (!connected)
        return false;

    socket.write(encodeLength(static_cast<quint32>(text.size())));
    socket.write(text);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;

    // One deadline covers all the waits for the answer, so an ack arriving byte by byte cannot
    // extend it. Connecting and writing have had their own time before this.
    const QDeadlineTimer deadline(timeoutMs);
    while (socket.bytesAvailable() < kAckSize) {
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            return false;
    }
    return socket.read(kAckSize) == QByteArrayView(kAck);
}

void QtLocalPeer::receiveConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection())
        readConnection(socket);
}

void QtLocalPeer::readConnection(QLocalSocket* socket)
{
    // Shared by the timer's and the reader's lambdas, which outlive this call. In `expected`, -1
    // means the length has not been read yet; 0 is a valid length, for an empty message.
    struct Incoming
    {
        QByteArray buffer;
        qint64 expected = -1;
        bool finished = false;
    };
    auto incoming = std::make_shared<Incoming>();

    // The whole message must arrive within the time-out; a peer that stalls
    // is dropped without holding up the event loop.
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, socket, [socket, incoming] {
        if (incoming->finished)
            return;
        incoming->finished = true;
        qWarning("QtLocalPeer: Message reception failed %s", "time-out");
        socket->abort();
        socket->deleteLater();
    });
    deadline->start(m_receiveTimeoutMs);

    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);

    // Runs for each batch of bytes, however they are split. For "abc", a first batch of 5 bytes
    // yields the length 3 and leaves 1 byte in the buffer; the next 2 complete the message.
    auto readAvailable = [this, socket, incoming, deadline] {
        if (incoming->finished)
            return;
        incoming->buffer.append(socket->readAll());
        if (incoming->expected < 0) {
            if (incoming->buffer.size() < 4)
                return;
            const quint32 length = qFromBigEndian<quint32>(incoming->buffer.constData());
            incoming->buffer.remove(0, 4);
            // Refused before the text is collected, so an announced length cannot make the buffer
            // grow beyond the limit sendMessage() keeps too.
            if (length > kMaxMessageBytes) {
                incoming->finished = true;
                qWarning("QtLocalPeer: Message reception failed %s", "announced length too large");
                socket->abort();
                socket->deleteLater();
                return;
            }
            incoming->expected = length;
        }
        if (incoming->buffer.size() < incoming->expected)
            return;

        // Set first, so that further bytes or the timer find nothing left to do.
        incoming->finished = true;
        deadline->stop();
        const QString message = QString::fromUtf8(incoming->buffer.left(incoming->expected));
        // The ack goes out before the signal, so a slot that takes long does not run the sender
        // into its time-out. It means received, not handled.
        socket->write(kAck, kAckSize);
        socket->flush();
        socket->disconnectFromServer();
        emit messageReceived(message);
    };
    connect(socket, &QLocalSocket::readyRead, this, readAvailable);
    // Bytes that came with the connection are read at once.
    readAvailable();
}
