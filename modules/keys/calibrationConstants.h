#pragma once

// Fixed names of the camera-calibration modules and of their database.

#include <array>
#include <string_view>

namespace CalibrationConstants {

// Resource folder of the built-in modules; file names are appended directly.
constexpr char kResourceFolder[] = ":/calibration/caf/";
constexpr std::array<std::string_view, 2> kBuiltInModules = {"C33759b_023.caf", "C34062a_011.caf"};
constexpr char kResourceDatabaseFileName[] = "ResourceCAFList.db";
// A downloaded database waits under this name before it replaces the
// installed one.
constexpr char kTemporaryDatabaseFileName[] = "TmpCAFList.db";
constexpr char kBackupFolderName[] = "backUp";
// Appended to the download server's address; %1 is the module's name.
constexpr char kModuleDownloadPath[] = "/Modules/%1.caf";
constexpr char kDownloadProgressText[] = "%1%";

} // namespace CalibrationConstants
