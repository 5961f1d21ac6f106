/*
 * Maps the fixed tag keys to their translations and compares tag names without regard to case. The
 * lookups build on each other: contains() rests on indexIn(), the versions taking an index fetch
 * the key through translatedName(), and displayName() goes from a name to its index, then to the
 * translation and last through the ampersand escaping. The table behind them is built on first use
 * and not changed afterwards, so references into it stay valid.
 */
#include "filmTags.h"

#include <loggerSupport/qovLog.h>

#include <QCoreApplication>

#include <array>
#include <mutex>

namespace FilmTags {

namespace {

// Keys in index order. Each appears once more below, inside
// QT_TRANSLATE_NOOP, so that lupdate collects it.
constexpr std::array<const char*, Count> kKeys = {
    QT_TRANSLATE_NOOP("FilmTags", "Favorite"),    QT_TRANSLATE_NOOP("FilmTags", "Film"),
    QT_TRANSLATE_NOOP("FilmTags", "Designer"),    QT_TRANSLATE_NOOP("FilmTags", "Custom"),
    QT_TRANSLATE_NOOP("FilmTags", "Color"),       QT_TRANSLATE_NOOP("FilmTags", "B&W"),
    QT_TRANSLATE_NOOP("FilmTags", "Negative"),    QT_TRANSLATE_NOOP("FilmTags", "Slide"),
    QT_TRANSLATE_NOOP("FilmTags", "Digital"),     QT_TRANSLATE_NOOP("FilmTags", "Cinematic"),
    QT_TRANSLATE_NOOP("FilmTags", "Toned"),       QT_TRANSLATE_NOOP("FilmTags", "Vignette"),
    QT_TRANSLATE_NOOP("FilmTags", "Frame"),       QT_TRANSLATE_NOOP("FilmTags", "Grain"),
    QT_TRANSLATE_NOOP("FilmTags", "TimeMachine"),
};

using Table = QList<QPair<QString, QString>>;

// Built completely before any caller sees it: the film strip's builder reads
// tags on a pool thread.
const Table& table()
{
    // The initialisation of a local static is thread-safe, so a second thread arriving early waits
    // here until the list is complete.
    static const Table built = [] {
        Table entries;
        entries.reserve(Count);
        for (int i = 0; i < Count; ++i)
            entries << qMakePair(QString::fromLatin1(kKeys[i]), QCoreApplication::translate("FilmTags", kKeys[i]));
        return entries;
    }();
    return built;
}

} // namespace

const QPair<QString, QString>& translatedName(int index)
{
    // Static because the function returns a reference, which has to outlive the call.
    static const QPair<QString, QString> empty;
    ASSERT_X_RETURN_VALUE(index >= 0 && index < Count, "Bug!!!", empty);
    return table()[index];
}

const QList<QPair<QString, QString>>& all()
{
    return table();
}

int indexOf(const QString& name)
{
    if (name.isEmpty())
        return Count;
    for (int i = 0; i < Count; ++i) {
        if (isSame(QLatin1String(kKeys[i]), name))
            return i;
    }
    return Count;
}

bool isSame(const QString& first, const QString& second)
{
    return first.compare(second, Qt::CaseInsensitive) == 0;
}

bool isFavorite(const QString& name)
{
    return isSame(name, key(Favorite));
}

bool contains(const QStringList& tags, const QString& name)
{
    return indexIn(tags, name) >= 0;
}

bool contains(const QStringList& tags, int index)
{
    return contains(tags, key(index));
}

int indexIn(const QStringList& tags, const QString& name)
{
    for (qsizetype i = 0; i < tags.size(); ++i) {
        if (isSame(tags.at(i), name))
            return int(i);
    }
    return -1;
}

int indexIn(const QStringList& tags, int index)
{
    return indexIn(tags, key(index));
}

QString displayName(const QString& name)
{
    const int index = indexOf(name);
    return escapeAmpersands(index < Count ? translatedName(index).second : name);
}

QString escapeAmpersands(const QString& text)
{
    const QChar amp(QLatin1Char('&'));
    QString result = text;
    // The size is read afresh each round because the text grows with every insertion.
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (result.at(i) != amp)
            continue;
        // Testing for the ends first keeps at(i - 1) and at(i + 1) below inside the text.
        const bool atEnd = i == 0 || i == result.size() - 1;
        const bool lone = !atEnd && result.at(i - 1) != amp && result.at(i + 1) != amp;
        // "B&W" has a lone ampersand at position 1 and becomes "B&&W"; i then moves past the pair.
        // "A&&B" stays as it is.
        if (atEnd || lone) {
            result.insert(i, amp);
            ++i; // skip both
        }
    }
    return result;
}

} // namespace FilmTags
