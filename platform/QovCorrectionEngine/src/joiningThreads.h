#pragma once

// The threads of one piece of work, always joined before the state they share goes: a thread the
// system cannot start, or an exception that leaves one (memory running out), stops the work
// through its stop function with a text that says what happened, and never ends the process.

#include <exception>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace Qov {

// The text of a failure carried from a thread: "out of memory" for std::bad_alloc, else what()
// of the exception.
std::string describeFailure(const std::exception_ptr& failure);

class CJoiningThreads final
{
public:
    // Told why the work must stop (a thread failed or did not start); may be called on any thread,
    // more than once.
    using FStop = std::function<void(const std::string& why)>;

    // `failingStart` (tests): that start (0 the first) fails as when the system has no thread left.
    explicit CJoiningThreads(FStop stop, int failingStart = -1);
    // Unless joinAll() ran: stops the work and joins every thread (a caller unwinding from an
    // exception still waits for its threads before their state goes).
    ~CJoiningThreads();
    CJoiningThreads(const CJoiningThreads&) = delete;
    CJoiningThreads& operator=(const CJoiningThreads&) = delete;

    // Runs `body` on a thread of its own; `role` names its work in failure texts ("the decode").
    // False, with the work stopped, when no thread could be started.
    bool start(const std::string& role, std::function<void()> body);
    // Waits for every thread started.
    void joinAll();

private:
    FStop m_stop;
    int m_failingStart;
    int m_starts = 0;
    std::vector<std::thread> m_threads;
};

} // namespace Qov
