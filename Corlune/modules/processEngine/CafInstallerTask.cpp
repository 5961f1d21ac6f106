/*
 * Runs the provider's module change as a queued task and passes the answer back both as the return
 * value and through the caller's bool.
 */
#include "CafInstallerTask.h"

#include <processEngine/job/IQovAgentProvider.h>

namespace {
const QString kCafInstallerId = QStringLiteral("CAF_installer");
}

CCAFInstallerTask::CCAFInstallerTask(IQovAgentProvider* provider, const Qov::CalibrationModule* module, bool* result)
    : CBaseTask(kCafInstallerId)
    , m_provider(provider)
    , m_module(module)
    , m_result(result)
{
    // Preset so that a task destroyed before its run leaves the caller with false.
    if (m_result)
        *m_result = false;
}

bool CCAFInstallerTask::run(IQovAgentProvider*, Qov::Progress&)
{
    if (!m_provider)
        return false;
    const bool ok = m_provider->setCafModule(m_module);
    if (m_result)
        *m_result = ok;
    return ok;
}

int CCAFInstallerTask::type() const
{
    return CafInstallerTaskType;
}

bool CCAFInstallerTask::isSameTask(const CBaseTask* other) const
{
    // The cast gives null for a null pointer or another task type, so both compare as different.
    // The module is not compared.
    auto* installer = dynamic_cast<const CCAFInstallerTask*>(other);
    return installer && installer->m_provider == m_provider;
}

#include "moc_CafInstallerTask.cpp"
