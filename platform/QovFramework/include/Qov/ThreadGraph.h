#pragma once

#include <Qov/QovFrameworkExport.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Qov {

class Progress;

// A graph of work items with dependencies, run on the framework's thread
// pool (one thread per core; the calling thread works too, so Run may be
// called from inside a work item without dead-locking).
//
// Work items receive the progress handed to Run (may be null) and return
// false on failure. Run starts no further item once an item failed, threw or
// the progress was cancelled, waits for the running ones and returns false
// (rethrowing the first exception, if any, on the calling thread).
class QOVFRAMEWORK_EXPORT ThreadGraph
{
public:
    using NodeId = int;
    using Work = std::function<bool(Progress* progress)>;

    ThreadGraph();
    ThreadGraph(const ThreadGraph&) = delete;
    ThreadGraph& operator=(const ThreadGraph&) = delete;
    ~ThreadGraph();

    // Adds an item that runs after all of dependencies have finished. A
    // dependency must be an id returned earlier by this graph, so the graph
    // never has a cycle. Returns the new id, or -1 (nothing added) for an
    // empty work or an unknown dependency.
    NodeId AddNode(Work work, const std::vector<NodeId>& dependencies = {});
    int NodeCount() const;
    // Removes every item.
    void Clear();

    // Runs every item once, each after its dependencies, as many at a time
    // as there are cores. name is a label of the run for the caller's own
    // messages. True when every item ran and returned true (an empty graph
    // gives true unless the progress is already cancelled).
    bool Run(Progress* progress, const std::string& name = std::string());

    // Number of threads work is spread over (the number of cores, at least 1).
    static int ThreadCount();

private:
    struct Node;
    std::vector<std::unique_ptr<Node>> m_nodes;
};

} // namespace Qov
