#pragma once

// PresetPackManager: keeper of the installed preset packs. Installing a pack
// opens and checks a private copy of its file and only then puts the copy
// into the pack storage folder; every stored pack is opened once per run and
// kept in memory, and the preset lookup asks the manager for the presets of
// the packs (it registers itself as the lookup while alive).
//
// A stored pack that fails to open at start-up is reported and kept.

#include <vqPresets/presetPack.h>
#include <vqPresets/presetUtils.h>

#include <QList>
#include <QObject>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>

// The outcome of importing preset files and packs; records of several steps
// are merged with +=.
struct PresetImportResult
{
    // New paths of imported preset files; one empty entry per preset of an
    // installed pack; the source of every pack that was not installed.
    QStringList importedFiles;
    // Sources that were not imported.
    QStringList failedFiles;
    // Sources of packs that were installed already.
    QStringList alreadyAvailableFiles;
    // Presets of installed packs that were not taken, each with the reason.
    QStringList refusedPresets;
    // Set when the files failed only because of their format version.
    bool versionFailure = false;
    int importedCount = 0;
    // A ".presetpack" file was among those given.
    bool packImport = false;

    PresetImportResult& operator+=(const PresetImportResult& other);
};

class PresetPackManager : public QObject, public IPresetPackLookup
{
    Q_OBJECT
public:
    explicit PresetPackManager(QObject* parent = nullptr);
    ~PresetPackManager() override;

    // Installs a ".presetpack" file (suffix compared case-sensitively): a
    // copy is made in a private staging folder of the pack storage, opened
    // and checked, and moved to its place only when it opens, its identifier
    // is new and no stored file has its name. All or nothing: a pack that
    // fails leaves nothing in the storage folder.
    PresetImportResult installPack(const QString& sourcePath, PresetReaderCallback* callback);
    // Opens every stored pack (start-up). Packs that do not open, or repeat
    // the identifier of a loaded pack, are logged and kept; their paths are
    // returned so the caller can tell the user. Staging folders left by an
    // install that was killed are removed.
    QStringList loadPresetPacks(PresetReaderCallback* callback);

    bool containsPack(const QString& packId) const;
    bool containsPreset(const QString& id) const override;
    StringsMap findPresetParams(const QString& id) const override;
    // The loaded packs in loading order.
    QList<PresetPack> packs() const;

signals:
    // A pack became available: a stored one read, or one installed.
    void presetPackLoaded(PresetPack items);
    // A pack the user imported was installed (after presetPackLoaded).
    void presetPackInstalled(PresetPack items);

private:
    // Keeps an opened pack unless its identifier is loaded already; true
    // when it was kept (and announced).
    bool keepPack(const PresetPack& pack);

    mutable QReadWriteLock m_lock;
    QList<PresetPack> m_packs;
};
