#include "crashHandlerState.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace QOV_ztnv7::crashHandler {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kEndSignals[] = {SIGTERM, SIGINT};
constexpr size_t kPathCapacity = 4096;
constexpr size_t kKeyCapacity = 256;
constexpr int kMaxRelayArguments = 8;
// A settings file larger than this is left as it is rather than cut.
constexpr size_t kSettingsCapacity = 1024 * 1024;
constexpr int kBacktraceDepth = 64;
// How many milliseconds a state write waits for one under way.
constexpr int kStateWriteWaits = 200;
// How many milliseconds a state write waits for the settings store's lock.
constexpr int kLockWaits = 2000;
constexpr size_t kLockContentsCapacity = 1024;

// Everything below is written by ordinary code before a crash and only read
// by the handlers. The flag `g_ready*` is set after the text is complete.
char g_settingsPath[kPathCapacity];
char g_settingsTempPath[kPathCapacity + 8];
char g_lockPath[kPathCapacity + 8];
char g_lockContents[kLockContentsCapacity];
size_t g_lockContentsLength = 0;
char g_key[kKeyCapacity];
std::atomic<bool> g_stateReady{false};
// Set while one thread rewrites the settings file (its buffers are shared).
std::atomic<bool> g_stateWriting{false};

char g_dumpPath[kPathCapacity];
std::atomic<bool> g_dumpReady{false};

char g_relayProgram[kPathCapacity];
char g_relayArgumentText[kMaxRelayArguments][kPathCapacity];
char* g_relayArgv[kMaxRelayArguments + 2];
std::atomic<bool> g_relayReady{false};

std::atomic<bool> g_consent{false};
std::atomic<bool> g_installed{false};
std::atomic_flag g_crashing = ATOMIC_FLAG_INIT;

struct sigaction g_previous[NSIG];
std::terminate_handler g_previousTerminate = nullptr;

char g_readBuffer[kSettingsCapacity + 1];
char g_writeBuffer[kSettingsCapacity + kKeyCapacity + 64];
alignas(16) char g_alternateStack[64 * 1024];

bool copyText(char* target, size_t capacity, const QByteArray& text)
{
    if (text.size() <= 0 || static_cast<size_t>(text.size()) >= capacity || text.contains('\0'))
        return false;
    std::memcpy(target, text.constData(), static_cast<size_t>(text.size()));
    target[text.size()] = '\0';
    return true;
}

// --- async-signal-safe helpers: system calls and plain loops only ---

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

void writeText(int fd, const char* text)
{
    writeAll(fd, text, std::strlen(text));
}

void writeNumber(int fd, unsigned long long value, unsigned base)
{
    char digits[24];
    int count = 0;
    do {
        const unsigned digit = static_cast<unsigned>(value % base);
        digits[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= base;
    } while (value != 0 && count < static_cast<int>(sizeof(digits)));
    char text[34];
    int length = 0;
    if (base == 16) {
        text[length++] = '0';
        text[length++] = 'x';
    }
    while (count > 0)
        text[length++] = digits[--count];
    writeAll(fd, text, static_cast<size_t>(length));
}

const char* signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    default:
        return "TERMINATE_CALL";
    }
}

size_t appendBytes(char* target, size_t at, const char* data, size_t size)
{
    std::memcpy(target + at, data, size);
    return at + size;
}

long long modifiedMs(const struct stat& info)
{
    return static_cast<long long>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

// Reads the whole settings file and its modification time (-1 when there is
// no file); false when it cannot be read or is too large.
bool readSettings(size_t& size, long long& oldModifiedMs)
{
    size = 0;
    oldModifiedMs = -1;
    // Not waiting on a pipe, and writing over nothing but a regular file.
    const int fd = ::open(g_settingsPath, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT;
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    oldModifiedMs = modifiedMs(info);
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(fd, g_readBuffer + size, kSettingsCapacity + 1 - size);
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        size += static_cast<size_t>(got);
        if (size > kSettingsCapacity) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    return ok;
}

// The settings store notices a change of its file by the size and the
// modification time in milliseconds, and the file's clock is coarser than
// that: a new file of the same size ("crashed" for "started") must still not
// look like the one it replaces, or a settings write would put the old one
// back.
void stampLaterThan(int fd, long long oldModifiedMs)
{
    struct stat info = {};
    if (oldModifiedMs < 0 || ::fstat(fd, &info) != 0 || modifiedMs(info) > oldModifiedMs)
        return;
    const long long stampMs = oldModifiedMs + 1;
    const timespec times[2] = {{0, UTIME_OMIT}, {stampMs / 1000, (stampMs % 1000) * 1000000}};
    ::futimens(fd, times);
}

// A line of the top-level section ("[General]") that sets the key.
bool isKeyLine(const char* line, size_t length, size_t keyLength)
{
    return length > keyLength && line[keyLength] == '=' && std::memcmp(line, g_key, keyLength) == 0;
}

// The new file: the old one with the key's line replaced, or inserted at the
// start of the top-level section, or a new section in front.
size_t buildSettings(size_t size, const char* value)
{
    const size_t keyLength = std::strlen(g_key);
    const size_t valueLength = std::strlen(value);
    static constexpr char kGeneral[] = "[General]";
    const size_t generalLength = sizeof(kGeneral) - 1;

    bool inGeneral = false;
    size_t generalEnd = size + 1; // past the "[General]" line; none yet
    size_t lineStart = 0;
    while (lineStart < size) {
        size_t lineEnd = lineStart;
        while (lineEnd < size && g_readBuffer[lineEnd] != '\n')
            ++lineEnd;
        const char* line = g_readBuffer + lineStart;
        const size_t length = lineEnd - lineStart;
        const size_t next = lineEnd < size ? lineEnd + 1 : lineEnd;
        if (length > 0 && line[0] == '[') {
            inGeneral = length >= generalLength && std::memcmp(line, kGeneral, generalLength) == 0;
            if (inGeneral && generalEnd > size)
                generalEnd = next;
        } else if (inGeneral && isKeyLine(line, length, keyLength)) {
            size_t at = appendBytes(g_writeBuffer, 0, g_readBuffer, lineStart);
            at = appendBytes(g_writeBuffer, at, g_key, keyLength);
            at = appendBytes(g_writeBuffer, at, "=", 1);
            at = appendBytes(g_writeBuffer, at, value, valueLength);
            at = appendBytes(g_writeBuffer, at, "\n", 1);
            return appendBytes(g_writeBuffer, at, g_readBuffer + next, size - next);
        }
        lineStart = next;
    }
    size_t at = 0;
    if (generalEnd <= size) {
        at = appendBytes(g_writeBuffer, 0, g_readBuffer, generalEnd);
        if (generalEnd == size && size > 0 && g_readBuffer[size - 1] != '\n')
            at = appendBytes(g_writeBuffer, at, "\n", 1);
    } else {
        at = appendBytes(g_writeBuffer, 0, kGeneral, generalLength);
        at = appendBytes(g_writeBuffer, at, "\n", 1);
    }
    at = appendBytes(g_writeBuffer, at, g_key, keyLength);
    at = appendBytes(g_writeBuffer, at, "=", 1);
    at = appendBytes(g_writeBuffer, at, value, valueLength);
    at = appendBytes(g_writeBuffer, at, "\n", 1);
    if (generalEnd <= size)
        return appendBytes(g_writeBuffer, at, g_readBuffer + generalEnd, size - generalEnd);
    if (size > 0)
        at = appendBytes(g_writeBuffer, at, "\n", 1);
    return appendBytes(g_writeBuffer, at, g_readBuffer, size);
}

void pauseOneMillisecond()
{
    const timespec pause{0, 1000000};
    ::nanosleep(&pause, nullptr);
}

// The pid in the first line of a lock file; 0 when there is none yet (the
// holder is still writing it) or it cannot be read.
pid_t lockHolder()
{
    const int fd = ::open(g_lockPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[24];
    const ssize_t got = ::read(fd, text, sizeof(text));
    ::close(fd);
    long long pid = 0;
    ssize_t at = 0;
    for (; at < got && text[at] >= '0' && text[at] <= '9'; ++at)
        pid = pid * 10 + (text[at] - '0');
    return at > 0 && at < got && text[at] == '\n' ? static_cast<pid_t>(pid) : 0;
}

// A lock left by a program that has ended is removed as the settings store
// removes it: only when nobody holds the file's flock.
void removeLockOfEndedHolder()
{
    const pid_t holder = lockHolder();
    if (holder <= 0 || holder == ::getpid() || ::kill(holder, 0) == 0 || errno != ESRCH)
        return;
    const int fd = ::open(g_lockPath, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlink(g_lockPath);
    ::close(fd);
}

// The settings store's lock: the descriptor of our lock file, or -1 when it
// could not be had (then the state is written without it).
int takeSettingsLock()
{
    for (int waited = 0; waited < kLockWaits; ++waited) {
        const int fd = ::open(g_lockPath, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // Keeps a stale-lock check of another program from removing it.
            ::flock(fd, LOCK_EX | LOCK_NB);
            writeAll(fd, g_lockContents, g_lockContentsLength);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
        removeLockOfEndedHolder();
        pauseOneMillisecond();
    }
    writeText(STDERR_FILENO, "crash handler: the settings lock is held too long; writing without it\n");
    return -1;
}

void releaseSettingsLock(int fd)
{
    if (fd < 0)
        return;
    ::unlink(g_lockPath);
    ::close(fd);
}

void writeDump(int signalNumber, const siginfo_t* info, const char* reason)
{
    if (!g_dumpReady.load())
        return;
    const int fd = ::open(g_dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        writeText(STDERR_FILENO, "crash handler: cannot create the dump file\n");
        return;
    }
    writeText(fd, "QovCrashDump 1\nreason: ");
    writeText(fd, reason);
    writeText(fd, "\nsignal: ");
    writeNumber(fd, static_cast<unsigned>(signalNumber), 10);
    writeText(fd, "\npid: ");
    writeNumber(fd, static_cast<unsigned long long>(::getpid()), 10);
    writeText(fd, "\nthread: ");
    writeNumber(fd, static_cast<unsigned long long>(::syscall(SYS_gettid)), 10);
    if (info) {
        writeText(fd, "\ncode: ");
        if (info->si_code < 0)
            writeText(fd, "-");
        writeNumber(fd, static_cast<unsigned>(info->si_code < 0 ? -info->si_code : info->si_code), 10);
        writeText(fd, "\naddress: ");
        writeNumber(fd, reinterpret_cast<unsigned long long>(info->si_addr), 16);
    }
    writeText(fd, "\nbacktrace:\n");
    void* frames[kBacktraceDepth];
    const int depth = ::backtrace(frames, kBacktraceDepth);
    ::backtrace_symbols_fd(frames, depth, fd);
    ::fsync(fd);
    ::close(fd);
}

void startRelay()
{
    if (!g_relayReady.load())
        return;
    // _Fork runs no fork handlers, so a lock held by another thread at the
    // crash cannot stop the child.
    const pid_t child = ::_Fork();
    if (child == 0) {
        ::setsid();
        ::execv(g_relayProgram, g_relayArgv);
        ::_exit(127);
    }
    if (child < 0)
        writeText(STDERR_FILENO, "crash handler: cannot start the crash sender\n");
}

// The common path of every crash. Returns only without the user's consent;
// the caller then hands the crash on to the handler installed before.
void handleCrash(int signalNumber, const siginfo_t* info)
{
    if (g_crashing.test_and_set()) {
        // Another thread is already reporting; it ends the process.
        for (;;)
            ::pause();
    }
    const char* reason = signalName(signalNumber);
    writeText(STDERR_FILENO, "===================Crash====================\n");
    writeText(STDERR_FILENO, reason);
    writeText(STDERR_FILENO, "\n");
    const bool consent = g_consent.load();
    if (consent)
        writeDump(signalNumber, info, reason);
    writeState("crashed");
    if (!consent) {
        g_crashing.clear();
        return;
    }
    startRelay();
    ::_exit(1);
}

// Puts the previous disposition back and raises the signal again: it is
// delivered with that disposition once this handler returns.
void handOn(int signalNumber)
{
    ::sigaction(signalNumber, &g_previous[signalNumber], nullptr);
    ::raise(signalNumber);
}

void onFatalSignal(int signalNumber, siginfo_t* info, void* /*context*/)
{
    handleCrash(signalNumber, info);
    handOn(signalNumber);
}

void onEndSignal(int signalNumber, siginfo_t* /*info*/, void* /*context*/)
{
    writeState("finished");
    handOn(signalNumber);
}

void onTerminate()
{
    handleCrash(0, nullptr);
    if (g_previousTerminate)
        g_previousTerminate();
    std::abort();
}

void installSignal(int signalNumber, void (*handler)(int, siginfo_t*, void*))
{
    struct sigaction action = {};
    action.sa_sigaction = handler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    ::sigaction(signalNumber, &action, &g_previous[signalNumber]);
}

} // namespace

void prepareStateKey(const QByteArray& settingsFilePath, const QByteArray& key, const QByteArray& lockFileContents)
{
    g_stateReady = false;
    if (!copyText(g_settingsPath, kPathCapacity, settingsFilePath) || !copyText(g_key, kKeyCapacity, key)
        || key.contains('\n') || key.contains('=')
        || !copyText(g_lockContents, kLockContentsCapacity, lockFileContents))
        return;
    g_lockContentsLength = static_cast<size_t>(lockFileContents.size());
    copyText(g_settingsTempPath, sizeof(g_settingsTempPath), settingsFilePath + ".crash");
    copyText(g_lockPath, sizeof(g_lockPath), settingsFilePath + ".lock");
    g_stateReady = true;
}

void prepareDumpPath(const QByteArray& dumpPath)
{
    g_dumpReady = false;
    g_dumpReady = copyText(g_dumpPath, kPathCapacity, dumpPath);
}

void prepareRelay(const QByteArray& program, const QList<QByteArray>& arguments)
{
    g_relayReady = false;
    if (arguments.size() > kMaxRelayArguments || !copyText(g_relayProgram, kPathCapacity, program))
        return;
    g_relayArgv[0] = g_relayProgram;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (!copyText(g_relayArgumentText[i], kPathCapacity, arguments[i]))
            return;
        g_relayArgv[i + 1] = g_relayArgumentText[i];
    }
    g_relayArgv[arguments.size() + 1] = nullptr;
    g_relayReady = true;
}

void setReportConsent(bool allowed)
{
    g_consent = allowed;
}

void install()
{
    if (g_installed.exchange(true))
        return;
    // The first backtrace loads the unwinder; later ones in a handler do not.
    void* frames[4];
    ::backtrace(frames, 4);
    // A stack of its own, so that a stack overflow of this thread still reports.
    stack_t stack = {};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof(g_alternateStack);
    ::sigaltstack(&stack, nullptr);
    for (const int signalNumber : kFatalSignals)
        installSignal(signalNumber, onFatalSignal);
    for (const int signalNumber : kEndSignals)
        installSignal(signalNumber, onEndSignal);
    g_previousTerminate = std::set_terminate(onTerminate);
}

void uninstall()
{
    if (!g_installed.exchange(false))
        return;
    for (const int signalNumber : kFatalSignals)
        ::sigaction(signalNumber, &g_previous[signalNumber], nullptr);
    for (const int signalNumber : kEndSignals)
        ::sigaction(signalNumber, &g_previous[signalNumber], nullptr);
    std::set_terminate(g_previousTerminate);
    g_previousTerminate = nullptr;
}

bool isInstalled()
{
    return g_installed.load();
}

bool writeState(const char* value, bool flushToDisk)
{
    if (!g_stateReady.load() || std::strlen(value) > 32)
        return false;
    // A crash on another thread while the start writes: the handler waits
    // for that write, a bounded time (nanosleep is async-signal-safe).
    for (int tries = 0; g_stateWriting.exchange(true); ++tries) {
        if (tries >= kStateWriteWaits)
            return false;
        pauseOneMillisecond();
    }
    const int lock = takeSettingsLock();
    size_t size = 0;
    long long oldModifiedMs = -1;
    bool written = readSettings(size, oldModifiedMs);
    if (written) {
        const size_t newSize = buildSettings(size, value);
        const int fd = ::open(g_settingsTempPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        written = fd >= 0 && writeAll(fd, g_writeBuffer, newSize);
        if (written)
            stampLaterThan(fd, oldModifiedMs);
        written = written && (!flushToDisk || ::fsync(fd) == 0);
        if (fd >= 0)
            ::close(fd);
        // A half-written file never replaces the settings.
        if (!written)
            ::unlink(g_settingsTempPath);
        else
            written = ::rename(g_settingsTempPath, g_settingsPath) == 0;
    }
    releaseSettingsLock(lock);
    g_stateWriting.store(false);
    return written;
}

} // namespace QOV_ztnv7::crashHandler
