#pragma once

// The agent providers the tasks render with. CSequentialAgentProvider owns
// one engine agent over one image and gives every task a fresh target that it
// discards after the render. CProcessEngineAgentProvider, the open image's
// provider, keeps one target for all after-image previews (only its
// parameters change between renders, so the engine's caches stay), one for
// the masks of the local adjustments (the same, for the brush overlay) and
// one named "TestHisto" for the histogram pass.

#include "IQovAgentProvider.h"

#include <correctionEngine/qovimageproxy.h>

#include <QString>

#include <memory>

namespace Qov {
class Agent;
}

// Makes module the agent's calibration profile (null clears it) without
// image info. True when the agent then holds the module; when the agent
// refuses it, refusal receives the text the caller logs under its own name.
bool setAgentProfile(Qov::Agent& agent, const Qov::CalibrationModule* module, QString& refusal);

class CSequentialAgentProvider : public IQovAgentProvider
{
public:
    // Builds the agent on the image when the handle is not null.
    explicit CSequentialAgentProvider(const QovImageProxyPtr& image);
    ~CSequentialAgentProvider() override;
    CSequentialAgentProvider(const CSequentialAgentProvider&) = delete;
    CSequentialAgentProvider& operator=(const CSequentialAgentProvider&) = delete;

    const Qov::CalibrationModule* cafModule() const override;
    bool setCafModule(const Qov::CalibrationModule* module) override;
    void releaseTarget(Qov::Target* target, const CBaseTask* task) override;
    void removeTarget(Qov::Target* target) override;
    void removeTarget(const std::string& name) override;
    Qov::Target* addTarget(const std::string& name, int mode, const Qov::Dictionary& parameters) override;
    Qov::Target* addTarget(int mode, const Qov::Dictionary& parameters, CBaseTask* task) override;
    Qov::Target* addTarget(int mode, const Qov::Dictionary& parameters) override;
    Qov::Target* addTarget(const Qov::Dictionary& parameters) override;
    void updateTargetParameters(const std::string& name, const Qov::Dictionary& parameters) override;
    bool scheduleThreadGraphProcess(const std::string& name, unsigned scale, const Qov::Rect* region,
                                    Qov::Progress* progress) override;
    Qov::Dictionary getOutputParameters(const std::string& name, unsigned scale) override;

    // Null when built without an image.
    Qov::Agent* agent() const { return m_agent.get(); }
    const QovImageProxyPtr& image() const { return m_image; }

private:
    QovImageProxyPtr m_image;
    std::unique_ptr<Qov::Agent> m_agent;
};

class CProcessEngineAgentProvider : public CSequentialAgentProvider
{
public:
    static constexpr const char* kHistogramTargetName = "TestHisto";

    explicit CProcessEngineAgentProvider(const QovImageProxyPtr& image);
    ~CProcessEngineAgentProvider() override;

    // The cached targets stay in the agent; every other one is removed.
    void removeTarget(Qov::Target* target) override;
    using CSequentialAgentProvider::removeTarget;
    // "TestHisto" is made once and then only gets new parameters.
    Qov::Target* addTarget(const std::string& name, int mode, const Qov::Dictionary& parameters) override;
    // After-image previews (mode 2) share one target; masks share another.
    Qov::Target* addTarget(int mode, const Qov::Dictionary& parameters, CBaseTask* task) override;
    using CSequentialAgentProvider::addTarget;

    Qov::Target* cachedImageTarget() const { return m_imageTarget; }
    Qov::Target* cachedHistogramTarget() const { return m_histogramTarget; }
    Qov::Target* cachedMaskTarget() const { return m_maskTarget; }

private:
    Qov::Target* targetForImageProcessingTask(int mode, const Qov::Dictionary& parameters, CBaseTask* task);

    Qov::Target* m_histogramTarget = nullptr;
    Qov::Target* m_imageTarget = nullptr;
    Qov::Target* m_maskTarget = nullptr;
};
