#pragma once

namespace Qov {
class Value;
namespace Internal {

// The shared invalid value that lookups of missing keys and indexes return.
const Value& invalidValue();

} // namespace Internal
} // namespace Qov
