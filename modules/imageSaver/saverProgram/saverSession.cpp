#include "saverSession.h"

#include "helperSave.h"
#include "saveJob.h"

#include <interprocessApi/dataExchange.h>
#include <interprocessApi/linkConstants.h>
#include <interprocessApi/tcpTransport.h>
#include <loggerSupport/qovLog.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdlib>

namespace {

// How long running files may take to stop when the program is to end.
constexpr int kEndWatchdogMs = 10000;
// Overrides how many files are written at once (at least one), whatever the
// cores; the memory cap still holds.
constexpr char kFilesAtOnceVariable[] = "QOV_SAVER_FILES_AT_ONCE";

// Files written side by side: each render already uses every core, so a
// second file mainly overlaps its reading and writing with the first's
// render; more than a few only add memory.
int filesAtOnce()
{
    bool ok = false;
    const int chosen = qEnvironmentVariableIntValue(kFilesAtOnceVariable, &ok);
    if (ok && chosen > 0)
        return chosen;
    return std::clamp(QThread::idealThreadCount() / 3, 1, 3);
}

} // namespace

using namespace ApplicationCommand;

CSaverSession::CSaverSession(IPC::CTcpTransport& transport, qint64 memoryCapBytes, QObject* parent)
    : QObject(parent)
    , m_transport(transport)
    , m_exchange(new IPC::CDataExchange(&transport, IPC::kMainProgramId, this))
    , m_memoryCapBytes(memoryCapBytes)
    , m_filesAtOnce(filesAtOnce())
{
    connect(m_exchange, &IPC::CDataExchange::commandReceived, this, &CSaverSession::onCommand);
    // Without the main program there is no one to save for.
    connect(&transport, &IPC::CTcpTransport::peerDisconnected, this, [this](const QString& peerId) {
        if (peerId == IPC::kMainProgramId)
            endSession();
    });
    connect(m_exchange, &IPC::CDataExchange::sendingErrorOccurred, this, [this](const QString& error) {
        LOG_W("CSaverSession: the main program cannot be reached: " << error);
        endSession();
    });
    m_endWatchdog.setSingleShot(true);
    connect(&m_endWatchdog, &QTimer::timeout, this, [this] {
        LOG_W("CSaverSession: running files did not stop in time");
        emit ended(0);
    });
}

CSaverSession::~CSaverSession() = default;

void CSaverSession::onCommand(const IPC::CJSonProtocolData& command)
{
    const QString& kind = command.getDataId();
    LOG_D("CSaverSession::onCommand: " << kind);
    if (kind == kFileProcessCommand)
        enqueueFile(command);
    else if (kind == kBatchCommand)
        enqueueBatch(command);
    else if (kind == kCancelPendingTasksCommand)
        cancelPending();
    else if (kind == kQuitCommand)
        endSession();
    else if (kind == kCrashCommand)
        crash();
    else
        LOG_W("CSaverSession::onCommand: not a command for the saver: " << kind);
}

void CSaverSession::enqueueFile(const IPC::CJSonProtocolData& command)
{
    if (m_ending)
        return;
    SSaveRequest request;
    request.inputFile = command.getKey(kInputFileNameKey).toString();
    request.outputFile = command.getKey(kOutputFileNameKey).toString();
    request.dictionaryText = command.getKey(kDictionaryKey).toString();
    request.jpegQuality = command.getKey(kJpegQualityKey).toInt();
    request.tiff8Bit = command.getKey(kTiff8BitKey).toBool();
    request.tiffCompression = command.getKey(kTiffCompressionKey).toBool();
    request.cafFile = command.getKey(kCafFileNameKey).toString();
    request.mayReplace = true; // Save and Save As: the user chose the name
    m_waiting.append(request);
    ++m_totalCount;
    startWaitingFiles();
}

void CSaverSession::enqueueBatch(const IPC::CJSonProtocolData& command)
{
    if (m_ending)
        return;
    const QStringList inputs = command.getKey(kInputFileNameKey).toStringList();
    const QStringList outputs = command.getKey(kOutputFileNameKey).toStringList();
    const QStringList dictionaries = command.getKey(kDictionaryKey).toStringList();
    if (inputs.size() != outputs.size() || inputs.size() != dictionaries.size()) {
        LOG_W("CSaverSession::enqueueBatch: lists of different lengths; batch refused");
        for (int i = 0; i < outputs.size(); ++i)
            m_exchange->sendCommand(fileFinishedCommand(inputs.value(i), outputs.at(i), ProcessingError));
        return;
    }
    // An existing output is replaced only when the user agreed to, and never
    // when it is one of the batch's inputs.
    const QStringList replaceable = command.getKey(kReplaceableOutputsKey).toStringList();
    QSet<QString> inputFiles;
    for (const QString& input : inputs)
        inputFiles.insert(QFileInfo(input).canonicalFilePath());
    for (int i = 0; i < inputs.size(); ++i) {
        SSaveRequest request;
        request.inputFile = inputs.at(i);
        request.outputFile = outputs.at(i);
        request.dictionaryText = dictionaries.at(i);
        request.jpegQuality = command.getKey(kJpegQualityKey).toInt();
        request.tiff8Bit = command.getKey(kTiff8BitKey).toBool();
        request.tiffCompression = false;
        request.findsModule = true;
        request.mayReplace = replaceable.contains(outputs.at(i))
                             && !inputFiles.contains(QFileInfo(outputs.at(i)).canonicalFilePath());
        m_waiting.append(request);
        ++m_totalCount;
    }
    startWaitingFiles();
}

void CSaverSession::cancelPending()
{
    const QList<SSaveRequest> dropped = m_waiting;
    m_waiting.clear();
    // The files being rendered stop too: a cancelled job leaves no file.
    for (CFileSave* job : std::as_const(m_running))
        job->cancel();
    for (const SSaveRequest& request : dropped) {
        ++m_processedCount;
        m_exchange->sendCommand(fileFinishedCommand(request.inputFile, request.outputFile, OperationCanceled));
    }
    if (m_running.isEmpty() && !dropped.isEmpty()) {
        m_processedCount = m_totalCount = 0;
        sendProgress(0);
    }
}

void CSaverSession::startWaitingFiles()
{
    // One file per turn of the event loop: opening a file takes a while,
    // and a cancel or a quit that came meanwhile is read first.
    if (m_startScheduled)
        return;
    m_startScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_startScheduled = false;
        startNextFile();
    });
}

void CSaverSession::startNextFile()
{
    if (m_waiting.isEmpty() || m_ending || m_running.size() >= m_filesAtOnce)
        return;
    qint64 expected = 0;
    bool inProcess = false;
    for (const CFileSave* job : m_running) {
        expected += job->expectedBytes();
        inProcess = inProcess || qobject_cast<const CSaveJob*>(job);
    }
    // This process's engine writes one file; the others go to helpers.
    CFileSave* job = inProcess ? static_cast<CFileSave*>(
                         new CHelperSave(QCoreApplication::applicationFilePath(), m_waiting.first(), this))
                               : new CSaveJob(m_waiting.first(), this);
    if (!m_running.isEmpty() && expected + job->expectedBytes() > m_memoryCapBytes) {
        delete job; // started when a running file ends
        return;
    }
    m_waiting.removeFirst();
    m_running.append(job);
    connect(job, &CFileSave::finished, this,
            [this, job](ApplicationCommand::SaveErrorCode code) { onJobFinished(job, code); });
    m_exchange->sendCommand(fileStartedCommand(job->request().inputFile, job->request().outputFile));
    sendProgress(0);
    job->start();
    startWaitingFiles();
}

void CSaverSession::onJobFinished(CFileSave* job, ApplicationCommand::SaveErrorCode code)
{
    m_running.removeOne(job);
    // The next file starts once this one's engine and pictures are gone, so
    // two files' memory is never held at once by one file's turn.
    connect(job, &QObject::destroyed, this, &CSaverSession::startWaitingFiles);
    job->deleteLater();
    ++m_processedCount;
    // Reported while ending too: a file written whole before the quit
    // reached it is there, and the main program is told so.
    m_exchange->sendCommand(fileFinishedCommand(job->request().inputFile, job->request().outputFile, code));
    if (m_ending) {
        if (m_running.isEmpty()) {
            m_endWatchdog.stop();
            emit ended(0);
        }
        return;
    }
    sendProgress(100);
    if (m_running.isEmpty() && m_waiting.isEmpty()) {
        // All work done: TotalCount 0 says so.
        m_processedCount = m_totalCount = 0;
        sendProgress(0);
    }
}

void CSaverSession::endSession()
{
    if (m_ending)
        return;
    m_ending = true;
    m_waiting.clear();
    if (m_running.isEmpty()) {
        emit ended(0);
        return;
    }
    for (CFileSave* job : m_running)
        job->cancel();
    m_endWatchdog.start(kEndWatchdogMs);
}

void CSaverSession::crash()
{
    LOG_F("CSaverSession::crash: crashing on request");
    // A real crash: the crash watcher marks the saver and reports it.
    std::raise(SIGSEGV);
}

void CSaverSession::sendProgress(double percent)
{
    m_exchange->sendCommand(progressCommand(percent, m_processedCount, m_totalCount));
}
