#include <QovParameterTable/parameterTable.h>

#include <algorithm>

namespace Qov {

const CParameterSpec* findParameter(std::string_view key)
{
    const std::span<const CParameterSpec> table = parameterTable();
    const auto found = std::lower_bound(table.begin(), table.end(), key,
                                        [](const CParameterSpec& spec, std::string_view wanted) {
                                            return spec.key < wanted;
                                        });
    if (found == table.end() || found->key != key)
        return nullptr;
    return &*found;
}

double numberDefault(std::string_view key, double fallback)
{
    const CParameterSpec* spec = findParameter(key);
    return spec && spec->defaultKind == EDefaultKind::Number ? spec->numberDefault : fallback;
}

bool boolDefault(std::string_view key, bool fallback)
{
    const CParameterSpec* spec = findParameter(key);
    return spec && spec->defaultKind == EDefaultKind::Bool ? spec->boolDefault : fallback;
}

} // namespace Qov
