/*
 * Wraps one Qov agent so that targets can be added, rendered by name and given back. The usual
 * round is addTarget, scheduleThreadGraphProcess with the target's name, then releaseTarget.
 * releaseTarget goes through the virtual removeTarget, and there the two providers part: the
 * sequential one removes the target from the agent, while the open image's one first compares it
 * with three kept pointers. Without an agent, the target calls answer null, false or an empty
 * dictionary.
 */
#include "AgentProviders.h"

#include "../BaseProcessEngineTask.h"

#include <loggerSupport/qovLog.h>

#include <Qov/Agent.h>
#include <Qov/CalibrationModule.h>
#include <Qov/Exif.h>
#include <Qov/Image.h>
#include <Qov/ThreadGraph.h>

bool setAgentProfile(Qov::Agent& agent, const Qov::CalibrationModule* module, QString& refusal)
{
    refusal.clear();
    // Acceptance and result are checked apart: if the agent takes the call but then reports
    // another module, the answer is false and refusal stays empty.
    if (agent.SetProfile(module))
        return agent.GetProfile() == module;
    refusal = module ? QStringLiteral("Cannot set caf %1 to agent").arg(QString::fromStdString(module->GetPath()))
                     : QStringLiteral("Cannot clear caf in agent");
    return false;
}

CSequentialAgentProvider::CSequentialAgentProvider(const QovImageProxyPtr& image)
    : m_image(image)
{
    // A null handle leaves m_agent empty, and the target methods test for that before using it.
    if (m_image)
        m_agent = std::make_unique<Qov::Agent>(m_image->image());
}

CSequentialAgentProvider::~CSequentialAgentProvider()
{
    // The agent was built on the picture behind m_image, so it goes first and the handle is
    // dropped only afterwards.
    m_agent.reset();
    m_image.reset();
}

const Qov::CalibrationModule* CSequentialAgentProvider::cafModule() const
{
    ASSERT_X_RETURN_VALUE(m_agent, "Agent is not initialized", nullptr);
    return m_agent->GetProfile();
}

bool CSequentialAgentProvider::setCafModule(const Qov::CalibrationModule* module)
{
    ASSERT_X_RETURN_VALUE(m_agent, "Agent is not initialized", false);
    if (module) {
        const std::shared_ptr<Qov::Exif> exif = m_agent->GetExif();
        if (exif) {
            ASSERT_X_RETURN_VALUE(m_agent->SetProfileWithImageInfo(module, exif, Qov::Agent::kImageOrientationModeGiven,
                                                                   Qov::ImageOrientation::kNone),
                                  "Cannot use caf module: " << QString::fromStdString(module->GetPath())
                                                            << " with image info from custom exif",
                                  false);
        } else {
            ASSERT_X_RETURN_VALUE(m_agent->SetProfile(module),
                                  "Cannot use caf module: " << QString::fromStdString(module->GetPath()), false);
        }
        // Reading the module back makes the answer tell what the agent holds, not just that it
        // took the call.
        return m_agent->GetProfile() == module;
    }
    ASSERT_X_RETURN_VALUE(m_agent->SetProfile(nullptr), "Cannot clear caf module", false);
    return m_agent->GetProfile() == nullptr;
}

void CSequentialAgentProvider::releaseTarget(Qov::Target* target, const CBaseTask*)
{
    // A virtual call: a derived provider that overrides removeTarget decides here which targets
    // outlive the render.
    removeTarget(target);
}

void CSequentialAgentProvider::removeTarget(Qov::Target* target)
{
    if (target)
        removeTarget(target->Name());
}

void CSequentialAgentProvider::removeTarget(const std::string& name)
{
    if (m_agent)
        m_agent->RemoveTarget(name);
}

Qov::Target* CSequentialAgentProvider::addTarget(const std::string& name, int mode, const Qov::Dictionary& parameters)
{
    return m_agent ? m_agent->AddTarget(name, mode, parameters) : nullptr;
}

Qov::Target* CSequentialAgentProvider::addTarget(int mode, const Qov::Dictionary& parameters, CBaseTask*)
{
    return addTarget(mode, parameters);
}

Qov::Target* CSequentialAgentProvider::addTarget(int mode, const Qov::Dictionary& parameters)
{
    return m_agent ? m_agent->AddTarget(mode, parameters) : nullptr;
}

Qov::Target* CSequentialAgentProvider::addTarget(const Qov::Dictionary& parameters)
{
    return m_agent ? m_agent->AddTarget(1, parameters, Qov::Filter::IdentityFilter) : nullptr;
}

void CSequentialAgentProvider::updateTargetParameters(const std::string& name, const Qov::Dictionary& parameters)
{
    if (!m_agent || name.empty())
        return;
    ASSERT_X(m_agent->UpdateParameters(name, parameters),
             "Cannot update target " << QString::fromStdString(name) << " parameters: "
                                     << QString::fromStdString(parameters.OrderedStringRepr(std::string())));
}

bool CSequentialAgentProvider::scheduleThreadGraphProcess(const std::string& name, unsigned scale,
                                                          const Qov::Rect* region, Qov::Progress* progress)
{
    if (!m_agent || name.empty())
        return false;
    Qov::ThreadGraph graph;
    if (!m_agent->ScheduleProcess(name, static_cast<int>(scale), region, std::string(), std::string("out"), graph))
        return false;
    return graph.Run(progress, std::string());
}

Qov::Dictionary CSequentialAgentProvider::getOutputParameters(const std::string& name, unsigned scale)
{
    if (!m_agent || name.empty())
        return Qov::Dictionary();
    return m_agent->GetOutputParameters(name, static_cast<int>(scale));
}

CProcessEngineAgentProvider::CProcessEngineAgentProvider(const QovImageProxyPtr& image)
    : CSequentialAgentProvider(image)
{
    if (image && image->image()) {
        const Qov::Image& loaded = *image->image();
        LOG_D("Image loaded. Size: " << loaded.Width() << ", " << loaded.Height());
        LOG_D("Pixel size: 0x" << std::hex << loaded.PixelSize());
        LOG_D("Pixel type: " << int(loaded.GetSampleType()));
    }
}

CProcessEngineAgentProvider::~CProcessEngineAgentProvider() = default;

void CProcessEngineAgentProvider::removeTarget(Qov::Target* target)
{
    // The kept pointers are null until their targets are made. A target made for the before side
    // matches none of them, so it is removed from the agent when released.
    if (!target || target == m_imageTarget || target == m_maskTarget || target == m_histogramTarget)
        return;
    CSequentialAgentProvider::removeTarget(target->Name());
}

Qov::Target* CProcessEngineAgentProvider::addTarget(const std::string& name, int mode,
                                                    const Qov::Dictionary& parameters)
{
    if (name != kHistogramTargetName)
        return CSequentialAgentProvider::addTarget(name, mode, parameters);
    if (m_histogramTarget) {
        updateTargetParameters(name, parameters);
        return m_histogramTarget;
    }
    // If the agent answers null here, the member stays null and the next request tries to add the
    // target again instead of updating it.
    m_histogramTarget = CSequentialAgentProvider::addTarget(name, mode, parameters);
    return m_histogramTarget;
}

Qov::Target* CProcessEngineAgentProvider::addTarget(int mode, const Qov::Dictionary& parameters, CBaseTask* task)
{
    Qov::Target* target = nullptr;
    auto* imageTask = dynamic_cast<CBaseQovImageTask*>(task);
    // Kept targets serve mode 2 with a render side. For example, mode 2 with a task whose side is
    // neither None, Before nor Mask reaches m_imageTarget; mode 1 with that same task, or mode 2
    // with side None, gets a fresh target below.
    if (mode == 2 && imageTask && imageTask->renderSide() != CBaseQovImageTask::RenderSideKind::None)
        target = targetForImageProcessingTask(mode, parameters, task);
    // A null from the kept path leads to one more try with a fresh target, which is not stored in
    // a member.
    return target ? target : addTarget(mode, parameters);
}

Qov::Target* CProcessEngineAgentProvider::targetForImageProcessingTask(int mode, const Qov::Dictionary& parameters,
                                                                       CBaseTask* task)
{
    auto* imageTask = dynamic_cast<CBaseQovImageTask*>(task);
    if (!imageTask)
        return nullptr;
    // The before side gets a fresh target each time, so its parameters do not land in
    // m_imageTarget between two after-side renders.
    if (imageTask->renderSide() == CBaseQovImageTask::RenderSideKind::Before)
        return addTarget(mode, parameters);
    // A mask's renders keep their own target: its cache holds the resampled
    // picture from one brush stroke to the next.
    Qov::Target*& kept =
        imageTask->renderSide() == CBaseQovImageTask::RenderSideKind::Mask ? m_maskTarget : m_imageTarget;
    // kept refers to the member itself, so the assignment below stores the target for later calls.
    if (!kept) {
        kept = addTarget(mode, parameters);
        ASSERT_X(kept, "Bug!!!");
        return kept;
    }
    // Successive renders share this one target, so its parameters may change only between renders.
    // That holds because the provider serves one task at a time.
    ASSERT_X(kept->SetParameters(parameters),
             "Cannot set target " << QString::fromStdString(kept->Name()) << " parameters: "
                                  << QString::fromStdString(parameters.OrderedStringRepr(std::string())));
    return kept;
}
