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

using Table = std::array<QPair<QString, QString>, Count>;

// Built completely before any caller sees it: the film strip's builder reads
// tags on a pool thread.
const Table& table()
{
    static const Table built = [] {
        Table entries;
        for (int i = 0; i < Count; ++i)
            entries[i] = qMakePair(QString::fromLatin1(kKeys[i]), QCoreApplication::translate("FilmTags", kKeys[i]));
        return entries;
    }();
    return built;
}

} // namespace

const QPair<QString, QString>& translatedName(int index)
{
    static const QPair<QString, QString> empty;
    ASSERT_X_RETURN_VALUE(index >= 0 && index < Count, "Bug!!!", empty);
    return table()[index];
}

} // namespace FilmTags
