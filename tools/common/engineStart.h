#pragma once

// Starts the correction engine with the data of a data folder (grain, texture,
// defect and frame packs, feature toggles), as the look-at tools and the
// benchmarks need it.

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
