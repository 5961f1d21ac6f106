/*
 * Reads preset XML and turns it into film-strip items or into the parameters of one preset. read()
 * loads each file's text and runs the base reader with a RawFilmCallback, which builds the item,
 * caches the parameters of built-in presets and passes the item to the caller's callback.
 * findPresetParams() profits from that cache: it tries the base presets, then the cache, and
 * parses a file only when both miss. The shared state lives in one CatalogueStore, created on
 * first use and guarded by its lock.
 */
#include "filmsReader.h"

#include <vqPresets/presetEnvironment.h>
#include <vqPresets/presetFileText.h>

#include <keys/correctionEngineKeys.h>
#include <keys/xmlVocabulary.h>
#include <loggerSupport/qovLog.h>

#include <QCache>
#include <QHash>
#include <QFile>
#include <QReadLocker>
#include <QReadWriteLock>
#include <QWriteLocker>
#include <QXmlStreamReader>

namespace {

// Each entry is inserted at cost 1, so this limit is a number of presets, not of bytes.
constexpr int kCacheLimit = 150;

bool readFileText(const QString& path, QString& text)
{
    return PresetFileText::readText(path, text);
}

// The parameters of `id` read from the file at `path`.
bool readParamsFromFile(const QString& id, StringsMap& params, const QString& path)
{
    QString xml;
    if (!readFileText(path, xml))
        return false;
    CFilmsReader::PresetDataCallback callback;
    // A result below 1 is treated as "preset not found", and the caller's map is left untouched.
    if (CPresetsBaseReader::readPresets(ReadPresetParams, xml, &callback, id) < 1)
        return false;
    params = callback.params();
    return true;
}

// Collects the presets of a set of ids and ends the read once it has them all.
class CBasePresetsCallback final : public CPresetsBaseReader::IReaderCallback
{
public:
    // The ids must be distinct: stop() compares the two sizes, and a repeated id would keep them
    // from ever becoming equal.
    CBasePresetsCallback(const QStringList& ids, QHash<QString, StringsMap>& found)
        : m_ids(ids)
        , m_found(found)
    {
    }
    bool accept(const QString& id) override
    {
        // An id already found is refused, so the first preset wins when the catalogue repeats one.
        m_current = m_ids.contains(id) && !m_found.contains(id) ? id : QString();
        return !m_current.isEmpty();
    }
    bool stop() override { return m_found.size() == m_ids.size(); }
    void presetReaded(int, PresetHeader*, StringsMap* params) override
    {
        // The map comes without its id, so the one remembered by accept() serves as the key.
        if (params && !m_current.isEmpty())
            m_found.insert(m_current, *params);
    }

private:
    const QStringList m_ids;
    QHash<QString, StringsMap>& m_found;
    QString m_current;
};

class CatalogueStore
{
public:
    CatalogueStore()
        : path(QStringLiteral(":/presets/default.xml"))
        , lock(QReadWriteLock::Recursive)
    {
        cache.setMaxCost(kCacheLimit);
        const QStringList ids{CorrectionEngineKeys::kDefault.qString(), CorrectionEngineKeys::kAutoCorrection.qString(),
                              CorrectionEngineKeys::kNoCorrection.qString()};
        // One read of the catalogue for the three: each read inflates and converts the whole file,
        // which takes longer than finding a preset in it (every command-line render waits for it).
        QString xml;
        if (readFileText(path, xml)) {
            // This callback does not touch store(). RawFilmCallback would call it for a built-in
            // preset and so re-enter the static that is still being constructed here.
            CBasePresetsCallback callback(ids, basePresets);
            CPresetsBaseReader::readPresets(ReadPresetParams, xml, &callback);
        }
        for (const QString& id : ids) {
            if (!basePresets.contains(id))
                LOG_W("The catalogue has no base preset " << id);
        }
    }

    const QString path;
    // Written only while the store is built, read without a lock afterwards.
    QHash<QString, StringsMap> basePresets;
    // A lookup moves an entry to the most recently used end, so every access
    // takes the lock for writing.
    QCache<QString, StringsMap> cache;
    QReadWriteLock lock;
};

CatalogueStore& store()
{
    static CatalogueStore instance;
    return instance;
}

} // namespace

bool CFilmsReader::RawFilmCallback::accept(const QString& id)
{
    // Without a target nothing is accepted, and stop() ends the read at once.
    return m_target ? m_target->accept(id) : false;
}

bool CFilmsReader::RawFilmCallback::stop()
{
    return m_target ? m_target->stop() : true;
}

void CFilmsReader::RawFilmCallback::presetReaded(int, PresetHeader* header, StringsMap* params)
{
    if (!m_target || !header || !params)
        return;
    FilmItem item;
    item.tags = header->tags;
    item.attributes = header->attributes;
    // take() also removes the entry, so attributes ends up holding just what has no field of its
    // own.
    item.id = item.attributes.take(QString::fromLatin1(PresetXml::kId));
    item.name = item.attributes.take(QString::fromLatin1(PresetXml::kName));
    const QString type = item.attributes.take(QString::fromLatin1(PresetXml::kType));
    if (type.compare(QLatin1String("Buildin"), Qt::CaseInsensitive) == 0)
        item.type = FilmItem::BuiltIn;
    else if (type.compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0)
        item.type = FilmItem::Custom;
    else if (type.compare(QLatin1String("Designer"), Qt::CaseInsensitive) == 0)
        item.type = FilmItem::Designer;

    // path has two meanings: the localized name for a built-in item, the source file for a custom
    // one. A Designer item leaves it empty.
    if (item.type == FilmItem::BuiltIn)
        item.path = item.attributes.take(QStringLiteral("name_") + PresetEnvironment::languageAbbreviation());
    else if (item.type == FilmItem::Custom)
        item.path = m_currentPath;

    // An item without a name still passes; StandardFilmItemsCollector filters it out later.
    if (item.id.isEmpty() || item.type == FilmItem::None)
        return;
    if (item.type == FilmItem::BuiltIn) {
        CatalogueStore& catalogue = store();
        QWriteLocker lock(&catalogue.lock);
        // The cache takes ownership of the new map and drops the least recently used entries once
        // the limit is exceeded.
        catalogue.cache.insert(item.id, new StringsMap(*params), 1);
    }
    // The lock has been released by now, so the target runs without holding up other users of the
    // cache.
    m_target->filmItemReaded(item);
}

void CFilmsReader::PresetDataCallback::presetReaded(int, PresetHeader*, StringsMap* params)
{
    ASSERT_BARE(params);
    if (params)
        m_params = *params;
}

void StandardFilmItemsCollector::filmItemReaded(const FilmItem& item)
{
    if (!item.name.isEmpty() && !item.id.isEmpty() && item.type != FilmItem::None)
        m_items.append(item);
}

CFilmsReader::CFilmsReader(const QString& path)
{
    m_paths.append(path.isEmpty() ? defaultPresetsPath() : path);
}

void CFilmsReader::read(FilmItemReaderCallBack* callback, const QString& requestedId)
{
    ASSERT_X_RETURN(callback, "invalid callback pointer");
    if (m_paths.isEmpty())
        return;
    RawFilmCallback raw(callback);
    for (const QString& path : std::as_const(m_paths)) {
        QString xml;
        // A file that cannot be read is skipped, and the remaining ones are still read.
        if (!readFileText(path, xml))
            continue;
        raw.setCurrentPath(path);
        readPresets(ReadPresetHeader | ReadPresetParams, xml, &raw, requestedId);
    }
}

void CFilmsReader::read(const QString& xml, FilmItemReaderCallBack* callback, const QString& requestedId)
{
    ASSERT_X_RETURN(callback, "invalid callback pointer");
    ASSERT_X_RETURN(!xml.isEmpty(), "Invalid xml content");
    ASSERT_X_RETURN(!m_paths.isEmpty(), "Invalid file path");
    RawFilmCallback raw(callback);
    raw.setCurrentPath(m_paths.first());
    readPresets(ReadPresetHeader | ReadPresetParams, xml, &raw, requestedId);
}

FilmItem CFilmsReader::readFilmItem(const QString& id)
{
    if (id.isEmpty())
        return FilmItem();
    StandardFilmItemsCollector collector;
    read(&collector, id);
    return collector.items().isEmpty() ? FilmItem() : collector.items().first();
}

bool CFilmsReader::findPresetParams(const QString& id, StringsMap& params, const QString& path)
{
    if (id.isEmpty())
        return false;
    params.clear();
    CatalogueStore& catalogue = store();
    // A caller who names a file gets that file's values; neither the base presets nor the cache
    // are consulted.
    if (path.isEmpty()) {
        const auto base = catalogue.basePresets.constFind(id);
        if (base != catalogue.basePresets.constEnd()) {
            params = *base;
            return true;
        }
        QWriteLocker lock(&catalogue.lock);
        // The pointer belongs to the cache and could be evicted by another thread, so the map is
        // copied while the lock is held.
        if (const StringsMap* cached = catalogue.cache.object(id)) {
            params = *cached;
            return true;
        }
    }
    // Reached without the lock, so slow parsing blocks nobody. The result is not added to the
    // cache; that happens only while items are read.
    return readParamsFromFile(id, params, path.isEmpty() ? catalogue.path : path);
}

QString CFilmsReader::presetVersion(const QString& xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        // Parsing ends at the first Preset element, so errors further down in the text do not
        // matter.
        if (reader.isStartElement() && reader.name() == QLatin1String(PresetXml::kPreset))
            return reader.attributes().value(QLatin1String(PresetXml::kVersion)).toString();
    }
    return QString();
}

const QString& CFilmsReader::defaultPresetsPath()
{
    return store().path;
}

int CFilmsReader::cachedPresetCount()
{
    CatalogueStore& catalogue = store();
    QWriteLocker lock(&catalogue.lock);
    return catalogue.cache.size();
}

bool CFilmsReader::isPresetCached(const QString& id)
{
    CatalogueStore& catalogue = store();
    // Even these plain queries take the write lock, like every other access to the cache.
    QWriteLocker lock(&catalogue.lock);
    return catalogue.cache.contains(id);
}
