#pragma once

// Starts the correction engine for a look-at tool with the engine data found
// in `dataDir` (see toolPaths.h): grain data, the texture, light-leak and
// frame packs and the feature toggles.

#include <correctionEngine/CEEngine.h>

#include <QString>

namespace QovTools {

inline bool startEngineWithData(const QString& dataDir)
{
    CeUtils::EngineResourcePaths paths;
    paths.grainData = dataDir + "/lsn.gpa";
    paths.texturesPack = dataDir + "/Resources/Textures.lua";
    paths.defectsPack = dataDir + "/Resources/Defects.lua";
    paths.framesPack = dataDir + "/Resources/Frames.lua";
    paths.featureToggles = dataDir + "/HN7.lua";
    return CeUtils::initializeQovEngine(paths);
}

} // namespace QovTools
