#include "backgroundSaver.h"

#include <interprocessApi/dataExchange.h>
#include <interprocessApi/linkConstants.h>
#include <interprocessApi/linkToken.h>
#include <interprocessApi/saverProcessFiles.h>
#include <interprocessApi/tcpTransport.h>
#include <loggerSupport/qovLog.h>
#include <utilsDll/qovConstants.h>
#include <utilsDll/settings/settings.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <sys/stat.h>

namespace {

// The saver's name in crash reports and usage statistics.
const QString kSaverInstanceName = QStringLiteral("ZUDuvi");
// A started saver that has not connected by then is taken for one that failed.
constexpr int kStartTimeoutMs = 30000;
// How long a killed saver that was still starting may take to end.
constexpr int kStopStartingSaverMs = 2000;

QString normalizedPath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
}

template <class TPending>
QList<TPending> batchFiles(const ApplicationCommand::BatchFilesData& files)
{
    QList<TPending> pending;
    for (int i = 0; i < files.inputFiles.size(); ++i)
        pending.append({normalizedPath(files.inputFiles.at(i)), files.outputFiles.value(i), false, {}});
    return pending;
}

// What tells one file at the path from another: a save puts a new file in
// place whole (a temporary file renamed over the path), so a new inode or
// time there is a finished save. Empty when there is no regular file.
QByteArray fileStamp(const QString& path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0)
        return QByteArray();
    return QByteArray::number(qulonglong(info.st_ino)) + ':' + QByteArray::number(qlonglong(info.st_mtim.tv_sec)) + '.'
           + QByteArray::number(qlonglong(info.st_mtim.tv_nsec)) + ':' + QByteArray::number(qlonglong(info.st_size));
}

} // namespace

using namespace ApplicationCommand;

CBackgroundSaver::CBackgroundSaver(const QString& saverProgram, QObject* parent)
    : QObject(parent)
    , m_saverProgram(saverProgram.isEmpty()
                         ? QCoreApplication::applicationDirPath() + QLatin1Char('/') + IPC::kSaverProgramName
                         : saverProgram)
{
    m_startTimeout.setSingleShot(true);
    connect(&m_startTimeout, &QTimer::timeout, this, [this] {
        if (m_state != ESaverState::Starting)
            return;
        if (m_process)
            m_process->kill();
        onStartFailed(tr("The image saver did not answer."));
    });
}

CBackgroundSaver::~CBackgroundSaver()
{
    if (m_state == ESaverState::Starting) {
        // Nothing has reached a saver that has not proved the token yet: it
        // has nothing to finish, and without us it would wait in vain.
        stopStartingSaver();
        return;
    }
    closeDaemon();
    if (m_transport)
        m_transport->flush();
    if (m_process && m_process->state() != QProcess::NotRunning) {
        // The saver lands the files it is writing and ends once the quit or
        // the closed connection reaches it; killing it could leave a
        // half-written file.
        m_process->disconnect(this);
        m_process->setParent(nullptr);
        connect(m_process, &QProcess::finished, m_process, &QObject::deleteLater);
    }
}

void CBackgroundSaver::stopStartingSaver()
{
    LOG_I("the image saver is not needed any more");
    QProcess* process = m_process;
    releaseLink();
    if (process) {
        process->disconnect(this);
        process->kill();
        process->waitForFinished(kStopStartingSaverMs);
        process->deleteLater();
    }
}

bool CBackgroundSaver::isSaverRunning() const
{
    return m_state != ESaverState::Stopped;
}

void CBackgroundSaver::saveImage(const QString& sourcePath, const QString& targetPath,
                                 const Qov::Dictionary& dictionary, int jpegQuality, bool tiffConvert,
                                 bool tiffCompress, const QString& cafModulePath, const Qov::CSourceIdentity& source)
{
    send(fileProcessCommand(sourcePath, targetPath, dictionary, jpegQuality, tiffConvert, tiffCompress, cafModulePath,
                            source),
         {SPendingFile{normalizedPath(sourcePath), targetPath, true, {}}});
}

void CBackgroundSaver::saveBatchAsJpeg(const BatchFilesData& files, int jpegQuality)
{
    send(batchCommand(files, jpegQuality, false), batchFiles<SPendingFile>(files));
}

void CBackgroundSaver::saveBatchAsTiff(const BatchFilesData& files, bool tiff8Bit)
{
    send(batchCommand(files, -1, tiff8Bit), batchFiles<SPendingFile>(files));
}

void CBackgroundSaver::send(const IPC::CJSonProtocolData& command, const QList<SPendingFile>& files)
{
    if (files.isEmpty())
        return;
    if (m_state == ESaverState::Stopped)
        startSaver();
    for (SPendingFile file : files) {
        file.outputBefore = fileStamp(file.output);
        m_pending.append(file);
    }
    m_processing = true;
    emit backgroundProcessingStarted(static_cast<int>(files.size()));
    if (m_state == ESaverState::Stopped) {
        // Not even the link could be opened: these files are lost now.
        reportLostFiles(ProcessingError, true);
        m_processing = false;
        emit backgroundProcessingFinished();
        return;
    }
    // Waits in the transport until the saver has proved the token.
    m_exchange->sendCommand(command);
}

void CBackgroundSaver::startSaver()
{
    const QByteArray token = IPC::newSessionToken();
    m_transport = std::make_unique<IPC::CTcpTransport>(IPC::kMainProgramId, token);
    QString error;
    if (!m_transport->open(&error)) {
        LOG_E(error);
        m_transport.reset();
        emit saverStartFailed(error);
        return;
    }
    m_exchange = new IPC::CDataExchange(m_transport.get(), IPC::kImageSaverId, this);
    connect(m_exchange, &IPC::CDataExchange::commandReceived, this,
            [this, exchange = m_exchange](const IPC::CJSonProtocolData& command) {
                // What the link of a saver that has ended still held is read after its end was
                // handled: only the end of a file is news then (it may have landed after all),
                // its progress or its start are not.
                if (exchange == m_exchange)
                    onCommand(command);
                else if (command.getDataId() == kFileProcessingFinishedCommand)
                    onFileFinished(command);
            });
    connect(m_exchange, &IPC::CDataExchange::sendingErrorOccurred, this,
            [](const QString& text) { LOG_E("CBackgroundSaver gate error: " << text); });
    connect(m_exchange, &IPC::CDataExchange::readingErrorOccurred, this,
            [](const QString& text) { LOG_E("CBackgroundSaver gate error: " << text); });
    connect(m_transport.get(), &IPC::CTcpTransport::peerConnected, this, &CBackgroundSaver::onSaverConnected);

    // Only a saver of ours that an earlier run left behind, found by its pid.
    IPC::endLeftoverSaver();
    QOV_ztnv7::CSettings().remove(IPC::kImageSaverCrashKey);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(IPC::kTokenEnvironmentVariable), QString::fromLatin1(token));
    environment.insert(QString::fromLatin1(IPC::kPortEnvironmentVariable), QString::number(m_transport->port()));
    auto* process = new QProcess(this);
    m_process = process;
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError processError) {
        if (processError == QProcess::FailedToStart && process == m_process)
            onStartFailed(QStringLiteral("Unable to start child process: ") + process->errorString());
    });
    connect(process, &QProcess::started, this, [this, process] {
        if (process == m_process)
            m_saverPid = process->processId();
    });
    connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus status) {
        if (process == m_process)
            onSaverFinished(exitCode, status);
        process->deleteLater();
    });
    m_state = ESaverState::Starting;
    m_saverPid = 0;
    m_quitSent = false;
    LOG_D("Launch " << m_saverProgram);
    process->start(m_saverProgram, QStringList());
    m_startTimeout.start(kStartTimeoutMs);
}

void CBackgroundSaver::onSaverConnected(const QString& peerId)
{
    if (peerId != IPC::kImageSaverId || m_state != ESaverState::Starting)
        return;
    m_state = ESaverState::Running;
    m_startTimeout.stop();
}

void CBackgroundSaver::onStartFailed(const QString& reason)
{
    if (m_state == ESaverState::Stopped)
        return;
    LOG_E("unable to start image saver: " << reason);
    releaseLink();
    emit saverStartFailed(reason);
    reportLostFiles(ProcessingError, true);
    if (m_processing) {
        m_processing = false;
        emit backgroundProcessingFinished();
    }
}

void CBackgroundSaver::onSaverFinished(int exitCode, QProcess::ExitStatus status)
{
    if (m_state == ESaverState::Stopped)
        return; // its end was handled already
    LOG_I("the image saver ended, code " << exitCode << (status == QProcess::CrashExit ? " (crashed)" : ""));
    const bool neverConnected = m_state == ESaverState::Starting;
    const qint64 pid = m_saverPid;
    releaseLink();
    if (neverConnected)
        emit saverStartFailed(tr("The image saver ended before it was ready."));
    const bool wasProcessing = m_processing;
    m_processing = false;
    if (wasProcessing) {
        emit backgroundProcessingFinished();
        emit batchFinished();
    }
    // A file the saver or one of its helpers was writing when it ended may
    // have left its temporary file beside the target; the helpers go first,
    // so that none writes after the clearing.
    IPC::endSaverHelpers(pid);
    for (const SPendingFile& file : std::as_const(m_pending)) {
        IPC::removeUnfinishedSaveFiles(file.output, pid);
        IPC::removeOrphanedSaveFiles(file.output);
    }
    reportFilesSavedBeforeTheEnd();
    reportLostFiles(ProcessingError, neverConnected);
    emit progressChanged(0, 0, 0);
    reportAbnormalTermination();
}

void CBackgroundSaver::onCommand(const IPC::CJSonProtocolData& command)
{
    const QString& kind = command.getDataId();
    if (kind == kFileProcessingFinishedCommand) {
        onFileFinished(command);
    } else if (kind == kProcessingProgressCommand) {
        const int total = command.getKey(kTotalCountKey).toInt();
        emit progressChanged(command.getKey(kProgressCountKey).toDouble(), command.getKey(kProcessedCountKey).toInt(),
                             total);
        if (total == 0 && m_processing) {
            emit batchFinished();
            m_processing = false;
            emit backgroundProcessingFinished();
        }
    } else if (kind == kFileProcessingStartedCommand) {
        emit imageSaveStarted(QFileInfo(command.getKey(kInputFileNameKey).toString()),
                              QFileInfo(command.getKey(kOutputFileNameKey).toString()));
    } else {
        LOG_W("not an answer of the saver: " << kind);
    }
}

void CBackgroundSaver::onFileFinished(const IPC::CJSonProtocolData& command)
{
    const SaveErrorCode code = finishedErrorCode(command);
    const QString input = command.getKey(kInputFileNameKey).toString();
    const QString output = command.getKey(kOutputFileNameKey).toString();
    const QString normalizedInput = normalizedPath(input);
    const QString normalizedOutput = normalizedPath(output);
    const qsizetype before = m_pending.size();
    m_pending.removeIf([&](const SPendingFile& file) {
        return file.input == normalizedInput && normalizedPath(file.output) == normalizedOutput;
    });
    // A file already reported canceled here is not reported again as
    // canceled; any other end (saved, or failed after all) is shown.
    if (m_pending.size() == before && code == OperationCanceled)
        return;
    emit m_notifier.batchFileProcessed(output, code == NoError);
    if (code == NoError)
        emit imageSaveComplete(QFileInfo(input), QFileInfo(output));
    else
        emit imageSaveError(QFileInfo(input), code);
}

void CBackgroundSaver::cancelPendingTasks()
{
    LOG_D("Send CCancelPendingTasksCommand");
    const bool starting = m_state == ESaverState::Starting;
    if (starting)
        stopStartingSaver(); // all it would have had to do is canceled now
    else if (m_exchange)
        m_exchange->sendCommand(plainCommand(kCancelPendingTasksCommand));
    const QList<SPendingFile> canceled = m_pending;
    m_pending.clear();
    for (const SPendingFile& file : canceled) {
        emit m_notifier.batchFileProcessed(file.output, false);
        emit imageSaveError(QFileInfo(file.input), OperationCanceled);
    }
    if (starting && m_processing) {
        m_processing = false;
        emit progressChanged(0, 0, 0);
        emit batchFinished();
        emit backgroundProcessingFinished();
    }
}

void CBackgroundSaver::closeDaemon()
{
    LOG_D("Close daemon starts");
    if (!m_quitSent && m_exchange) {
        m_exchange->sendCommand(plainCommand(kQuitCommand));
        m_quitSent = true;
    }
    LOG_D("Close daemon ends");
}

void CBackgroundSaver::crashDaemon()
{
    if (m_exchange)
        m_exchange->sendCommand(plainCommand(kCrashCommand));
}

void CBackgroundSaver::reportLostFiles(SaveErrorCode code, bool fallBackForSingleSaves)
{
    const QList<SPendingFile> lost = m_pending;
    m_pending.clear();
    for (const SPendingFile& file : lost) {
        if (fallBackForSingleSaves && file.single) {
            emit inProcessSaveNeeded(file.output);
            continue;
        }
        emit m_notifier.batchFileProcessed(file.output, false);
        emit imageSaveError(QFileInfo(file.input), code);
    }
}

void CBackgroundSaver::reportFilesSavedBeforeTheEnd()
{
    QList<SPendingFile> saved;
    m_pending.removeIf([&saved](const SPendingFile& file) {
        const QByteArray now = fileStamp(file.output);
        if (now.isEmpty() || now == file.outputBefore)
            return false;
        saved.append(file);
        return true;
    });
    for (const SPendingFile& file : std::as_const(saved)) {
        LOG_I("CBackgroundSaver: " << file.output << " was saved whole before the image saver ended");
        emit m_notifier.batchFileProcessed(file.output, true);
        emit imageSaveComplete(QFileInfo(file.input), QFileInfo(file.output));
    }
}

void CBackgroundSaver::reportAbnormalTermination()
{
    QOV_ztnv7::CSettings settings;
    settings.sync();
    const QString state = settings.value(IPC::kImageSaverCrashKey).toString();
    QString reason;
    if (state == QOV_ztnv7::kCrashFlagStarted)
        reason = QStringLiteral("Hangout");
    else if (state == QOV_ztnv7::kCrashFlagCrashed)
        reason = QStringLiteral("Crashed");
    if (reason.isEmpty())
        return;
    settings.remove(IPC::kImageSaverCrashKey);
    emit abnormalTermination(kSaverInstanceName, reason);
}

void CBackgroundSaver::releaseLink()
{
    m_state = ESaverState::Stopped;
    m_startTimeout.stop();
    if (m_exchange) {
        m_exchange->deleteLater();
        m_exchange = nullptr;
    }
    if (m_transport)
        m_transport.release()->deleteLater();
}
