// A program that runs a crash watcher and then ends the way its first
// argument says, for the crash watcher's tests:
//   crashWatcherChild <action> <preferences file> consent|refuse|absent
// It prints "previous=<state>" and "dump=<path>" once the module has started.
// The action "race" writes the state the crash handler's way, "started" and
// "crashed" in turn (2 ms apart), until a line comes on standard input; it then prints
// "writes=<n> failures=<n> last=<state>" and ends without its normal end.
// Started as "crashWatcherChild --preferencesFile <path>" it stands in for the
// crash sender: it writes its arguments, one a line, to "<path>.relay".

#include <storageLocation/storageLocation.h>
#include <utilsDll/crashReport/crashHandlerState.h>
#include <utilsDll/crashReport/crashWatcher.h>
#include <utilsDll/launchFlags.h>
#include <utilsDll/qovConstants.h>
#include <utilsDll/settings/settings.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <exception>

#include <poll.h>
#include <unistd.h>

namespace {

int recordRelayArguments(int argc, char* argv[])
{
    QFile record(QFile::decodeName(argv[2]) + QStringLiteral(".relay"));
    if (!record.open(QIODevice::WriteOnly))
        return 3;
    for (int i = 1; i < argc; ++i)
        record.write(QByteArray(argv[i]) + '\n');
    return 0;
}

// A real invalid write. Left out of the undefined-behaviour checks of a
// sanitizer build, which would end the program at the null store before the
// signal that the crash watcher is there to catch.
__attribute__((no_sanitize("undefined"))) void writeThroughNull()
{
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc >= 3 && QByteArray(argv[1]) == "--preferencesFile")
        return recordRelayArguments(argc, argv);
    if (argc < 4)
        return 2;
    QCoreApplication app(argc, argv);
    const QByteArray action = argv[1];
    const QString preferencesFile = QFile::decodeName(argv[2]);
    QOV_ztnv7::CStorageLocation::initializeFromPreferencesFile(preferencesFile);
    const QByteArray consent = argv[3];
    if (consent == "absent")
        QOV_ztnv7::CSettings().remove(QStringLiteral("QovSentCrashReport"));
    else
        QOV_ztnv7::allowCrashReportSending(consent == "consent");

    QOV_ztnv7::CCrashWatcher::setPreferencesFilePath(preferencesFile);
    QOV_ztnv7::CCrashWatcher::setFaultRelayProgram(QCoreApplication::applicationFilePath());
    QOV_ztnv7::CCrashWatcher watcher(QStringLiteral("Qov Tintora 7"));
    const QString previous = watcher.startModule(QOV_ztnv7::kStandaloneCrashFlagKey);
    std::printf("previous=%s\ndump=%s\n", qPrintable(previous),
                qPrintable(QDir(QOV_ztnv7::CStorageLocation::crashTempFilesPath()).filePath("Qov Tintora 7.dmp")));
    std::fflush(stdout);

    if (action == "segv") {
        writeThroughNull();
    } else if (action == "abort") {
        std::abort();
    } else if (action == "terminate") {
        std::terminate();
    } else if (action == "fpe") {
        std::raise(SIGFPE);
    } else if (action == "disabledSegv") {
        QOV_ztnv7::CCrashWatcher::enableCrashWatcher(false);
        std::raise(SIGSEGV);
    } else if (action == "killed") {
        std::raise(SIGKILL);
    } else if (action == "race") {
        std::printf("ready\n");
        std::fflush(stdout);
        int writes = 0;
        int failures = 0;
        const char* last = "";
        pollfd input{STDIN_FILENO, POLLIN, 0};
        while (::poll(&input, 1, 0) == 0) {
            last = writes % 2 == 0 ? "started" : "crashed";
            failures += QOV_ztnv7::crashHandler::writeState(last, false) ? 0 : 1;
            ++writes;
            // A program writes its state now and then, never in a loop: the
            // settings store, which waits 100 ms and more between tries for
            // its lock, would never get it.
            ::usleep(2000);
        }
        std::printf("writes=%d failures=%d last=%s\n", writes, failures, last);
        std::fflush(stdout);
        ::_exit(0);
    } else if (action == "wait") {
        std::printf("ready\n");
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
    return 0;
}
