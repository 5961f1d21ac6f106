#include "CorrectionEngineRuntime.h"

#include <loggerSupport/qovLog.h>

#include <mutex>

namespace CeUtils {

// The engine library (platform/QovCorrectionEngine) is not linked into this
// build yet. Until it is, the library's runtime reports that the engine did
// not start, so the program refuses to open images instead of pretending to
// render them. With the library, each call forwards to it:
//   initialize:  Qov::Engine::Configuration filled from the configuration,
//                Qov::Engine::Initialize(configuration, nullptr)
//   finalize:    Qov::Engine::Finalize()
//   computeScaledOutputSize:
//                Qov::Agent agent(image); Qov::Target* target =
//                agent.AddTarget(2, parameters, Qov::Filter::IdentityFilter);
//                target && target->ComputeScaledOutputSize(0, size)
int CQovCorrectionEngineRuntime::initialize(const EngineConfiguration& configuration)
{
    LOG_E("The correction engine library is not part of this build; mode " << configuration.mode
          << ", grain data " << configuration.grainDataPath);
    return kEngineNotStarted;
}

bool CQovCorrectionEngineRuntime::finalize()
{
    return true;
}

bool CQovCorrectionEngineRuntime::computeScaledOutputSize(const Qov::Image&, const Qov::Dictionary&,
                                                          Qov::Size&)
{
    LOG_E("The correction engine library is not part of this build");
    return false;
}

namespace {

std::mutex& runtimeMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<ICorrectionEngineRuntime>& installedRuntime()
{
    static std::shared_ptr<ICorrectionEngineRuntime> runtime;
    return runtime;
}

} // namespace

std::shared_ptr<ICorrectionEngineRuntime> correctionEngineRuntime()
{
    std::lock_guard<std::mutex> lock(runtimeMutex());
    std::shared_ptr<ICorrectionEngineRuntime>& runtime = installedRuntime();
    if (!runtime)
        runtime = std::make_shared<CQovCorrectionEngineRuntime>();
    return runtime;
}

void setCorrectionEngineRuntime(std::shared_ptr<ICorrectionEngineRuntime> runtime)
{
    std::lock_guard<std::mutex> lock(runtimeMutex());
    installedRuntime() = std::move(runtime);
}

} // namespace CeUtils
