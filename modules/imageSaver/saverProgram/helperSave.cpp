/*
 * Runs one save in a child process and turns its output and exit code into this object's signals.
 * Once the child runs, it gets the request on its standard input, and progress lines come back on
 * its standard output. A failed start and an ended process both lead to finish, which clears the
 * child's unfinished files before the result is reported.
 */
#include "helperSave.h"

#include "helperMain.h"

#include <interprocessApi/saverProcessFiles.h>
#include <loggerSupport/qovLog.h>

#include <QProcessEnvironment>

#include <algorithm>

namespace {

// Resident memory of a helper process with its engine and no picture yet (a save of a small photo
// peaks at about 40 MiB).
constexpr qint64 kHelperProcessBytes = 48ll * 1024 * 1024;
// How long a helper may take to stop when this object goes.
constexpr int kStopWaitMs = 5000;

} // namespace

using namespace ApplicationCommand;

CHelperSave::CHelperSave(const QString& program, const SSaveRequest& request, int workerThreads, QObject* parent)
    : CFileSave(request, parent)
    , m_program(program)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QOV_WORKER_THREADS"), QString::number(std::max(1, workerThreads)));
    m_process.setProcessEnvironment(environment);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &CHelperSave::readProgress);
    connect(&m_process, &QProcess::started, this, [this] {
        // Kept here because QProcess gives 0 once the process has ended, when the cleanup still
        // needs the number.
        m_pid = m_process.processId();
        m_process.write(saveRequestToLine(this->request()));
        // A cancel that came before the process ran could not be written then. It must follow the
        // request, since the helper takes its first line as the request.
        if (m_canceled)
            m_process.write(kHelperCancelLine);
    });
    connect(&m_process, &QProcess::finished, this, &CHelperSave::onFinished);
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A process that never started emits no finished signal, so the save has to end here; a
        // crash arrives through onFinished instead.
        if (error != QProcess::FailedToStart)
            return;
        LOG_W("CHelperSave: cannot start a helper for " << this->request().outputFile << ": "
                                                        << m_process.errorString());
        finish(m_canceled ? OperationCanceled : ProcessingError);
    });
}

CHelperSave::~CHelperSave()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    // The helper has to be gone before its files are removed, or it could still be writing them.
    m_process.waitForFinished(kStopWaitMs);
    if (m_pid > 0)
        IPC::removeUnfinishedSaveFiles(request().outputFile, m_pid);
}

qint64 CHelperSave::expectedBytes() const
{
    return CFileSave::expectedBytes() + kHelperProcessBytes;
}

qint64 CHelperSave::processBytes()
{
    return kHelperProcessBytes;
}

void CHelperSave::start()
{
    m_process.start(m_program, {QString::fromLatin1(kHelperModeOption)});
}

void CHelperSave::cancel()
{
    if (isFinished() || m_canceled)
        return;
    m_canceled = true;
    if (m_process.state() == QProcess::Running)
        m_process.write(kHelperCancelLine);
}

void CHelperSave::readProgress()
{
    m_output += m_process.readAllStandardOutput();
    // A helper tells no more than a line now and then; anything else is not read further.
    constexpr qsizetype kMaxLineBytes = 256;
    qsizetype end = 0;
    // Output arrives in arbitrary pieces: "progress 12.5", a line end and "prog" emit 12.5 and
    // leave "prog" for the next read.
    while ((end = m_output.indexOf('\n')) >= 0) {
        const QByteArray line = m_output.left(end);
        m_output.remove(0, end + 1);
        bool ok = false;
        // sizeof counts the closing zero byte, hence the 1 taken off.
        const double percent = line.startsWith(kHelperProgressPrefix)
                                   ? line.mid(qsizetype(sizeof kHelperProgressPrefix) - 1).toDouble(&ok)
                                   : 0;
        if (ok)
            emit progressed(percent);
    }
    if (m_output.size() > kMaxLineBytes)
        m_output.clear();
}

void CHelperSave::onFinished(int exitCode, QProcess::ExitStatus status)
{
    const bool reported = status == QProcess::NormalExit && exitCode >= NoError && exitCode <= kLastSaveErrorCode;
    if (!reported)
        LOG_W("CHelperSave: the helper for " << request().outputFile << " ended without a result (" << exitCode << ")");
    // A helper's own code wins even after a cancel, so a file completed in time is still reported
    // as saved. Only a crash or an exit code out of range falls back to canceled or failed.
    finish(reported ? SaveErrorCode(exitCode) : (m_canceled ? OperationCanceled : ProcessingError));
}

void CHelperSave::finish(SaveErrorCode code)
{
    if (isFinished())
        return;
    // A helper that ended half-way leaves its temporary file.
    if (m_pid > 0)
        IPC::removeUnfinishedSaveFiles(request().outputFile, m_pid);
    reportFinished(code);
}
