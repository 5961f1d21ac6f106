#pragma once

// Sets or clears the calibration module of a render agent provider on the
// processing thread, between two renders, so that no running render sees
// the module change. Queued ahead of every task but priority thumbnails.

#include <processEngine/BaseTask.h>

namespace Qov {
class CalibrationModule;
}

class CCAFInstallerTask : public CBaseTask
{
    Q_OBJECT
public:
    // provider: not owned, outlives the task. module: the module to set,
    // null to clear it. result: owned by the caller, set false here and
    // written by run; it must outlive the task.
    CCAFInstallerTask(IQovAgentProvider* provider, const Qov::CalibrationModule* module, bool* result);

    // Ignores both arguments: works on its own provider.
    // The provider's answer.
    bool run(IQovAgentProvider* provider, Qov::Progress& progress) override;
    int type() const override;
    // Another installer for the same provider.
    bool isSameTask(const CBaseTask* other) const override;

private:
    IQovAgentProvider* m_provider;
    const Qov::CalibrationModule* m_module;
    bool* m_result;
};
