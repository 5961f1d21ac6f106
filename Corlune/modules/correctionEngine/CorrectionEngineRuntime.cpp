/*
 * Starts, stops and queries the correction engine, turning its own exceptions into log lines and
 * plain return values, and holds the program-wide choice of runtime. correctionEngineRuntime hands
 * out the current runtime and creates the library's one when none is installed;
 * setCorrectionEngineRuntime replaces it. Both work under one mutex, which guards the shared
 * pointer but not the calls made on the runtime.
 */
#include "CorrectionEngineRuntime.h"

#include <loggerSupport/qovLog.h>

#include <Qov/Agent.h>
#include <Qov/Engine.h>
#include <Qov/Exception.h>
#include <Qov/Target.h>

#include <mutex>

namespace CeUtils {

// The library's runtime forwards each call to the engine's own entry points.
int CQovCorrectionEngineRuntime::initialize(const EngineConfiguration& configuration)
{
    Qov::Engine::Configuration engineConfiguration;
    engineConfiguration.mode = configuration.mode;
    engineConfiguration.grainDataPath = configuration.grainDataPath;
    engineConfiguration.texturesPackPath = configuration.texturesPackPath;
    engineConfiguration.defectsPackPath = configuration.defectsPackPath;
    engineConfiguration.framesPackPath = configuration.framesPackPath;
    engineConfiguration.cameraModulesPath = configuration.cameraModulesPath;
    engineConfiguration.numericOption = configuration.numericOption;
    engineConfiguration.featureToggles = configuration.featureToggles;
    engineConfiguration.machineLearningDevice = nullptr;
    try {
        const int status = Qov::Engine::Initialize(engineConfiguration, nullptr);
        // Maps the engine's constant to the program's, so callers can test the result without the
        // engine's headers; other statuses pass through unchanged.
        return status == Qov::Engine::kNotStarted ? kEngineNotStarted : status;
    } catch (const Qov::Exception& e) {
        LOG_E("The correction engine did not start: " << e.Name() << ": " << e.Description());
    }
    return kEngineNotStarted;
}

bool CQovCorrectionEngineRuntime::finalize()
{
    try {
        return Qov::Engine::Finalize();
    } catch (const Qov::Exception& e) {
        LOG_E("The correction engine did not stop cleanly: " << e.Name() << ": " << e.Description());
    }
    return false;
}

bool CQovCorrectionEngineRuntime::computeScaledOutputSize(const Qov::Image& image, const Qov::Dictionary& parameters,
                                                          Qov::Size& size)
{
    try {
        // The agent only reads the image; its constructor takes a mutable
        // pointer for the framework's reference counting.
        Qov::Agent agent(const_cast<Qov::Image*>(&image));
        Qov::Target* target = agent.AddTarget(2, parameters, Qov::Filter::IdentityFilter);
        // A null target gives false before size is touched.
        return target && target->ComputeScaledOutputSize(0, size);
    } catch (const Qov::Exception& e) {
        LOG_E("The output size could not be computed: " << e.Name() << ": " << e.Description());
    }
    return false;
}

namespace {

// Being local to the function, the mutex is built at first use, even if that happens during static
// initialization elsewhere.
std::mutex& runtimeMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hands out a reference to the shared slot itself, so the caller must hold runtimeMutex for as
// long as it uses it.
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
    // The returned copy is made before the lock is released, and it keeps the runtime alive if
    // another thread installs a different one.
    return runtime;
}

void setCorrectionEngineRuntime(std::shared_ptr<ICorrectionEngineRuntime> runtime)
{
    std::lock_guard<std::mutex> lock(runtimeMutex());
    // If this drops the last reference to the old runtime, its destructor runs with the mutex
    // held, so it must not call either of these two functions.
    installedRuntime() = std::move(runtime);
}

} // namespace CeUtils
