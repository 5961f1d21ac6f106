/*
 * Keeps the process-wide started flag and configuration behind one mutex. Initialize checks the
 * mode, warns about paths that do not exist and then stores both; Finalize clears only the flag,
 * so CurrentConfiguration still returns the last one stored.
 */
#include <Qov/Engine.h>

#include "engineLog.h"
#include "tilePool.h"

#include <filesystem>
#include <mutex>

namespace Qov {

namespace {

std::mutex g_mutex;
bool g_started = false;
Engine::Configuration g_configuration;

void reportMissing(const std::string& path, const char* what)
{
    std::error_code error;
    // The error_code overload returns false instead of throwing, so a path that cannot be queried
    // is reported like a missing one.
    if (path.empty() || !std::filesystem::exists(std::filesystem::u8path(path), error))
        engineLog(ELogLevel::Warning, "engine: %s \"%s\" not found; what needs it stays neutral", what, path.c_str());
}

} // namespace

int Engine::Initialize(const Configuration& configuration, void* observer)
{
    (void)observer;
    // A refused mode returns before anything is stored, leaving an earlier start as it was.
    if (configuration.mode < 0 || configuration.mode > 3) {
        engineLog(ELogLevel::Error, "engine: unknown mode %d", configuration.mode);
        return kNotStarted;
    }
    reportMissing(configuration.grainDataPath, "grain data");
    reportMissing(configuration.texturesPackPath, "textures pack");
    reportMissing(configuration.defectsPackPath, "defects pack");
    reportMissing(configuration.framesPackPath, "frames pack");
    reportMissing(configuration.cameraModulesPath, "camera modules folder");
    engineLog(ELogLevel::Info, "engine: started with %d worker threads", CTilePool::threadCount());
    // Locked only after the disk checks and logging, so a log callback may call IsInitialized
    // without deadlock.
    std::lock_guard<std::mutex> lock(g_mutex);
    g_configuration = configuration;
    g_started = true;
    return kStarted;
}

bool Engine::Finalize()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const bool wasStarted = g_started;
    g_started = false;
    return wasStarted;
}

bool Engine::IsInitialized()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_started;
}

Engine::Configuration Engine::CurrentConfiguration()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_configuration;
}

} // namespace Qov
