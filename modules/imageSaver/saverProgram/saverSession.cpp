#include "saverSession.h"

#include "helperSave.h"
#include "saveMemory.h"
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
#include <sched.h>
#include <cstdlib>

namespace {

// How long the files running when the program is to end may take to land;
// a file still running then is stopped (leaving no temporary file).
constexpr int kFinishRunningMs = 300000;
// How long stopped files may take to end.
constexpr int kStopRunningMs = 10000;
// Progress within the running files goes out at most this often, unless
// they went this many percent further since the last report: a file quicker
// than the interval still shows how far it is, step by step.
constexpr int kProgressIntervalMs = 100;
constexpr double kProgressStepPercent = 10;
// Overrides how many files are written at once (at least one), whatever the
// cores; the memory cap still holds.
constexpr char kFilesAtOnceVariable[] = "QOV_SAVER_FILES_AT_ONCE";

// A save on its own keeps about this many cores busy: its decode and encode
// are serial, its conversions and render spread over the cores.
constexpr int kCoresOneSaveFills = 4;
int usableCores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    const int usable = ::sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores)
                                                                         : QThread::idealThreadCount();
    return std::max(1, usable);
}

// Files written side by side. Where one save fills the cores, files at once
// only compete for the caches and the memory: on two or four cores they spent
// more CPU time a file and wrote no faster than one at a time. With more cores,
// several files fill the cores a save leaves idle, each helper on its share of
// them. Never more files than the cores this program may run on; the memory
// cap decides how many of those fit.
int chosenFilesAtOnce()
{
    bool ok = false;
    const int chosen = qEnvironmentVariableIntValue(kFilesAtOnceVariable, &ok);
    return ok && chosen > 0 ? chosen : 0;
}

int filesAtOnce()
{
    if (const int chosen = chosenFilesAtOnce())
        return chosen;
    const int cores = usableCores();
    return cores <= kCoresOneSaveFills ? 1 : cores;
}

} // namespace

using namespace ApplicationCommand;

CSaverSession::CSaverSession(IPC::CTcpTransport& transport, qint64 memoryCapBytes, QObject* parent)
    : QObject(parent)
    , m_transport(transport)
    , m_exchange(new IPC::CDataExchange(&transport, IPC::kMainProgramId, this))
    , m_memoryCapBytes(memoryCapBytes)
    , m_filesAtOnce(filesAtOnce())
    , m_filesAtOnceChosen(chosenFilesAtOnce() > 0)
{
    connect(m_exchange, &IPC::CDataExchange::commandReceived, this, &CSaverSession::onCommand);
    // Without the main program there is no one to save for: either of our
    // two connections with it ending says it has gone.
    connect(&transport, &IPC::CTcpTransport::peerDisconnected, this, [this](const QString& peerId) {
        if (peerId == IPC::kMainProgramId)
            endSession(QStringLiteral("the main program closed its link"));
    });
    connect(&transport, &IPC::CTcpTransport::receiverDisconnected, this, [this](const QString& receiverId) {
        if (receiverId == IPC::kMainProgramId)
            endSession(QStringLiteral("the link to the main program ended"));
    });
    connect(m_exchange, &IPC::CDataExchange::sendingErrorOccurred, this,
            [this](const QString& error) { endSession("the main program cannot be reached: " + error); });
    m_progressThrottle.setSingleShot(true);
    connect(&m_progressThrottle, &QTimer::timeout, this, &CSaverSession::sendProgress);
    m_finishWatchdog.setSingleShot(true);
    connect(&m_finishWatchdog, &QTimer::timeout, this, [this] {
        LOG_W("CSaverSession: " << m_running.size() << " running files did not land in time; stopping them");
        for (CFileSave* job : std::as_const(m_running))
            job->cancel();
        m_stopWatchdog.start(kStopRunningMs);
    });
    m_stopWatchdog.setSingleShot(true);
    connect(&m_stopWatchdog, &QTimer::timeout, this, [this] {
        LOG_W("CSaverSession: running files did not stop in time");
        emit ended(0);
    });
}

CSaverSession::~CSaverSession() = default;

void CSaverSession::onCommand(const IPC::CJSonProtocolData& command)
{
    const QString& kind = command.getDataId();
    LOG_D(kind);
    if (kind == kFileProcessCommand)
        enqueueFile(command);
    else if (kind == kBatchCommand)
        enqueueBatch(command);
    else if (kind == kCancelPendingTasksCommand)
        cancelPending();
    else if (kind == kQuitCommand)
        endSession(QStringLiteral("quit"));
    else if (kind == kCrashCommand)
        crash();
    else
        LOG_W("not a command for the saver: " << kind);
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
    request.checksSource = true;
    request.source = commandSourceIdentity(command);
    m_waiting.append({request});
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
        LOG_W("lists of different lengths; batch refused");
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
        m_waiting.append({request});
        ++m_totalCount;
    }
    startWaitingFiles();
}

void CSaverSession::cancelPending()
{
    // The files not started are dropped; the main program has reported them
    // canceled. A running file goes on to its end, which is reported: the
    // user asked for it, and it may be written whole already.
    const QList<SWaitingFile> dropped = m_waiting;
    m_waiting.clear();
    for (const SWaitingFile& file : dropped) {
        ++m_processedCount;
        m_exchange->sendCommand(
            fileFinishedCommand(file.request.inputFile, file.request.outputFile, OperationCanceled));
    }
    if (m_running.isEmpty()) {
        // Nothing left: TotalCount 0 ends the main program's processing state.
        m_processedCount = m_totalCount = 0;
        sendProgress();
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

int CSaverSession::filesStartingNow(qint64 runningBytes)
{
    int starting = 0;
    qint64 expected = runningBytes;
    for (SWaitingFile& file : m_waiting) {
        if (int(m_running.size()) + starting >= m_filesAtOnce)
            break;
        if (file.expectedBytes < 0)
            file.expectedBytes = expectedSaveMemory(file.request).bytes;
        // Beside other files it is written by a helper, which holds its own engine.
        const qint64 bytes = file.expectedBytes + CHelperSave::processBytes();
        if ((!m_running.isEmpty() || starting > 0) && expected + bytes > m_memoryCapBytes)
            break;
        expected += bytes;
        ++starting;
    }
    return starting;
}

void CSaverSession::startNextFile()
{
    if (m_waiting.isEmpty() || m_ending || m_running.size() >= m_filesAtOnce)
        return;
    // Files side by side each on every core spend more CPU time a file (the threads of one file wait
    // on each other's bands, and all compete for the caches) than the cores they share win: the
    // threads of the running files never add up past the cores. The files that start now share the
    // cores the running ones leave; a file that starts alone gets them all.
    const int cores = usableCores();
    int threadsInUse = 0;
    for (const int threads : std::as_const(m_runningThreads))
        threadsInUse += threads;
    // Files at once chosen through the environment run whatever the cores, each on one at least.
    if (threadsInUse >= cores && !m_filesAtOnceChosen)
        return; // started when a running file ends
    qint64 runningBytes = 0;
    for (const CFileSave* job : std::as_const(m_running))
        runningBytes += job->expectedBytes();
    const int starting = filesStartingNow(runningBytes);
    if (starting == 0)
        return; // started when a running file ends
    // This process's engine renders on every core: it writes a file only alone.
    const bool alone = m_running.isEmpty() && starting == 1;
    const int threads = alone ? cores : std::max(1, (cores - threadsInUse) / starting);
    const SSaveRequest request = m_waiting.takeFirst().request;
    CFileSave* job = alone ? static_cast<CFileSave*>(new CSaveJob(request, this))
                           : new CHelperSave(QCoreApplication::applicationFilePath(), request, threads, this);
    m_running.append(job);
    m_runningThreads.insert(job, threads);
    m_runningPercent.insert(job, 0);
    connect(job, &CFileSave::finished, this,
            [this, job](ApplicationCommand::SaveErrorCode code) { onJobFinished(job, code); });
    connect(job, &CFileSave::progressed, this, [this, job](double percent) { onJobProgressed(job, percent); });
    m_exchange->sendCommand(fileStartedCommand(job->request().inputFile, job->request().outputFile));
    sendProgress();
    job->start();
    startWaitingFiles();
}

void CSaverSession::onJobProgressed(CFileSave* job, double percent)
{
    if (!m_runningPercent.contains(job))
        return;
    m_runningPercent[job] = std::clamp(percent, 0.0, 100.0);
    if (m_ending)
        return;
    // At once after a quiet while or a step further, else once the interval is over.
    if (!m_progressSent.isValid() || m_progressSent.elapsed() >= kProgressIntervalMs
        || runningPercent() - m_percentSent >= kProgressStepPercent)
        sendProgress();
    else if (!m_progressThrottle.isActive())
        m_progressThrottle.start(int(kProgressIntervalMs - m_progressSent.elapsed()));
}

void CSaverSession::onJobFinished(CFileSave* job, ApplicationCommand::SaveErrorCode code)
{
    m_running.removeOne(job);
    m_runningThreads.remove(job);
    m_runningPercent.remove(job);
    // The next file starts once this one's engine and pictures are gone, so
    // two files' memory is never held at once by one file's turn.
    connect(job, &QObject::destroyed, this, &CSaverSession::startWaitingFiles);
    job->deleteLater();
    ++m_processedCount;
    // Reported while ending too: a file written whole before the quit is
    // there, and the main program (if it is still there) is told so.
    m_exchange->sendCommand(fileFinishedCommand(job->request().inputFile, job->request().outputFile, code));
    if (m_ending) {
        if (m_running.isEmpty()) {
            m_finishWatchdog.stop();
            m_stopWatchdog.stop();
            emit ended(0);
        }
        return;
    }
    if (m_running.isEmpty() && m_waiting.isEmpty()) {
        // All work done: TotalCount 0 says so.
        m_processedCount = m_totalCount = 0;
    }
    sendProgress();
}

void CSaverSession::endSession(const QString& reason)
{
    if (m_ending)
        return;
    m_ending = true;
    m_progressThrottle.stop();
    const QList<SWaitingFile> dropped = m_waiting;
    m_waiting.clear();
    for (const SWaitingFile& file : dropped)
        m_exchange->sendCommand(
            fileFinishedCommand(file.request.inputFile, file.request.outputFile, OperationCanceled));
    LOG_I(reason << "; " << dropped.size() << " files dropped, " << m_running.size() << " running files finish first");
    if (m_running.isEmpty()) {
        emit ended(0);
        return;
    }
    m_finishWatchdog.start(kFinishRunningMs);
}

void CSaverSession::crash()
{
    LOG_F("crashing on request");
    // A real crash: the crash watcher marks the saver and reports it.
    std::raise(SIGSEGV);
}

double CSaverSession::runningPercent() const
{
    double percent = 0;
    for (const double running : std::as_const(m_runningPercent))
        percent += running;
    return percent;
}

void CSaverSession::sendProgress()
{
    m_progressThrottle.stop();
    m_progressSent.start();
    m_percentSent = runningPercent();
    m_exchange->sendCommand(progressCommand(m_percentSent, m_processedCount, m_totalCount));
}
