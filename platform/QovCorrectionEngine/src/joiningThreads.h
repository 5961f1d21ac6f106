#pragma once

// The threads of one piece of work, always joined before the state they share goes: a thread the
// system cannot start, or an exception that leaves one (memory running out), stops the work
// through its stop function, and never ends the process. What stops the work is handed over as
// it is (which thread, what it threw) and put in words later, by whoever reads it: the handlers
// that catch a failure and the destructor neither allocate nor throw, so that a second failure
// under the very shortage they handle cannot end the process either.

#include <exception>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace Qov {

// The text of a failure carried from a thread: "out of memory" for std::bad_alloc, else what()
// of the exception.
std::string describeFailure(const std::exception_ptr& failure);

// Why a piece of work must stop.
struct CThreadFailure
{
    enum class EKind
    {
        Failed,     // the thread of `role` threw `failure`
        NotStarted, // the thread of `role` could not start (`failure` says why)
        Abandoned,  // the work was given up with threads still running (no role, no failure)
    };
    EKind kind = EKind::Abandoned;
    const char* role = nullptr; // "the decode": a text of static storage
    std::exception_ptr failure;
};

// "the decode failed: out of memory", "cannot start the thread of the render: no thread to be
// had", "the work was abandoned". May throw std::bad_alloc.
std::string describe(const CThreadFailure& failure);

class CJoiningThreads final
{
public:
    // Told why the work must stop; may be called on any thread, more than once. It must neither
    // throw nor allocate: it runs in the handlers of failures and in the destructor.
    using FStop = std::function<void(const CThreadFailure& why)>;

    explicit CJoiningThreads(FStop stop);
    // Unless joinAll() ran: stops the work and joins every thread (a caller unwinding from an
    // exception still waits for its threads before their state goes).
    ~CJoiningThreads();
    CJoiningThreads(const CJoiningThreads&) = delete;
    CJoiningThreads& operator=(const CJoiningThreads&) = delete;

    // Runs `body` on a thread of its own (started by streamingRenderCalls()); `role` names its
    // work in failure texts ("the decode") and must outlive the work. False, with the work
    // stopped, when no thread could be started.
    bool start(const char* role, std::function<void()> body);
    // Waits for every thread started.
    void joinAll();

private:
    FStop m_stop;
    std::vector<std::thread> m_threads;
};

} // namespace Qov
