#pragma once

// Turns preset XML into film-strip items and finds the parameters of single
// presets, in the built-in catalogue (":/presets/default.xml") or in user
// preset files. A process-wide catalogue store keeps the three base presets
// for the whole run and caches the parameters of up to 150 catalogue presets.

#include <vqPresets/presetsBaseReader.h>

#include <QList>
#include <QString>
#include <QStringList>

class CFilmsReader : public CPresetsBaseReader
{
public:
    // Builds one film-strip item per parsed preset and hands it to a target.
    class RawFilmCallback : public CPresetsBaseReader::IReaderCallback
    {
    public:
        explicit RawFilmCallback(FilmItemReaderCallBack* target)
            : m_target(target)
        {
        }
        bool accept(const QString& id) override;
        bool stop() override;
        void presetReaded(int options, PresetHeader* header, StringsMap* params) override;
        void setCurrentPath(const QString& path) { m_currentPath = path; }

    private:
        FilmItemReaderCallBack* m_target;
        QString m_currentPath;
    };

    // Keeps the parameters of the last preset delivered.
    class PresetDataCallback : public CPresetsBaseReader::IReaderCallback
    {
    public:
        void presetReaded(int options, PresetHeader* header, StringsMap* params) override;
        const StringsMap& params() const { return m_params; }

    private:
        StringsMap m_params;
    };

    // The reader of one file; an empty path stands for the catalogue.
    explicit CFilmsReader(const QString& path);
    ~CFilmsReader() override = default;

    // Reads every file and hands an item per accepted preset (only the one
    // with `requestedId` when that is not empty) to the callback.
    void read(FilmItemReaderCallBack* callback, const QString& requestedId = QString());
    // The same for text in memory; custom items take the reader's first path.
    void read(const QString& xml, FilmItemReaderCallBack* callback, const QString& requestedId = QString());

    // The item of the preset `id` in the reader's files, or the empty item.
    FilmItem readFilmItem(const QString& id);

    // The parameters of the preset `id`: from the catalogue when `path` is
    // empty (base presets and cache first), else from that file. `params` is
    // cleared first unless `id` is empty.
    static bool findPresetParams(const QString& id, StringsMap& params, const QString& path);

    // The "version" attribute of the first Preset element, or "".
    static QString presetVersion(const QString& xml);

    // ":/presets/default.xml"; creates the catalogue store on first call.
    static const QString& defaultPresetsPath();

    // Number of catalogue parameter maps in the cache (diagnostics, tests).
    static int cachedPresetCount();
    // Whether the cache holds the parameters of `id`, without counting as a
    // use (diagnostics, tests).
    static bool isPresetCached(const QString& id);

private:
    QStringList m_paths;
};

// Gathers the finished items that have a name, an identifier and a type.
class StandardFilmItemsCollector : public FilmItemReaderCallBack
{
public:
    void filmItemReaded(const FilmItem& item) override;
    const QList<FilmItem>& items() const { return m_items; }

private:
    QList<FilmItem> m_items;
};
