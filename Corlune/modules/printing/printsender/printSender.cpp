#include "printSender.h"

#include "localPeer.h"

#include <loggerSupport/qovLog.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/settings/settings.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRandomGenerator>

#include <utility>

using namespace PrintingGlobalData;

namespace {

// Unguessable, so another local program cannot take the name first or
// connect by guessing it; a full path in the user's private runtime folder,
// so the socket file is nowhere another user can see or reach it.
QString randomServerName(const char* prefix)
{
    QRandomGenerator* random = QRandomGenerator::system();
    const QString name = QString::fromLatin1(prefix) + QString::number(random->generate64(), 16)
                         + QString::number(random->generate64(), 16);
    const QString folder = QOV_ztnv7::CStorageLocation::sessionSingleAppDirectory();
    if (folder.isEmpty()) {
        LOG_E("CPrintSender: no private runtime folder; the print link listens in the temporary folder");
        return name;
    }
    return QDir(folder).filePath(name);
}

bool hasDefaultRows(const QImage& image)
{
    return image.bytesPerLine() == qsizetype((image.depth() * image.width() + 31) / 32) * 4;
}

} // namespace

CPrintSender::CPrintSender(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_process(new QProcess(this))
    , m_readServer(new QLocalServer(this))
    , m_writeServer(new QLocalServer(this))
    , m_readServerName(randomServerName("ztnv7_printer_ms"))
    , m_writeServerName(randomServerName("ztnv7_printer_sm"))
{
    connect(m_process, &QProcess::errorOccurred, this, [](QProcess::ProcessError error) {
        LOG_D("CPrintSender: error starting printing process: " << int(error));
    });
    connect(m_process, &QProcess::stateChanged, this, &CPrintSender::onProcessStateChanged);
    connect(m_readServer, &QLocalServer::newConnection, this, &CPrintSender::onNewReadConnection);
    connect(m_writeServer, &QLocalServer::newConnection, this, &CPrintSender::onNewWriteConnection);
    m_readServer->setSocketOptions(QLocalServer::UserAccessOption);
    m_writeServer->setSocketOptions(QLocalServer::UserAccessOption);

    m_stallTimer.setSingleShot(true);
    m_stallTimer.setInterval(m_options.stallTimeout);
    connect(&m_stallTimer, &QTimer::timeout, this, [this] { dropLink(QStringLiteral("the print manager stalled")); });
}

CPrintSender::~CPrintSender()
{
    // The print manager is left running: it sees its connections close.
    m_stallTimer.stop();
    for (QLocalSocket* socket : {m_readSocket.data(), m_writeSocket.data()}) {
        if (socket) {
            socket->disconnect(this);
            socket->abort();
        }
    }
    m_process->disconnect(this);
}

bool CPrintSender::listen()
{
    const std::pair<QLocalServer*, QString> servers[] = {{m_readServer, m_readServerName},
                                                         {m_writeServer, m_writeServerName}};
    for (const auto& [server, name] : servers) {
        if (server->isListening())
            continue;
        // A file left by a run of ours that was killed would refuse the name.
        QLocalServer::removeServer(name);
        if (!server->listen(name)) {
            LOG_E("CPrintSender: cannot listen on " << name << ": " << server->errorString());
            closeServers();
            return false;
        }
    }
    return true;
}

void CPrintSender::closeServers()
{
    // Closing removes the socket files; a print later listens again on the
    // same names.
    m_readServer->close();
    m_writeServer->close();
}

QString CPrintSender::writeServerName() const
{
    return m_writeServerName;
}

QString CPrintSender::readServerName() const
{
    return m_readServerName;
}

bool CPrintSender::isConnected() const
{
    return m_readSocket && m_writeSocket;
}

qint64 CPrintSender::printManagerPid() const
{
    return m_process->processId();
}

bool CPrintSender::isPrintManagerRunning() const
{
    return m_process->state() != QProcess::NotRunning;
}

void CPrintSender::printCurrentImage()
{
    if (m_options.hasPrinter && !m_options.hasPrinter()) {
        emit printerMissing();
        return;
    }
    if (m_writeSocket) {
        sendShowWindowCommand();
        return;
    }
    if (isPrintManagerRunning())
        return;
    m_showOnConnect = true;
    startPrintManager();
}

void CPrintSender::startPrintManager()
{
    // The servers listen only while a print manager is started or linked.
    if (!listen()) {
        m_showOnConnect = false;
        return;
    }
    QStringList arguments = {QStringLiteral("--") + kStandaloneCrashFlagOption,
                             kStandaloneCrashFlag,
                             QStringLiteral("--") + kManagerToSenderServerNameOption,
                             readServerName(),
                             QStringLiteral("--") + kSenderToManagerServerNameOption,
                             writeServerName(),
                             QStringLiteral("--") + QOV_ztnv7::CSettings::preferencesFilePathCommandLineOption(),
                             m_options.preferencesFile};
    arguments += m_options.extraArguments;
    LOG_I("CPrintSender: starting " << m_options.program);
    m_process->start(m_options.program, arguments);
}

QLocalSocket* CPrintSender::adoptConnection(QLocalServer& server, QPointer<QLocalSocket>& slot)
{
    QLocalSocket* adopted = nullptr;
    while (QLocalSocket* socket = server.nextPendingConnection()) {
        const qint64 peer = localPeerPid(*socket);
        // Any program of this user could connect; only the child we started
        // may, and only once per channel.
        const bool child = isPrintManagerRunning() && peer > 0 && peer == m_process->processId();
        if (!child || slot) {
            LOG_W("CPrintSender: refused a connection from process " << peer);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        slot = socket;
        adopted = socket;
    }
    return adopted;
}

void CPrintSender::onNewReadConnection()
{
    QLocalSocket* socket = adoptConnection(*m_readServer, m_readSocket);
    if (!socket)
        return;
    m_readBuffer.clear();
    m_readingParams = false;
    connect(socket, &QLocalSocket::disconnected, this, [this] { dropLink(QStringLiteral("read channel closed")); });
    connect(socket, &QLocalSocket::readyRead, this, &CPrintSender::onReadyRead);
    onReadyRead();
}

void CPrintSender::onNewWriteConnection()
{
    QLocalSocket* socket = adoptConnection(*m_writeServer, m_writeSocket);
    if (!socket)
        return;
    connect(socket, &QLocalSocket::disconnected, this, [this] { dropLink(QStringLiteral("write channel closed")); });
    connect(socket, &QLocalSocket::bytesWritten, this, &CPrintSender::pump);
    if (m_showOnConnect) {
        m_showOnConnect = false;
        sendShowWindowCommand();
    }
}

void CPrintSender::onReadyRead()
{
    if (!m_readSocket)
        return;
    m_readBuffer += m_readSocket->readAll();
    qsizetype at = 0;
    while (m_readSocket && at < m_readBuffer.size()) {
        if (m_readingParams) {
            if (m_readBuffer.size() - at < SPrintParams::kWireSize)
                break;
            m_readingParams = false;
            const QByteArray params = m_readBuffer.mid(at, SPrintParams::kWireSize);
            at += SPrintParams::kWireSize;
            handleParams(params);
            continue;
        }
        const auto command = std::uint8_t(m_readBuffer.at(at++));
        if (command == PrintManParamsCommand)
            m_readingParams = true;
        else if (command == PrintManActivateMainWindowCommand)
            emit activateMainWindowRequested();
        // Other bytes are not commands of ours; the next byte is read as one.
    }
    if (m_readSocket)
        m_readBuffer.remove(0, at);
}

void CPrintSender::handleParams(const QByteArray& bytes)
{
    const std::optional<SPrintParams> params = SPrintParams::fromBytes(bytes);
    // A render of an absurd print size would take the memory of the program.
    if (!params || !params->isSane()) {
        dropLink(QStringLiteral("print sizes out of range"));
        return;
    }
    emit renderRequested(params->imageWidth, params->imageHeight, params->unit(), params->printerDpi);
}

void CPrintSender::onResultImageSizeChanged(const QSize& imageSize)
{
    m_resultImageSize = imageSize;
}

void CPrintSender::onImageUpdated(const PixelDataPtr& image)
{
    // A render that comes back after the print manager ended is dropped.
    if (!isPrintManagerRunning())
        return;
    if (image.isNull()) {
        sendImage(QImage());
        return;
    }
    sendImage(image.toQImage(9, QImage::Format_RGB888));
}

void CPrintSender::onImageDeleted()
{
    if (!isPrintManagerRunning())
        return;
    sendImage(QImage());
    sendCommand(PrintManHideWndCommand);
}

void CPrintSender::crashPrintManager()
{
    if (!m_writeSocket) {
        emit crashWithoutPrintManager();
        return;
    }
    sendCommand(PrintManCrashCommand);
}

void CPrintSender::sendShowWindowCommand()
{
    ASSERT_X(m_resultImageSize.width() > 0 && m_resultImageSize.height() > 0,
             "CPrintSender: no processed image size yet");
    sendCommand(PrintManShowWndCommand,
                SShowWndParams{m_resultImageSize.width(), m_resultImageSize.height()}.toBytes());
}

void CPrintSender::sendCommand(SenderCommand command, const QByteArray& payload)
{
    if (!m_writeSocket)
        return;
    queue({QByteArray(1, char(command)) + payload, {}, 0});
}

void CPrintSender::sendImage(const QImage& source)
{
    if (!m_writeSocket)
        return;
    QImage image;
    if (!source.isNull()) {
        // 32-bit pixels: the print manager paints its preview from them many
        // times, and a 24-bit image would be converted on every paint.
        image = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
        // The print manager copies the rows straight into an image of its own.
        if (!hasDefaultRows(image))
            image = image.copy();
    }
    const QByteArray name = imageNameToBytes(m_options.imageName ? m_options.imageName() : QString());
    SImageParams params;
    params.nameSizeInBytes = name.size();
    if (!image.isNull()) {
        params.imageSizeInBytes = image.sizeInBytes();
        params.width = image.width();
        params.height = image.height();
        params.bytesPerLine = image.bytesPerLine();
        params.format = image.format();
    }
    queue({QByteArray(1, char(PrintManImageCommand)) + params.toBytes() + name, {}, 0});
    if (!image.isNull())
        queue({{}, image, 0});
}

void CPrintSender::queue(Outgoing chunk)
{
    m_outgoing.push_back(std::move(chunk));
    // Written from the event loop, so the caller never waits for the peer.
    QMetaObject::invokeMethod(this, &CPrintSender::pump, Qt::QueuedConnection);
}

void CPrintSender::pump()
{
    if (!m_writeSocket)
        return;
    bool progressed = false;
    // At most one chunk waits in the socket, so memory stays bounded by it.
    while (!m_outgoing.empty() && m_writeSocket->bytesToWrite() < kPixelChunkSize) {
        Outgoing& front = m_outgoing.front();
        QByteArray chunk;
        if (front.image.isNull()) {
            chunk = front.bytes;
        } else {
            const qint64 size = std::min<qint64>(front.image.sizeInBytes() - front.offset, kPixelChunkSize);
            chunk = QByteArray::fromRawData(reinterpret_cast<const char*>(front.image.constBits()) + front.offset,
                                            qsizetype(size));
            front.offset += size;
        }
        const bool last = front.image.isNull() || front.offset >= front.image.sizeInBytes();
        // A short write would leave the peer waiting for bytes that never
        // come, reading the next command as pixels: end the link instead.
        if (m_writeSocket->write(chunk.constData(), chunk.size()) != chunk.size()) {
            dropLink(QStringLiteral("a write to the print manager fell short"));
            return;
        }
        if (last)
            m_outgoing.pop_front();
        progressed = true;
    }
    // Hands the bytes to the system now: what waits in the socket then waits
    // for the peer, not for this thread's next turn, which the stall timer
    // must not count against the peer.
    if (progressed)
        m_writeSocket->flush();
    // A flush that emptied the socket raises no bytesWritten when it runs
    // inside a bytesWritten handler: with nothing left in the socket, no
    // signal would come to write the rest.
    if (m_writeSocket && m_writeSocket->bytesToWrite() == 0 && !m_outgoing.empty())
        QMetaObject::invokeMethod(this, &CPrintSender::pump, Qt::QueuedConnection);
    if (m_writeSocket->bytesToWrite() > 0 || !m_outgoing.empty()) {
        if (progressed || !m_stallTimer.isActive())
            m_stallTimer.start();
    } else {
        m_stallTimer.stop();
    }
}

void CPrintSender::dropLink(const QString& why)
{
    m_stallTimer.stop();
    m_outgoing.clear();
    m_readBuffer.clear();
    m_readingParams = false;
    const bool hadLink = m_readSocket || m_writeSocket;
    for (QPointer<QLocalSocket>* slot : {&m_readSocket, &m_writeSocket}) {
        if (QLocalSocket* socket = slot->data()) {
            *slot = nullptr;
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
        }
    }
    if (hadLink) {
        LOG_W("CPrintSender: link to the print manager ended: " << why);
        emit linkDropped(why);
    }
}

void CPrintSender::onProcessStateChanged(QProcess::ProcessState state)
{
    if (state != QProcess::NotRunning)
        return;
    // The link has ended with its print manager.
    closeServers();
    reportPrintManagerTermination();
}

void CPrintSender::reportPrintManagerTermination()
{
    m_showOnConnect = false;
    QOV_ztnv7::CSettings settings;
    const QString key = kStandaloneCrashFlag + kCrashKeySuffix;
    const QString state = settings.value(key).toString();
    const QString reason = state == QLatin1String("started")   ? QStringLiteral("Hangout")
                           : state == QLatin1String("crashed") ? QStringLiteral("Crashed")
                                                               : QString();
    if (reason.isEmpty())
        return;
    settings.remove(key);
    emit printManagerEndedAbnormally(reason);
}
