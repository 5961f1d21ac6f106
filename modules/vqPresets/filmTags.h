#pragma once

// The tag vocabulary the program itself knows. Files store a tag's key (the
// untranslated English word); the user sees its translation (context
// "FilmTags"). The table is filled once, on the first call, in the language
// loaded at that time.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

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

// Every (key, translation) pair in index order.
const QList<QPair<QString, QString>>& all();

// The index of the key equal to `name` ignoring case; Count when none is.
int indexOf(const QString& name);
// Tag names compare without regard to case everywhere below.
bool isSame(const QString& first, const QString& second);
bool isFavorite(const QString& name);
bool contains(const QStringList& tags, const QString& name);
bool contains(const QStringList& tags, int index);
// The position of the first element equal to `name`; -1 when absent.
int indexIn(const QStringList& tags, const QString& name);
int indexIn(const QStringList& tags, int index);

// How a tag is shown: its translation when it is a key of the vocabulary,
// else the name itself, ready for a menu entry (escapeAmpersands).
QString displayName(const QString& name);

// Doubles every ampersand that would otherwise mark a keyboard shortcut: one
// at either end of the text, or one with no ampersand beside it.
QString escapeAmpersands(const QString& text);

} // namespace FilmTags
