#pragma once

// The tag vocabulary the program itself knows. Files store a tag's key (the
// untranslated English word); the user sees its translation (context
// "FilmTags"). The table is filled once, on the first call, in the language
// loaded at that time.

#include <QPair>
#include <QString>

namespace FilmTags {

enum Index
{
    Favorite = 0,
    Film = 1,
    Designer = 2,
    Custom = 3,
    Color = 4,
    BlackAndWhite = 5,
    Negative = 6,
    Slide = 7,
    Digital = 8,
    Cinematic = 9,
    Toned = 10,
    Vignette = 11,
    Frame = 12,
    Grain = 13,
    TimeMachine = 14,
    Count = 15,
};

// (key, translation) of the entry at `index` (0..14). An index outside the
// table logs an assertion failure and gives an empty pair.
const QPair<QString, QString>& translatedName(int index);

// The key of the entry at `index`; shorthand for translatedName(index).first.
inline const QString& key(int index)
{
    return translatedName(index).first;
}

} // namespace FilmTags
