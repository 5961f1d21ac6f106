#pragma once

// What the usage statistics say of a picture written from the engine's open
// image: its format, size and camera, and the format written.

#include <processEngine/IProcessEngine.h>

#include <interfaces/IUsageStatistics.h>

SSavedImageFacts savedImageFacts(const IProcessEngine& engine, Qov::FileFormat outputFormat, const QString& presetName);
