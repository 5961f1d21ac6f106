#pragma once

// The name-identifier lists of the film renderings and of the batch chooser's
// categories: (translated display name, identifier) pairs, built anew at each
// call and sorted as the combos show them.

#include <QList>
#include <QPair>
#include <QString>

using NameIdList = QList<QPair<QString, QString>>;

namespace CTintoraModels {

// Sorted by name order (lower-cased names, then the names as they stand).
NameIdList digitalFilms();
NameIdList blackAndWhiteFilms();
NameIdList creativePresets();

// Sorted by pair order (names case-sensitively, then identifiers).
NameIdList cinematicFilms();
NameIdList positiveGrainFilms();
NameIdList positiveFilms();
NameIdList negativeFilms();
NameIdList blackAndWhiteGrainFilms();

// The historical presets in their fixed order, whatever the language.
NameIdList historicalPresets();

// The two orders, for lists built elsewhere.
bool lessByName(const QPair<QString, QString>& a, const QPair<QString, QString>& b);
bool lessByPair(const QPair<QString, QString>& a, const QPair<QString, QString>& b);

} // namespace CTintoraModels
