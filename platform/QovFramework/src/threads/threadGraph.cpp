#include <Qov/ThreadGraph.h>

#include <Qov/Progress.h>

#include "threadPool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <utility>

namespace Qov {

struct ThreadGraph::Node
{
    Work work;
    std::vector<NodeId> dependents;
    int dependencyCount = 0;
};

namespace {

// The state of one Run, shared with the pool's helper jobs. A helper that
// starts after the run has ended sees finished() and leaves without touching
// the graph's nodes.
struct CRunState
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<const ThreadGraph::Work*> works;
    std::vector<const std::vector<ThreadGraph::NodeId>*> dependents;
    std::vector<int> waitingFor; // unfinished dependencies per node
    std::deque<ThreadGraph::NodeId> ready;
    Progress* progress = nullptr;
    int remaining = 0; // nodes not yet finished
    int running = 0;
    int helpers = 0; // helper jobs submitted and not yet left
    int maxHelpers = 0;
    bool stopped = false; // a node failed or threw, or the run was cancelled
    std::exception_ptr exception;

    bool finished() const { return remaining == 0 || (stopped && running == 0); }
};

void runNodes(const std::shared_ptr<CRunState>& state, bool waitForEnd, std::unique_lock<std::mutex>& lock);

// Called with the lock held: one helper per ready node that no thread is
// free to take, within the pool's size.
void spawnHelpers(const std::shared_ptr<CRunState>& state, int wanted)
{
    wanted = std::min(wanted, state->maxHelpers - state->helpers);
    for (int i = 0; i < wanted; ++i) {
        ++state->helpers;
        Internal::CThreadPool::instance().submit([state] {
            std::unique_lock<std::mutex> lock(state->mutex);
            runNodes(state, false, lock);
            --state->helpers;
        });
    }
}

// Runs ready nodes until none is left. The thread that called Run
// (waitForEnd) also waits for the nodes other threads are still running.
void runNodes(const std::shared_ptr<CRunState>& state, bool waitForEnd, std::unique_lock<std::mutex>& lock)
{
    while (!state->finished()) {
        if (state->stopped || state->ready.empty()) {
            if (!waitForEnd)
                return;
            state->changed.wait(lock);
            continue;
        }
        const ThreadGraph::NodeId id = state->ready.front();
        state->ready.pop_front();
        ++state->running;
        lock.unlock();
        bool ok = false;
        std::exception_ptr exception;
        // Cancellation is polled before every node.
        if (!(state->progress && state->progress->TestCancel())) {
            try {
                ok = (*state->works[static_cast<size_t>(id)])(state->progress);
            } catch (...) {
                exception = std::current_exception();
            }
        }
        lock.lock();
        --state->running;
        --state->remaining;
        if (!ok) {
            state->stopped = true;
            if (exception && !state->exception)
                state->exception = exception;
        } else {
            for (ThreadGraph::NodeId dependent : *state->dependents[static_cast<size_t>(id)]) {
                if (--state->waitingFor[static_cast<size_t>(dependent)] == 0)
                    state->ready.push_back(dependent);
            }
            // This thread takes one of the new nodes; helpers take the rest.
            spawnHelpers(state, static_cast<int>(state->ready.size()) - 1);
        }
        state->changed.notify_all();
    }
}

} // namespace

ThreadGraph::ThreadGraph() = default;
ThreadGraph::~ThreadGraph() = default;

ThreadGraph::NodeId ThreadGraph::AddNode(Work work, const std::vector<NodeId>& dependencies)
{
    if (!work)
        return -1;
    const auto id = static_cast<NodeId>(m_nodes.size());
    for (NodeId dependency : dependencies) {
        if (dependency < 0 || dependency >= id)
            return -1;
    }
    auto node = std::make_unique<Node>();
    node->work = std::move(work);
    for (NodeId dependency : dependencies) {
        m_nodes[static_cast<size_t>(dependency)]->dependents.push_back(id);
        ++node->dependencyCount;
    }
    m_nodes.push_back(std::move(node));
    return id;
}

int ThreadGraph::NodeCount() const
{
    return static_cast<int>(m_nodes.size());
}

void ThreadGraph::Clear()
{
    m_nodes.clear();
}

int ThreadGraph::ThreadCount()
{
    return Internal::CThreadPool::instance().threadCount();
}

bool ThreadGraph::Run(Progress* progress, const std::string& /*name*/)
{
    if (progress && progress->TestCancel())
        return false;
    if (m_nodes.empty())
        return true;

    auto state = std::make_shared<CRunState>();
    state->progress = progress;
    state->remaining = static_cast<int>(m_nodes.size());
    state->maxHelpers = std::max(0, ThreadCount() - 1);
    state->waitingFor.reserve(m_nodes.size());
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        state->works.push_back(&m_nodes[i]->work);
        state->dependents.push_back(&m_nodes[i]->dependents);
        state->waitingFor.push_back(m_nodes[i]->dependencyCount);
        if (m_nodes[i]->dependencyCount == 0)
            state->ready.push_back(static_cast<NodeId>(i));
    }

    std::unique_lock<std::mutex> lock(state->mutex);
    spawnHelpers(state, static_cast<int>(state->ready.size()) - 1);
    runNodes(state, true, lock);
    const bool ok = !state->stopped && state->remaining == 0;
    // Taken out of the state, so the exception is freed on this thread and not
    // by whichever helper lets go of the state last.
    const std::exception_ptr exception = std::exchange(state->exception, nullptr);
    lock.unlock();
    if (exception)
        std::rethrow_exception(exception);
    return ok;
}

} // namespace Qov
