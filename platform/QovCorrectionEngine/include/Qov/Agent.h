#pragma once

// An agent renders one decoded image through named targets. Several agents may work on one image
// at once, on different threads: the image is shared read-only and each agent and target keeps its
// own caches. The agent owns its targets; calls on one agent are serialised.

#include <Qov/CorrectionEngineExport.h>
#include <Qov/Dictionary.h>
#include <Qov/Engine.h>
#include <Qov/Rect.h>
#include <Qov/RenderSource.h>
#include <Qov/Target.h>

#include <memory>
#include <string>

namespace Qov {

class ThreadGraph;
class AgentPrivate;

class QOVCORRECTIONENGINE_EXPORT Agent final {
public:
    explicit Agent(CRenderSourcePtr source);
    ~Agent();
    Agent(const Agent &) = delete;
    Agent &operator=(const Agent &) = delete;

    // New target owned by the agent, or null (null source, taken name, unknown mode 1..3).
    // Unnamed targets get a unique name (Target::Name()).
    Target *AddTarget(int mode, const Dictionary &params, int filter = Filter::NoFilter);
    Target *AddTarget(const std::string &name, int mode, const Dictionary &params, int filter = Filter::NoFilter);
    // Mode 2, unnamed.
    Target *AddTarget(const Dictionary &params);
    Target *GetTarget(const std::string &name) const;
    bool RemoveTarget(const std::string &name);
    bool UpdateParameters(const std::string &name, const Dictionary &params);
    Dictionary GetOutputParameters(const std::string &name, int scale);
    // Adds to `graph` a node that renders target `name` at `scale` (the region in full-resolution
    // output pixels, or everything when null), keeping the result in the target (LastOutput for a
    // whole render) and its output parameters. The texts name the work in logs.
    bool ScheduleProcess(const std::string &name, int scale, const Rect *region, const std::string &inText,
                         const std::string &outText, ThreadGraph &graph);

    const CRenderSourcePtr &Source() const;

private:
    std::unique_ptr<AgentPrivate> m_d;
};

} // namespace Qov
