#pragma once

// One film-strip entry as the preset readers produce it.

#include <vqPresets/presetTypes.h>

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>

struct FilmItem
{
    enum Type
    {
        None = 0,
        BuiltIn = 1,  // "Buildin": the built-in catalogue
        Custom = 2,   // "Custom": a user preset file
        Designer = 3, // "Designer"
    };

    // The empty item: type 0, empty texts.
    FilmItem() = default;
    // The attribute map starts with "expert" = "false".
    FilmItem(int type, const QString& name, const QString& id, const QStringList& tags, const QString& path);

    // Empty when the name or the identifier is empty or the type is 0.
    bool isEmpty() const { return type == None || name.isEmpty() || id.isEmpty(); }

    // A user preset reads itself again from its file (the catalogue when it
    // has no path): every field is replaced by the file's, the thumbnail
    // flags are cleared, and a favourite mark the file does not record is kept. Other
    // kinds, and a file without the preset, leave the item as it is.
    void updateIfCustom();
    // Clears both thumbnail flags (the film strip's collection keeps the
    // thumbnails themselves, by id).
    void dropThumbnail();

    int type = None;
    QString name;
    QString id;
    QStringList tags;
    // Further attributes of the Preset element ("date", "expert", "version",
    // localized names of other languages); replaced as a whole by the readers.
    StringsMap attributes;
    // The file path of a custom item; the localized name of a built-in item.
    QString path;

    // A render of the preset on the open image was asked for (and queued) since the thumbnail was dropped.
    bool imageQueried = false;
    // A real, non-null render of the preset on the open image arrived.
    bool thumbnailReady = false;
};

Q_DECLARE_METATYPE(FilmItem)

// (name, identifier) of each item, in order.
QList<QPair<QString, QString>> filmItemsToNameIdList(const QList<FilmItem>& items);
