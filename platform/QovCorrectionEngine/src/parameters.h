#pragma once

// Typed reads of engine parameters. A missing key gives the control's default from the shared
// parameter table; a key the table gives no default for gives the caller's fallback.

#include <Qov/Dictionary.h>

#include <string>
#include <string_view>
#include <vector>

namespace Qov::Parameters {

bool readBool(const Dictionary& params, std::string_view key, bool fallback = false);
double readDouble(const Dictionary& params, std::string_view key, double fallback = 0.0);
std::string readString(const Dictionary& params, std::string_view key, std::string_view fallback = {});
// A value array of numbers (or the table's array default); empty when neither exists.
std::vector<double> readNumbers(const Dictionary& params, std::string_view key);

} // namespace Qov::Parameters
