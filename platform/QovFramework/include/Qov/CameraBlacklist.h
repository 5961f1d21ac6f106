#pragma once

#include <Qov/Dictionary.h>
#include <Qov/QovFrameworkExport.h>

#include <cstdint>
#include <string>

namespace Qov {

// Option key of AddCameraBodyToBlackList: true refuses the body's raw files.
QOVFRAMEWORK_EXPORT extern const char* const kCameraBodyBlacklistImageRaw;

// The id of a camera body: a stable number from its EXIF maker and model
// (case and surrounding blanks ignored), below 2^31.
QOVFRAMEWORK_EXPORT uint32_t CameraBodyId(const std::string& maker, const std::string& model);
// Adds a body to the process-wide blacklist. With kCameraBodyBlacklistImageRaw
// true its raw files are refused by IsImageSupported and the loaders.
QOVFRAMEWORK_EXPORT void AddCameraBodyToBlackList(uint32_t bodyId, const Dictionary& options);
QOVFRAMEWORK_EXPORT bool IsCameraBodyRawBlacklisted(uint32_t bodyId);
QOVFRAMEWORK_EXPORT void ClearCameraBodyBlackList();

} // namespace Qov
