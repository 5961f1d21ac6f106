/*
 * Defines the encode table the film operations share and the two readers for look files, which
 * report failure only by returning false.
 */
#include "filmMath.h"

#include <fstream>
#include <sstream>

namespace Qov::Film::Detail {

// Filled before main(); used only by operations, never during static set-up.
const CEncodeTable g_encodeTable;

bool readNumbers(const Qov::Value& value, float* out, int n)
{
    if (value.Type() != Qov::ValueType::kValueArray)
        return false;
    const Qov::ValueArray array = value.AsValueArray();
    if (array.Count() != n)
        return false;
    for (int i = 0; i < n; ++i) {
        bool ok = false;
        const double v = array[i].AsDouble(&ok);
        // Numbers before the failing one are already in out: for 1, 2, NaN the first two are
        // written, so callers must discard out on false.
        if (!ok || !std::isfinite(v))
            return false;
        out[i] = float(v);
    }
    return true;
}

bool readTextFile(const std::string& path, std::string& text, size_t maxBytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream buffer;
    buffer << file.rdbuf();
    if (!file.good() && !file.eof())
        return false;
    text = buffer.str();
    // The limit is inclusive and tested after reading, so text is filled even when this returns
    // false.
    return text.size() <= maxBytes;
}

} // namespace Qov::Film::Detail
