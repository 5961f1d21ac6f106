#pragma once

// PresetPack: one preset pack file (".presetpack"), a password-protected zip
// archive holding "Info.xml" (the pack's identifier) and one preset file per
// preset, all at the top level. `open` extracts it into a temporary folder,
// which is gone again when `open` returns, and reads every preset into a raw
// item (tags, attributes, parameters). Packs are values: copies share their
// data and may travel to other threads once opened.
//
// A pack is held to extractLimits(): a preset is a few kilobytes, so an
// archive of larger entries, more entries or a bomb is refused before
// anything is written.

#include <vqPresets/presetsBaseReader.h>
#include <vqPresets/presetTypes.h>

#include <utilsDll/zip/unZipLimits.h>

#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

class PresetPack : public CPresetsBaseReader
{
public:
    // One preset of the pack exactly as read.
    struct RawItem
    {
        QStringList tags;
        StringsMap attributes;
        StringsMap params;

        // "id", "name", "version" and "expert" present and not empty, and at
        // least one parameter.
        bool isValid() const;
        // The "id" attribute as a text variant; invalid when absent.
        QVariant id() const;
        // "name_<language>" when that attribute exists, else "name".
        QString name(const QString& languageAbbreviation) const;
    };

    // Fills one raw item from the reader; asks the inner callback (when
    // given) which presets to take and whether to stop.
    class RawItemCallback : public CPresetsBaseReader::IReaderCallback
    {
    public:
        RawItemCallback(RawItem* item, PresetReaderCallback* inner)
            : m_item(item)
            , m_inner(inner)
        {
        }
        ~RawItemCallback() override = default;
        bool accept(const QString& id) override;
        bool stop() override;
        void presetReaded(int options, PresetHeader* header, StringsMap* params) override;

    private:
        RawItem* m_item;
        PresetReaderCallback* m_inner;
    };

    PresetPack() = default;
    explicit PresetPack(const QString& path);

    // Extracts and reads the pack; true when it extracted whole within
    // extractLimits() and has an identifier, at least one preset and no
    // invalid file. `callback` may be null.
    bool open(PresetReaderCallback* callback);
    // The pack's file was moved to `path`, which keeps its file name.
    void movedTo(const QString& path) { m_fileInfo.setFile(path); }

    static UnZipMod::CExtractLimits extractLimits();

    bool containsPreset(const QString& id) const;
    // The parameters of the first item with this identifier, or an empty map.
    StringsMap presetParams(const QString& id) const;

    // The "id" of the last "Info" element of an "Info.xml" file, or "".
    static QString readPackId(const QFileInfo& infoFile);
    // One preset file as a raw item; the empty item when it holds no wanted
    // preset or repeats an identifier already in the pack.
    RawItem readRawItem(const QFileInfo& presetFile, PresetReaderCallback* callback) const;

    // The password packs are encrypted with: the preferences setting, else
    // the built-in default. Never logged.
    static QString password();

    const QFileInfo& fileInfo() const { return m_fileInfo; }
    const QList<RawItem>& items() const { return m_items; }
    const QString& id() const { return m_id; }
    // Labels "<pack file name>/<entry name>" of the entries that gave no
    // valid preset, and of every preset entry read.
    const QStringList& invalidFiles() const { return m_invalidFiles; }
    const QStringList& files() const { return m_files; }
    // "<label> (<reason>)" of every preset entry the pack holds but that is
    // not read: a name leading out of the pack, or a place in a folder of it.
    const QStringList& refusedEntries() const { return m_refusedEntries; }

private:
    QString entryLabel(const QString& entryName) const;
    // Fills refusedEntries() from the extraction's skipped names and what lies
    // below the top level of `content`.
    void noteRefusedEntries(const QString& content, const QStringList& skipped);

    QFileInfo m_fileInfo;
    QList<RawItem> m_items;
    // Preset identifier to its first item, so checks stay linear in the
    // size of the pack.
    QHash<QString, qsizetype> m_itemOfId;
    QString m_id;
    QStringList m_invalidFiles;
    QStringList m_files;
    QStringList m_refusedEntries;
};

Q_DECLARE_METATYPE(PresetPack)
