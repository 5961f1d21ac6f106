#pragma once

// The orders of the items inside a film-strip section.

#include <QMetaType>

namespace FilmSort {
enum Order
{
    FavoriteFirst = 1, // favourites first, then by name
    Alphabetical = 2,
    ByType = 3, // by "Custom", "Designer", "Film", then by name
};

// An order outside 1..3 (a damaged setting) becomes FavoriteFirst.
inline Order validOrder(int value)
{
    return value >= FavoriteFirst && value <= ByType ? Order(value) : FavoriteFirst;
}
} // namespace FilmSort

Q_DECLARE_METATYPE(FilmSort::Order)
