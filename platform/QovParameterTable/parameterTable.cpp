#include <QovParameterTable/parameterTable.h>

#include <algorithm>

namespace Qov {

const CParameterSpec* findParameter(std::string_view key)
{
    const std::span<const CParameterSpec> table = parameterTable();
    const auto found = std::lower_bound(
        table.begin(), table.end(), key,
        [](const CParameterSpec& paramSpec, std::string_view wanted) { return paramSpec.key < wanted; });
    if (found == table.end() || found->key != key)
        return nullptr;
    return &*found;
}

double numberDefault(std::string_view key, double fallback)
{
    const CParameterSpec* paramSpec = findParameter(key);
    return paramSpec && paramSpec->defaultKind == EDefaultKind::Number ? paramSpec->numberDefault : fallback;
}

bool boolDefault(std::string_view key, bool fallback)
{
    const CParameterSpec* paramSpec = findParameter(key);
    return paramSpec && paramSpec->defaultKind == EDefaultKind::Bool ? paramSpec->boolDefault : fallback;
}

} // namespace Qov
