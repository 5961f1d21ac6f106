/*
 * Runs the main program as a child process and blocks until it has ended. launchStandalone turns
 * the folder and record path into an argument vector, where an empty vector means refusal, and
 * hands it to runProcessAndWait, which spawns the program with replaced standard streams and reaps
 * it. The outcome says only how far the launch got, not whether the program did its work.
 */
#include "StandaloneLauncher.h"

#include <support/PhotoshopPluginLogger.h>
#include <support/PluginFolders.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace QovPhotoshopPlugin {

std::string connectorLibraryFolder()
{
    Dl_info info = {};
    // dladdr names the loaded file that contains this function's own address. A relative name is
    // refused, since its meaning would depend on the host's current folder.
    if (::dladdr(reinterpret_cast<const void*>(&connectorLibraryFolder), &info) == 0 || info.dli_fname == nullptr
        || info.dli_fname[0] != '/')
        return std::string();
    return folderOf(info.dli_fname);
}

bool isValidUtf8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t codePoint = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xe0) == 0xc0) {
            extra = 1;
            codePoint = lead & 0x1f;
        } else if ((lead & 0xf0) == 0xe0) {
            extra = 2;
            codePoint = lead & 0x0f;
        } else if ((lead & 0xf8) == 0xf0) {
            extra = 3;
            codePoint = lead & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end is refused before its bytes are read: a lead at index 5
        // that expects two more in a text of 7 bytes gives 5 + 2 >= 7.
        if (i + extra >= text.size())
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80)
                return false;
            // Each following byte adds six bits: e2 82 ac goes from 0x2 to 0x82 to 0x20ac.
            codePoint = (codePoint << 6) | (next & 0x3f);
        }
        // The smallest value that needs 1, 2 or 3 further bytes, so that c0 80, which decodes to
        // 0, is refused as an overlong form; surrogates and values past 0x10ffff are refused too.
        static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (codePoint < kSmallest[extra] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
        i += extra + 1;
    }
    return true;
}

std::vector<std::string> buildStandaloneCommandLine(const std::string& programFolder, const std::string& recordPath)
{
    if (programFolder.empty() || !isValidUtf8(recordPath))
        return {};
    std::vector<std::string> arguments = {programFolder + "/ztnv7", "--plugin-name", "photoshop"};
    if (!recordPath.empty()) {
        arguments.push_back("--process-image");
        arguments.push_back(recordPath);
    }
    return arguments;
}

namespace {

std::string joined(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& argument : arguments)
        line += "\"" + argument + "\" ";
    return line;
}

// /dev/null for the standard streams, every other descriptor closed.
bool prepareFileActions(posix_spawn_file_actions_t& actions)
{
    return posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0
           && posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0) == 0
           && posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0) == 0
           && posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
}

} // namespace

ELaunchOutcome runProcessAndWait(const std::vector<std::string>& arguments, CPhotoshopPluginLogger& logger)
{
    if (arguments.empty())
        return ELaunchOutcome::BadArguments;
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    // argv borrows the strings of arguments, which must stay unchanged until the spawn returns;
    // posix_spawn does not write to them.
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return ELaunchOutcome::LauncherError;
    pid_t pid = -1;
    // A failed file action skips the spawn and is reported as EINVAL, so either failure still
    // passes the destroy call below.
    int error = prepareFileActions(actions) ? 0 : EINVAL;
    if (error == 0)
        error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        logger.write("Standalone process failed to start, command line: " + joined(arguments)
                     + ", system error: " + std::strerror(error));
        return ELaunchOutcome::NotStarted;
    }
    // No time-out: the user may keep the main program open as long as they like.
    int status = 0;
    // A signal handled in the host can interrupt the wait, which is then repeated; giving up there
    // would leave the child unreaped.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            logger.write(std::string("Waiting for the standalone process failed: ") + std::strerror(errno));
            return ELaunchOutcome::LauncherError;
        }
    }
    // A signal is only logged: the outcome stays Ended, as it does for any exit code.
    if (WIFSIGNALED(status))
        logger.write("Standalone process ended by signal " + std::to_string(WTERMSIG(status)));
    return ELaunchOutcome::Ended;
}

ELaunchOutcome launchStandalone(const std::string& programFolder, const std::string& recordPath,
                                CPhotoshopPluginLogger& logger) noexcept
{
    try {
        const std::vector<std::string> arguments = buildStandaloneCommandLine(programFolder, recordPath);
        if (arguments.empty()) {
            logger.write("Failed to build args for process");
            return ELaunchOutcome::BadArguments;
        }
        return runProcessAndWait(arguments, logger);
    } catch (...) {
        logger.write("unhandled exception in standalone launcher");
        return ELaunchOutcome::LauncherError;
    }
}

} // namespace QovPhotoshopPlugin
