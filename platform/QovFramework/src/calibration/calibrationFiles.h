#pragma once

// Reading and writing the Lua-dialect files of the calibration list and
// modules.

#include <Qov/Dictionary.h>

#include <optional>
#include <string>

namespace Qov::Internal {

// The dictionary assigned to name in the file; empty when the file is
// missing, no regular file, larger than the parser's bound (logged, nothing
// read) or holds no such dictionary.
std::optional<Dictionary> readDictionaryFile(const std::string& path, const char* name);
// Writes the file whole (through a temporary file); a file the reader skips
// is first kept aside as "<path>.unreadable", never written over.
bool writeDictionaryFile(const std::string& path, const char* name, const Dictionary& dictionary);
// Case-insensitive comparison of names, ignoring surrounding blanks.
bool sameName(const std::string& a, const std::string& b);

} // namespace Qov::Internal
