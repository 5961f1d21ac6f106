#pragma once

// The correction engine as the adapter drives it: start, stop and the one
// question the image checks ask of it. The adapter keeps the engine's state
// (started or not, log levels, black list) and talks to the engine only
// through ICorrectionEngineRuntime, so the start sequence and the checks can
// run against a fake engine in tests, and the library's engine is one thin
// class (CQovCorrectionEngineRuntime).

#include <Qov/Dictionary.h>
#include <Qov/Size.h>

#include <memory>
#include <string>

namespace Qov {
class Image;
}

namespace CeUtils {

// The engine's start configuration, field for field what the engine's own
// configuration record receives. Paths are UTF-8; a missing file does not
// stop the start (the engine goes without that resource).
struct EngineConfiguration
{
    int mode = 0;                   // the engine's mode value; the program starts it with 3
    std::string grainDataPath;      // "lsn.gpa"
    std::string texturesPackPath;   // "Resources/Textures.lua"
    std::string defectsPackPath;    // "Resources/Defects.lua" (light leaks)
    std::string framesPackPath;     // "Resources/Frames.lua"
    std::string cameraModulesPath;  // folder "CameraModules"
    int numericOption = 0;          // a further option of the engine, 0 here
    Qov::Dictionary featureToggles; // the "settings" dictionary of "HN7.lua"
    // No machine-learning device is chosen: the engine renders on the CPU.
};

// The engine status that means "not started"; any other status means
// started.
constexpr int kEngineNotStarted = 1;

class ICorrectionEngineRuntime
{
public:
    virtual ~ICorrectionEngineRuntime() = default;

    // Starts the engine (the engine's Initialize with this configuration and
    // no observer). Returns the engine's status: kEngineNotStarted when it
    // did not start, any other value when it runs. Main thread, once before
    // any image is loaded; called again only after finalize or a failed start.
    virtual int initialize(const EngineConfiguration& configuration) = 0;

    // Stops a started engine (the engine's Finalize). False when the engine
    // reports a failure; the adapter counts it as stopped all the same.
    virtual bool finalize() = 0;

    // Makes a temporary agent on the image with one target (correction mode
    // 2, these parameters, the identity filter) and asks the target for its
    // output size at scale 0, without rendering. False when no target could
    // be made or the size could not be computed (size is then meaningless).
    // The agent is gone when the call returns. Called on any thread,
    // concurrently, only while the engine is started.
    virtual bool computeScaledOutputSize(const Qov::Image& image, const Qov::Dictionary& parameters,
                                         Qov::Size& size) = 0;
};

// The engine library's runtime: forwards each call to the engine's own
// entry points.
class CQovCorrectionEngineRuntime final : public ICorrectionEngineRuntime
{
public:
    int initialize(const EngineConfiguration& configuration) override;
    bool finalize() override;
    bool computeScaledOutputSize(const Qov::Image& image, const Qov::Dictionary& parameters, Qov::Size& size) override;
};

// The runtime the adapter drives: the one installed, or else the library's.
std::shared_ptr<ICorrectionEngineRuntime> correctionEngineRuntime();
// Installs the runtime that the next start uses (null goes back to the
// library's). A started engine keeps the runtime that started it until it is
// released.
void setCorrectionEngineRuntime(std::shared_ptr<ICorrectionEngineRuntime> runtime);

} // namespace CeUtils
