#pragma once

namespace Qov {

// The kinds a Qov::Value can hold. The numbering is the framework's own and
// may grow; code that does not know a kind should fall back to StringRepr.
enum class ValueType : int
{
    kInvalid = 0,
    kBool = 1,
    kInt = 2,         // signed 32-bit
    kUnsignedInt = 3, // unsigned 32-bit
    kDouble = 4,
    kString = 5, // 8-bit text (UTF-8 by convention, any bytes allowed)
    kValueArray = 6,
    kByteArray = 7,
    kDictionary = 8,
};

} // namespace Qov
