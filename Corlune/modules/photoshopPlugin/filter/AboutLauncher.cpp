/*
 * Starts the main program for its about box without waiting for it to finish. startDetached forks
 * twice and learns through a pipe whether the exec worked; launchApplicationToShowAboutDialog
 * finds the install folder, makes that call and turns a failure into the text it returns.
 */
#include "AboutLauncher.h"

#include <support/PhotoshopPluginLogger.h>
#include <support/PluginFolders.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace QovPhotoshopPlugin {

int startDetached(const std::string& program, const std::string& argument)
{
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    int report[2];
    // Close-on-exec matters here: a successful exec closes the write end, and the end of file that
    // follows is how the parent sees success.
    if (::pipe2(report, O_CLOEXEC) != 0)
        return errno;
    // Child and grandchild: the grandchild runs the program and is adopted by
    // init, the child is reaped here at once. Only async-signal-safe calls
    // after fork, since the host has threads of its own.
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return error;
    }
    if (child == 0) {
        ::setsid();
        // _exit skips the host's exit handlers and buffered output, which this copy of the process
        // must not run.
        if (::fork() != 0)
            ::_exit(0);
        // Descriptors from 3 up are marked close-on-exec instead of being closed at once, so the
        // pipe can still carry the error if execve fails.
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);
        ::execve(argv[0], argv, environ);
        const int error = errno;
        [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Nothing read: the descriptor closed on a successful exec.
    int error = 0;
    // The read sees the end of file only once every copy of the write end is closed, which is why
    // the parent closed its own first.
    ssize_t got = 0;
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    // For a missing program a whole int holding ENOENT arrives and is returned.
    return got == sizeof error ? error : 0;
}

std::string launchApplicationToShowAboutDialog(CPhotoshopPluginLogger& logger)
{
    logger.write("Start launchApplicationToShowAboutDialog");
    const std::string folder = pluginDllDirFromSettings();
    if (folder.empty()) {
        logger.write("QovPSQtPlugInDllDir key not set in registry");
        const std::string message = "Cannot get application install folder. About dialog will not be shown.";
        logger.write("launchApplicationToShowAboutDialog: " + message);
        return message;
    }
    // /opt/a and /opt/a/ both give /opt/a/ztnv7.
    const std::string program = folder + (folder.back() == '/' ? "" : "/") + "ztnv7";
    const int error = startDetached(program, "--show-about=true");
    if (error != 0) {
        const std::string message = "Cannot launch application to show about dialog (" + std::to_string(error) + "): \""
                                    + program + "\" --show-about=true";
        logger.write("launchApplicationToShowAboutDialog: " + message);
        return message;
    }
    logger.write("Successfully finish launchApplicationToShowAboutDialog");
    return std::string();
}

} // namespace QovPhotoshopPlugin
