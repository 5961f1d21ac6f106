/*
 * Turns the fixed catalogue tables into name-identifier lists. Names are translated before
 * sorting, so the order follows the language in force at the call. historicalPresets() alone keeps
 * the order of its table.
 */
#include "filmLists.h"

#include "catalogueTables.h"

#include <QCoreApplication>

#include <algorithm>

namespace CTintoraModels {

namespace {

void appendRows(NameIdList& list, std::span<const Tables::SListRow> rows)
{
    for (const Tables::SListRow& row : rows)
        list.append({QCoreApplication::translate("QObject", row.source), QString::fromUtf8(row.id)});
}

NameIdList sortedByName(NameIdList list)
{
    std::sort(list.begin(), list.end(), lessByName);
    return list;
}

NameIdList sortedByPair(NameIdList list)
{
    std::sort(list.begin(), list.end(), lessByPair);
    return list;
}

NameIdList listOf(std::span<const Tables::SListRow> rows)
{
    NameIdList list;
    appendRows(list, rows);
    return list;
}

} // namespace

bool lessByName(const QPair<QString, QString>& a, const QPair<QString, QString>& b)
{
    const int lowered = a.first.toLower().compare(b.first.toLower());
    if (lowered != 0)
        return lowered < 0;
    // Reached when the names differ at most in case: "Alpha" then precedes "alpha". Entries with
    // identical names count as equal whatever their identifiers, so std::sort may leave them in
    // either order.
    return a.first.compare(b.first) < 0;
}

bool lessByPair(const QPair<QString, QString>& a, const QPair<QString, QString>& b)
{
    // Case counts here: "Zeta" comes before "alpha", the reverse of lessByName().
    const int byName = a.first.compare(b.first);
    if (byName != 0)
        return byName < 0;
    return a.second.compare(b.second) < 0;
}

NameIdList digitalFilms()
{
    return sortedByName(listOf(Tables::digitalFilms));
}

NameIdList cinematicFilms()
{
    return sortedByPair(listOf(Tables::cinematicFilms));
}

NameIdList positiveGrainFilms()
{
    return sortedByPair(listOf(Tables::positiveGrainFilms));
}

NameIdList positiveFilms()
{
    NameIdList list = positiveGrainFilms();
    appendRows(list, Tables::positiveMoreFilms);
    // The added rows stand behind the already sorted grain films, so the whole list is sorted
    // again to merge them.
    return sortedByPair(std::move(list));
}

NameIdList negativeFilms()
{
    return sortedByPair(listOf(Tables::negativeFilms));
}

NameIdList blackAndWhiteGrainFilms()
{
    return sortedByPair(listOf(Tables::blackAndWhiteGrainFilms));
}

NameIdList blackAndWhiteFilms()
{
    // Extends the grain films, but sorts by name order as the digital list does.
    NameIdList list = blackAndWhiteGrainFilms();
    appendRows(list, Tables::blackAndWhiteMoreFilms);
    return sortedByName(std::move(list));
}

NameIdList creativePresets()
{
    return sortedByName(listOf(Tables::creativePresets));
}

NameIdList historicalPresets()
{
    return listOf(Tables::historicalPresets);
}

} // namespace CTintoraModels
