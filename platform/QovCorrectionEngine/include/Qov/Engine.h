#pragma once

// Start and stop of the correction engine, and where its log goes.

#include <Qov/CorrectionEngineExport.h>
#include <Qov/Dictionary.h>

#include <cstdarg>
#include <string>

namespace Qov {

class QOVCORRECTIONENGINE_EXPORT Engine final
{
public:
    struct Configuration
    {
        int mode = 3;
        std::string grainDataPath; // UTF-8 paths; a missing file does not stop the start
        std::string texturesPackPath;
        std::string defectsPackPath;
        std::string framesPackPath;
        std::string cameraModulesPath;
        int numericOption = 0;
        Dictionary featureToggles;
        void* machineLearningDevice = nullptr; // none: everything runs on the CPU
    };
    enum InitStatus
    {
        kStarted = 0,
        kNotStarted = 1
    };

    // Starts the engine (the worker pool, one thread per core). Missing resource files are logged
    // and leave the features that need them neutral. Returns kNotStarted only for an unusable
    // configuration (an unknown mode).
    static int Initialize(const Configuration& configuration, void* observer = nullptr);
    // True when the engine was started and is now stopped.
    static bool Finalize();
    static bool IsInitialized();
    static Configuration CurrentConfiguration();

    // (source, level 1 debug .. 4 error, printf format, arguments); called on any engine thread,
    // possibly concurrently. Null restores the default (Qt's message handler).
    using LogCallback = void (*)(const char* source, int level, const char* format, va_list arguments);
    static void SetLogCallback(LogCallback callback);
};

// Filters a target can be added with.
struct Filter
{
    static constexpr int NoFilter = 0;
    static constexpr int IdentityFilter = 1;
};

} // namespace Qov
