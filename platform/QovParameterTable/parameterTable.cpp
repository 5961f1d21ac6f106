/*
 * Finds a parameter's row by binary search and hands out its default when that has the kind asked
 * for.
 */
#include <QovParameterTable/parameterTable.h>

#include <algorithm>

namespace Qov {

const CParameterRow* findParameter(std::string_view key)
{
    const std::span<const CParameterRow> table = parameterTable();
    // This relies on the table being sorted by key. The result is the first row not below the key,
    // possibly another key, hence the equality test.
    const auto found = std::lower_bound(
        table.begin(), table.end(), key,
        [](const CParameterRow& tableRow, std::string_view wanted) { return tableRow.key < wanted; });
    if (found == table.end() || found->key != key)
        return nullptr;
    return &*found;
}

double numberDefault(std::string_view key, double fallback)
{
    const CParameterRow* tableRow = findParameter(key);
    return tableRow && tableRow->defaultKind == EDefaultKind::Number ? tableRow->numberDefault : fallback;
}

bool boolDefault(std::string_view key, bool fallback)
{
    const CParameterRow* tableRow = findParameter(key);
    return tableRow && tableRow->defaultKind == EDefaultKind::Bool ? tableRow->boolDefault : fallback;
}

} // namespace Qov
