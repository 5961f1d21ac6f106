#pragma once

#include <string>
#include <vector>

namespace LrPresetScribe {

enum class EReplaceResult
{
    Replaced,
    CannotCreate, // the folder is missing or not writable, or the path cannot take a file
    CannotWrite,  // writing the text failed (disk full, size limit): nothing changed
};

// Puts a file holding exactly these lines at path, mode 0644. The text goes to
// a temporary file in the same folder first and is renamed over the target only
// when complete, so a failure leaves the previous file (or none), never a
// partial one. The folder is not created.
EReplaceResult replaceFile(const std::string& path, const std::vector<std::string>& lines);

} // namespace LrPresetScribe
