#pragma once

// The one reader of preset XML that every preset source shares (user preset
// files, the built-in catalogue, preset packs). It finds Preset elements at
// any depth, reads each into a header (attributes and tags) and a parameter
// map, and hands them to a callback that decides which presets it wants.

#include <vqPresets/filmItem.h>
#include <vqPresets/presetTypes.h>

#include <QString>

class QXmlStreamReader;

// Read options, a bit set handed unchanged down to presetReaded.
enum PresetReadOption
{
    ReadPresetHeader = 1, // build a PresetHeader
    ReadPresetParams = 2, // build a StringsMap of the Param elements
};

class PresetReaderCallback
{
public:
    virtual ~PresetReaderCallback() = default;
    // Whether the preset with this identifier is wanted; by default every
    // preset with an identifier.
    virtual bool accept(const QString& id) { return !id.isEmpty(); }
    // Whether reading must end now; polled between tokens of the outer loop,
    // possibly driven from another thread.
    virtual bool stop() { return false; }
};

// Receives one finished film-strip item per accepted preset.
class FilmItemReaderCallBack : public PresetReaderCallback
{
public:
    virtual void filmItemReaded(const FilmItem& item) = 0;
};

class CPresetsBaseReader
{
public:
    class IReaderCallback : public PresetReaderCallback
    {
    public:
        // One parsed preset. A pointer is null when its option bit was not
        // set. Both objects belong to the reader and die when the call
        // returns: copy what you keep.
        virtual void presetReaded(int options, PresetHeader* header, StringsMap* params) = 0;
    };

    virtual ~CPresetsBaseReader() = default;

    // Reads every Preset element of `xml` (only the one whose "id" equals
    // `requestedId` when that is not empty, and then stops after it) and
    // returns how many reached the callback. Malformed XML ends the read at
    // the first error; presets delivered before it stay delivered.
    static int readPresets(int options, const QString& xml, IReaderCallback* callback,
                           const QString& requestedId = QString());

    // Reads the Preset element at which `reader` stands and delivers it;
    // true when delivered. Sets `found` when its identifier equals a
    // non-empty `requestedId`.
    static bool parsePreset(int options, IReaderCallback* callback, QXmlStreamReader& reader, bool& found,
                            const QString& requestedId);
};

// Reads the IDCard element at which `reader` stands: the card of the
// interface language ("IDCardFr" for French, ...) when it names its creator
// and has a description, else the general card. The tags stay empty.
PresetIdCard readIdCard(QXmlStreamReader& reader);
