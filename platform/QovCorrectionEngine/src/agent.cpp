/*
 * Keeps a set of named render targets over one picture, applies a lens calibration to all of them,
 * and turns render requests into nodes of a thread graph. The picture's source is fixed when the
 * agent is made, and each target is built on it. Setting a module works out one correction, which
 * goes to the existing targets and is kept for those added later. Calls that take a target name
 * look it up under the agent's mutex, then work on the target with the mutex released.
 */
#include <Qov/Agent.h>

#include "engineLog.h"
#include "targetPrivate.h"

#include <Qov/CalibrationModule.h>
#include <Qov/Exif.h>
#include <Qov/Image.h>
#include <Qov/ThreadGraph.h>

#include <atomic>
#include <map>
#include <mutex>

namespace Qov {

namespace {

std::atomic<uint64_t> g_unnamedTargets{1};

} // namespace

class AgentPrivate final
{
public:
    // Targets go first, so none is left when the references on the module and the image are
    // dropped.
    ~AgentPrivate()
    {
        targets.clear();
        if (module)
            module->Release();
        if (image)
            image->Release();
    }
    bool setProfile(const CalibrationModule* newModule, const Exif* exif);

    // Stays null when the agent was made from a null image; AddTarget then refuses every target.
    CRenderSourcePtr source;
    const Image* image = nullptr; // one reference held; null for an agent over a render source
    // Guards targets, module and correction. The source and the image are set in the constructors
    // and read without it.
    mutable std::mutex mutex;
    std::map<std::string, std::unique_ptr<Target>> targets;
    const CalibrationModule* module = nullptr; // one reference held
    std::shared_ptr<const CalibrationModule::Correction> correction;
};

// A null module clears the correction on the agent and its targets. Every failure returns before
// anything is changed, so the previous module and correction stay in force.
bool AgentPrivate::setProfile(const CalibrationModule* newModule, const Exif* exif)
{
    std::shared_ptr<const CalibrationModule::Correction> newCorrection;
    if (newModule) {
        if (!newModule->IsLoaded()) {
            engineLog(ELogLevel::Error, "agent: the calibration module %s is not loaded", newModule->GetPath().c_str());
            return false;
        }
        const Exif none;
        // Without shot data the match against camera and lens is skipped, and GetCorrection is
        // asked with an empty Exif.
        if (exif && !exif->IsEmpty() && !newModule->ValidateImage(*exif, image)) {
            engineLog(ELogLevel::Error, "agent: the calibration module %s is not for this camera and lens",
                      newModule->GetPath().c_str());
            return false;
        }
        const std::optional<CalibrationModule::Correction> found = newModule->GetCorrection(exif ? *exif : none);
        if (!found) {
            engineLog(ELogLevel::Error, "agent: the calibration module %s has no data for this shot",
                      newModule->GetPath().c_str());
            return false;
        }
        newCorrection = std::make_shared<const CalibrationModule::Correction>(*found);
        // Taken before the old module is released below, so setting the same module again cannot
        // drop its last reference in between.
        newModule->Retain();
        engineLog(ELogLevel::Debug, "agent: calibration module %s, focal length %g mm", newModule->GetId().c_str(),
                  double(found->focalMm));
    }
    std::vector<Target*> all;
    {
        // The correction is swapped and the targets listed under one lock: a target added earlier
        // is in the list, one added later is built with the new correction.
        std::lock_guard<std::mutex> lock(mutex);
        if (module)
            module->Release();
        module = newModule;
        correction = newCorrection;
        for (auto& entry : targets)
            all.push_back(entry.second.get());
    }
    for (Target* target : all)
        target->m_d->setLens(newCorrection);
    return true;
}

Agent::Agent(CRenderSourcePtr source)
    : m_d(std::make_unique<AgentPrivate>())
{
    m_d->source = std::move(source);
}

Agent::Agent(Image* image)
    : m_d(std::make_unique<AgentPrivate>())
{
    if (!image) {
        engineLog(ELogLevel::Error, "agent: no image");
        return;
    }
    image->Retain();
    m_d->image = image;
    m_d->source = renderSourceForImage(*image);
}

Agent::~Agent() = default;

std::shared_ptr<Exif> Agent::GetExif() const
{
    return m_d->image ? m_d->image->GetExif() : nullptr;
}

// No reference is added for the caller: a later profile change releases the agent's own, so Retain
// the module to keep it longer.
const CalibrationModule* Agent::GetProfile() const
{
    std::lock_guard<std::mutex> lock(m_d->mutex);
    return m_d->module;
}

bool Agent::SetProfile(const CalibrationModule* module)
{
    const std::shared_ptr<Exif> exif = GetExif();
    return m_d->setProfile(module, exif.get());
}

bool Agent::SetProfileWithImageInfo(const CalibrationModule* module, const std::shared_ptr<const Exif>& exif,
                                    ImageOrientationMode mode, ImageOrientation orientation)
{
    if ((mode != kImageOrientationModeIgnore && mode != kImageOrientationModeGiven) || int(orientation) < 1
        || int(orientation) > 8) {
        engineLog(ELogLevel::Error, "agent: unknown orientation mode %d or orientation %d", int(mode),
                  int(orientation));
        return false;
    }
    return m_d->setProfile(module, exif.get());
}

const CRenderSourcePtr& Agent::Source() const
{
    return m_d->source;
}

// The counter is shared by all agents in the process and starts at 1, so the first generated name
// is "target#1".
Target* Agent::AddTarget(int mode, const Dictionary& params, int filter)
{
    return AddTarget("target#" + std::to_string(g_unnamedTargets.fetch_add(1)), mode, params, filter);
}

Target* Agent::AddTarget(const Dictionary& params)
{
    return AddTarget(2, params, Filter::NoFilter);
}

Target* Agent::AddTarget(const std::string& name, int mode, const Dictionary& params, int filter)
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
    // Plain new, because Target's constructor is private and open to Agent as a friend, which
    // std::make_unique is not.
    std::unique_ptr<Target> target(new Target(m_d->source, name, mode, params, filter, m_d->correction));
    Target* raw = target.get();
    m_d->targets.emplace(name, std::move(target));
    return raw;
}

Target* Agent::GetTarget(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_d->mutex);
    auto it = m_d->targets.find(name);
    return it == m_d->targets.end() ? nullptr : it->second.get();
}

bool Agent::RemoveTarget(const std::string& name)
{
    // Declared outside the locked block so that the target is destroyed after the mutex is
    // released; pointers to it handed out earlier end here.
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

bool Agent::UpdateParameters(const std::string& name, const Dictionary& params)
{
    Target* target = GetTarget(name);
    // False means either an unknown name or a value SetParameters could not use.
    return target && target->SetParameters(params);
}

Dictionary Agent::GetOutputParameters(const std::string& name, int scale)
{
    Target* target = GetTarget(name);
    return target ? target->GetOutputParams(scale) : Dictionary();
}

// True means only that the node was added; whether the render worked is the node's own result.
bool Agent::ScheduleProcess(const std::string& name, int scale, const Rect* region, const std::string& inText,
                            const std::string& outText, ThreadGraph& graph)
{
    Target* target = GetTarget(name);
    if (!target)
        return false;
    const bool hasRegion = region != nullptr;
    // Copied because the node runs later, when the caller's rectangle may be gone.
    const Rect fullRect = hasRegion ? *region : Rect();
    // The node holds a bare pointer, so the target must stay in the agent until the graph has run
    // it. The output size is worked out when the node runs, from the target's parameters at that
    // time.
    graph.AddNode([target, scale, hasRegion, fullRect, inText, outText](Progress* progress) {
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
        // Three 8-bit samples a pixel without row padding: 100 x 50 pixels take 15000 bytes at a
        // stride of 300. The size_t cast comes first so that the product is not formed in int.
        std::vector<uint8_t> pixels(size_t(scaled.Width()) * scaled.Height() * 3);
        COutputBuffer buffer{1, 9, scaled.Width(), scaled.Height(), size_t(scaled.Width()) * 3, pixels.data()};
        // Only a whole render hands over the vector itself along with the buffer; a region goes
        // through the public call, which works out the same scaled rectangle from fullRect.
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
