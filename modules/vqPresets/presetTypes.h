#pragma once

// Records shared by the preset readers, the preset files and the film strip.

#include <correctionEngine/presetDictionary.h>

#include <QDateTime>
#include <QHash>
#include <QMetaType>
#include <QString>
#include <QStringList>


// The attributes and tags of one Preset element.
struct PresetHeader
{
    QStringList tags;      // in document order
    StringsMap attributes; // every attribute with a non-empty name
};

// The identity card of a preset: who made it, a description and when the
// card was last written (UTC). The tags travel with the card for the preset
// information panel; they are not stored in the IDCard element.
struct PresetIdCard
{
    QString creator;
    QString description;
    QDateTime date;
    QStringList tags;

    // A card survives rewriting only when it names its creator and has a
    // valid date.
    bool isComplete() const { return !creator.isEmpty() && date.isValid(); }
    bool operator==(const PresetIdCard& other) const = default;
};

Q_DECLARE_METATYPE(PresetIdCard)
