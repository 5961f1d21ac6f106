#include "filmMath.h"

#include <QovParameterTable/parameterTable.h>

#include <fstream>
#include <sstream>

namespace Qov::Film::Detail {

// Filled before main(); used only by operations, never during static set-up.
const CEncodeTable g_encodeTable;

double numberParam(const Qov::Dictionary& params, std::string_view key, double fallback)
{
    const Qov::Value& value = params.GetValueForKey(key);
    if (!value.IsValid())
        return fallback;
    bool ok = false;
    const double result = value.AsDouble(&ok);
    return ok && std::isfinite(result) ? result : fallback;
}

bool boolParam(const Qov::Dictionary& params, std::string_view key, bool fallback)
{
    const Qov::Value& value = params.GetValueForKey(key);
    if (!value.IsValid())
        return fallback;
    if (value.Type() == Qov::ValueType::kString) {
        const std::string_view text = value.AsStringView();
        return text == "true" || text == "1";
    }
    bool ok = false;
    const bool result = value.AsBool(&ok);
    return ok ? result : fallback;
}

std::string stringParam(const Qov::Dictionary& params, std::string_view key, std::string_view fallback)
{
    const Qov::Value& value = params.GetValueForKey(key);
    if (value.Type() != Qov::ValueType::kString)
        return std::string(fallback);
    return value.AsString();
}

double tableDefault(std::string_view key, double fallback)
{
    return Qov::numberDefault(key, fallback);
}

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
    return text.size() <= maxBytes;
}

} // namespace Qov::Film::Detail
