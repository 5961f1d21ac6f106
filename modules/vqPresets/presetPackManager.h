#pragma once

// PresetPackManager: keeper of the installed preset packs. Installing a pack
// copies its file into the pack storage folder; every stored pack is opened
// once per run and kept in memory, and the preset lookup asks the manager for
// the presets of the packs (it registers itself as the lookup while alive).
//
// A stored pack that fails to open at start-up is reported and kept: only
// the copy made by an import is removed again when that import fails.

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

    // Copies a ".presetpack" file (suffix compared case-sensitively) into the
    // pack storage folder and returns the copy's path; "" when the suffix is
    // wrong, the copy fails, or a file of that name is stored already (then
    // *alreadyThere is set).
    static QString copyPackToUserStorage(const QString& sourcePath, bool* alreadyThere);

    // How a failed or duplicate stored pack is treated.
    enum class FailedPack
    {
        Remove, // an import: the copy it just made is removed
        Keep,   // start-up: the user's stored pack stays
    };
    // Opens the stored pack and, when it is new, keeps it and announces it.
    PresetImportResult loadPresetPack(const QString& storedPath, const QString& sourcePath,
                                      PresetReaderCallback* callback, FailedPack failed = FailedPack::Remove);
    // Opens every stored pack (start-up). Packs that do not open, or repeat
    // the identifier of a loaded pack, are logged and kept; their paths are
    // returned so the caller can tell the user.
    QStringList loadPresetPacks(PresetReaderCallback* callback);

    bool containsPack(const QString& packId) const;
    bool containsPreset(const QString& id) const override;
    StringsMap findPresetParams(const QString& id) const override;
    // The loaded packs in loading order.
    QList<PresetPack> packs() const;

signals:
    void presetPackLoaded(PresetPack items);

private:
    mutable QReadWriteLock m_lock;
    QList<PresetPack> m_packs;
};
