/*
 * Starts a program with its standard output on a pipe, reads the pipe to its end and only then
 * collects the exit status. The order matters: a child that fills the pipe would block for good if
 * the parent waited first.
 */
#include "rawProcess.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fcntl.h>
#include <vector>

extern char** environ;

namespace QovTest {

SRawRun runRaw(const QByteArray& program, const QList<QByteArray>& arguments)
{
    SRawRun run;
    int pipeEnds[2];
    // Close-on-exec keeps the original pipe ends out of the program, which sees only the copy made
    // on descriptor 1.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return run;

    std::vector<char*> argv;
    // argv points into these arrays, so the list has to stay alive and unchanged until the spawn
    // call returns.
    QList<QByteArray> owned{program};
    owned += arguments;
    for (QByteArray& argument : owned)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);

    if (spawned == 0) {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            run.output.append(buffer, got);
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status))
            run.exitCode = WEXITSTATUS(status);
    }
    ::close(pipeEnds[0]);
    return run;
}

} // namespace QovTest
