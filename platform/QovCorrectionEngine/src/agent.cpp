#include <Qov/Agent.h>

#include "engineLog.h"
#include "targetPrivate.h"

#include <Qov/ThreadGraph.h>

#include <atomic>
#include <map>
#include <mutex>

namespace Qov {

namespace {

std::atomic<uint64_t> g_unnamedTargets{1};

} // namespace

class AgentPrivate final {
public:
    CRenderSourcePtr source;
    mutable std::mutex mutex;
    std::map<std::string, std::unique_ptr<Target>> targets;
};

Agent::Agent(CRenderSourcePtr source)
    : m_d(std::make_unique<AgentPrivate>())
{
    m_d->source = std::move(source);
}

Agent::~Agent() = default;

const CRenderSourcePtr &Agent::Source() const { return m_d->source; }

Target *Agent::AddTarget(int mode, const Dictionary &params, int filter)
{
    return AddTarget("target#" + std::to_string(g_unnamedTargets.fetch_add(1)), mode, params, filter);
}

Target *Agent::AddTarget(const Dictionary &params) { return AddTarget(2, params, Filter::NoFilter); }

Target *Agent::AddTarget(const std::string &name, int mode, const Dictionary &params, int filter)
{
    if (!m_d->source || mode < 1 || mode > 3 || name.empty()) {
        engineLog(ELogLevel::Error, "agent: cannot add target \"%s\" (mode %d)", name.c_str(), mode);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(m_d->mutex);
    if (m_d->targets.count(name)) {
        engineLog(ELogLevel::Error, "agent: a target named \"%s\" exists already", name.c_str());
        return nullptr;
    }
    std::unique_ptr<Target> target(new Target(m_d->source, name, mode, params, filter));
    Target *raw = target.get();
    m_d->targets.emplace(name, std::move(target));
    return raw;
}

Target *Agent::GetTarget(const std::string &name) const
{
    std::lock_guard<std::mutex> lock(m_d->mutex);
    auto it = m_d->targets.find(name);
    return it == m_d->targets.end() ? nullptr : it->second.get();
}

bool Agent::RemoveTarget(const std::string &name)
{
    std::unique_ptr<Target> removed;
    {
        std::lock_guard<std::mutex> lock(m_d->mutex);
        auto it = m_d->targets.find(name);
        if (it == m_d->targets.end())
            return false;
        removed = std::move(it->second);
        m_d->targets.erase(it);
    }
    return true;
}

bool Agent::UpdateParameters(const std::string &name, const Dictionary &params)
{
    Target *target = GetTarget(name);
    return target && target->SetParameters(params);
}

Dictionary Agent::GetOutputParameters(const std::string &name, int scale)
{
    Target *target = GetTarget(name);
    return target ? target->GetOutputParams(scale) : Dictionary();
}

bool Agent::ScheduleProcess(const std::string &name, int scale, const Rect *region, const std::string &inText,
                            const std::string &outText, ThreadGraph &graph)
{
    Target *target = GetTarget(name);
    if (!target)
        return false;
    const bool hasRegion = region != nullptr;
    const Rect fullRect = hasRegion ? *region : Rect();
    graph.AddNode([target, scale, hasRegion, fullRect, inText, outText](Progress *progress) {
        Size size;
        Rect scaled;
        if (hasRegion) {
            if (!target->ComputeScaledDownOutputRect(scale, fullRect, scaled))
                return false;
        } else if (target->ComputeScaledOutputSize(scale, size)) {
            scaled = Rect(0, 0, size.Width(), size.Height());
        } else {
            return false;
        }
        std::vector<uint8_t> pixels(size_t(scaled.Width()) * scaled.Height() * 3);
        COutputBuffer buffer{1, 9, scaled.Width(), scaled.Height(), size_t(scaled.Width()) * 3, pixels.data()};
        const bool ok = hasRegion ? target->ComputeScaledOutputSubImage(buffer, scale, fullRect, progress)
                                  : target->m_d->renderRegion(buffer, scale, 0, 0, scaled.Width(), scaled.Height(),
                                                              progress, true, &pixels);
        engineLog(ELogLevel::Debug, "agent: %s -> %s at scale %d: %s", inText.c_str(), outText.c_str(), scale,
                  ok ? "done" : "not done");
        return ok;
    });
    return true;
}

} // namespace Qov
