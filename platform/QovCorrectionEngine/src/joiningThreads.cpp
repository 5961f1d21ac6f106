/*
 * Runs the threads of one piece of work, turns an exception from a body or from starting a thread
 * into a call of the stop function, and joins the threads at the end. A failure travels as an
 * exception pointer and becomes text only when describe() is called. m_threads has no lock, so
 * start() and joinAll() must not overlap; the bodies' threads touch only m_stop.
 */
#include "joiningThreads.h"

#include <Qov/StreamingRenderCalls.h>

#include <new>

namespace Qov {

std::string describeFailure(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "an unknown failure";
    }
}

std::string describe(const CThreadFailure& failure)
{
    const std::string role = failure.role ? failure.role : "a thread";
    switch (failure.kind) {
    case CThreadFailure::EKind::Failed:
        return role + " failed: " + describeFailure(failure.failure);
    case CThreadFailure::EKind::NotStarted:
        return "cannot start the thread of " + role + ": " + describeFailure(failure.failure);
    case CThreadFailure::EKind::Abandoned:
        break;
    }
    return "the work was abandoned";
}

CJoiningThreads::CJoiningThreads(FStop stop)
    : m_stop(std::move(stop))
{
}

CJoiningThreads::~CJoiningThreads()
{
    // joinAll() empties the vector, so after it the destructor calls no stop function.
    if (m_threads.empty())
        return;
    m_stop(CThreadFailure{});
    joinAll();
}

bool CJoiningThreads::start(const char* role, std::function<void()> body)
{
    try {
        // Making room first keeps push_back from failing once the thread runs: destroying a
        // joinable std::thread during unwinding would call std::terminate.
        m_threads.reserve(m_threads.size() + 1);
        m_threads.push_back(streamingRenderCalls().startThread([this, role, body = std::move(body)] {
            try {
                body();
            } catch (...) {
                // Handed over as it is: building its text here could fail again.
                m_stop(CThreadFailure{CThreadFailure::EKind::Failed, role, std::current_exception()});
            }
        }));
        return true;
    } catch (...) {
        m_stop(CThreadFailure{CThreadFailure::EKind::NotStarted, role, std::current_exception()});
        return false;
    }
}

void CJoiningThreads::joinAll()
{
    for (std::thread& thread : m_threads) {
        if (thread.joinable())
            thread.join();
    }
    m_threads.clear();
}

} // namespace Qov
