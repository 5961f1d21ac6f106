#include "helperMain.h"

#include "saveJob.h"

#include <correctionEngine/CEEngine.h>
#include <loggerSupport/qovLog.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

// The first line of standard input, read as it comes; empty at its end.
QByteArray readRequestLine()
{
    QByteArray line;
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) == 1) {
        if (byte == '\n')
            return line;
        line.append(byte);
    }
    return {};
}

} // namespace

int runHelper(QCoreApplication& app)
{
    // A helper of a saver that is gone (killed even) has no one to report
    // to, and its file is not wanted any more.
    const pid_t saver = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != saver)
        return ApplicationCommand::OperationCanceled;

    const std::optional<SSaveRequest> request = saveRequestFromLine(readRequestLine());
    if (!request) {
        LOG_E("ztnv7_saver helper: no save request on the standard input");
        return ApplicationCommand::ProcessingError;
    }
    if (!CeUtils::initializeQovEngine())
        LOG_E("ztnv7_saver helper: the engine did not start");

    int exitCode = ApplicationCommand::ProcessingError;
    {
        CSaveJob job(*request);
        QObject::connect(&job, &CFileSave::finished, &app, [&app, &exitCode](ApplicationCommand::SaveErrorCode code) {
            exitCode = code;
            app.quit();
        });
        QObject::connect(&job, &CFileSave::progressed, &app, [](double percent) {
            const QByteArray line = kHelperProgressPrefix + QByteArray::number(percent, 'f', 1) + '\n';
            // The saver reads it as it comes; a saver gone is found by the cancel.
            if (::write(STDOUT_FILENO, line.constData(), size_t(line.size())) < 0)
                return;
        });
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, &job, [&job, &input] {
            char buffer[64];
            const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
            // Any line after the request is a cancel; so is the input's end.
            if (count <= 0 || QByteArray(buffer, int(count)).contains('\n')) {
                input.setEnabled(false);
                job.cancel();
            }
        });
        job.start();
        app.exec();
    }
    CeUtils::releaseQovEngine();
    return exitCode;
}
