#pragma once

#include <string>

namespace LrPresetScribe {

// One run of the writer over the process arguments (the program's own path
// first). Every console line is appended to record, each ending with LF; the
// caller prints the record once at exit. Returns the exit code: 0 when the
// preset was written, 1 after any failure (then the last line of the record
// is "Failed to do stuff: " and the reason).
int runScribe(int argc, const char* const argv[], std::string& record);

} // namespace LrPresetScribe
