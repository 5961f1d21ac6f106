#pragma once

// How a task obtains and gives back the engine targets it renders with. A
// provider owns one engine agent bound to one decoded image; the targets
// belong to the agent, and a provider removes them from it rather than
// deleting them. Called on the processing thread, one task at a time.

#include <Qov/Dictionary.h>

#include <string>

class CBaseTask;

namespace Qov {
class CalibrationModule;
class Progress;
class Rect;
class Target;
} // namespace Qov

class IQovAgentProvider
{
public:
    virtual ~IQovAgentProvider() = default;

    // The calibration module set on the agent; null when none.
    virtual const Qov::CalibrationModule* cafModule() const = 0;
    // Sets (null: clears) the agent's module; true when the agent then
    // reports exactly that module.
    virtual bool setCafModule(const Qov::CalibrationModule* module) = 0;
    // Called by every task after its render; the provider decides whether
    // the target stays for the next one.
    virtual void releaseTarget(Qov::Target* target, const CBaseTask* task) = 0;
    virtual void removeTarget(Qov::Target* target) = 0;
    virtual void removeTarget(const std::string& name) = 0;
    // Every addTarget answers null when the provider has no agent.
    virtual Qov::Target* addTarget(const std::string& name, int mode, const Qov::Dictionary& parameters) = 0;
    // The task's way to get a target; may answer a cached one.
    virtual Qov::Target* addTarget(int mode, const Qov::Dictionary& parameters, CBaseTask* task) = 0;
    virtual Qov::Target* addTarget(int mode, const Qov::Dictionary& parameters) = 0;
    // A target of mode 1 with the engine's identity filter.
    virtual Qov::Target* addTarget(const Qov::Dictionary& parameters) = 0;
    virtual void updateTargetParameters(const std::string& name, const Qov::Dictionary& parameters) = 0;
    // Schedules and runs the processing of a named target; false when it
    // could not be scheduled or did not complete.
    virtual bool scheduleThreadGraphProcess(const std::string& name, unsigned scale, const Qov::Rect* region,
                                            Qov::Progress* progress) = 0;
    // Empty when unavailable.
    virtual Qov::Dictionary getOutputParameters(const std::string& name, unsigned scale) = 0;
};
