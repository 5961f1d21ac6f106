#include "joiningThreads.h"

#include <cerrno>
#include <new>
#include <system_error>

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

CJoiningThreads::CJoiningThreads(FStop stop, int failingStart)
    : m_stop(std::move(stop))
    , m_failingStart(failingStart)
{
}

CJoiningThreads::~CJoiningThreads()
{
    if (m_threads.empty())
        return;
    m_stop("the work was abandoned");
    joinAll();
}

bool CJoiningThreads::start(const std::string& role, std::function<void()> body)
{
    auto guarded = [this, role, body = std::move(body)] {
        try {
            body();
        } catch (...) {
            m_stop(role + " failed: " + describeFailure(std::current_exception()));
        }
    };
    try {
        if (m_starts++ == m_failingStart)
            throw std::system_error(EAGAIN, std::generic_category(), "no thread to be had");
        m_threads.reserve(m_threads.size() + 1);
        m_threads.emplace_back(std::move(guarded));
        return true;
    } catch (...) {
        m_stop("cannot start the thread of " + role + ": " + describeFailure(std::current_exception()));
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
