#pragma once

// Starts the correction engine with the engine data of a folder that
// engineDataFolder() found (toolPaths.h): grain data, the texture, defect and
// frame packs and the feature toggles. For the look-at tools and benchmarks.

#include <correctionEngine/CEEngine.h>

#include <QString>

namespace QovTools {

inline bool startEngine(const QString& dataDir)
{
    return CeUtils::initializeQovEngine(CeUtils::engineResourcePathsIn(dataDir));
}

} // namespace QovTools
