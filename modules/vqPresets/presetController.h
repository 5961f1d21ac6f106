#pragma once

// CPresetController: the owner of the user's own presets (one ".preset" file
// each in the user preset folder) and of the installed preset packs. It adds
// a preset from the current settings, overwrites one with them, renames and
// deletes presets, edits identity cards, pushes an undo step for every change
// of a preset file and announces every change by its signals. Import and
// export are done by the CPresetImportExport it owns; the pack list by its
// PresetPackManager, whose loaded packs it re-announces.
//
// It runs on the main thread; the conversions between a preset's parameter
// texts and an engine dictionary are CPresetDictionary's.
//
// What the controller needs of the main window, the on-canvas tools and the
// preset information panel comes through the small interfaces below, set by
// those objects when they are built (tests set fakes). Preset information
// goes to the receiver of PresetEnvironment.

#include <vqPresets/filmItem.h>
#include <vqPresets/presetPack.h>
#include <vqPresets/presetPackManager.h>
#include <vqPresets/presetTypes.h>

#include <undo/undoTargets.h>
#include <utilsDll/tasks/singleton.h>

#include <Qov/Dictionary.h>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <memory>

class CPresetImportExport;
class IProcessEngine;
class PresetReaderCallback;

// The settings panel's parameters, as the main window gives them.
class IPresetSettingsSource
{
public:
    virtual ~IPresetSettingsSource() = default;
    // Whether the colour tab (not the black-and-white one) is shown.
    virtual bool isColorTab() const = 0;
    // Engine key -> value of every setting of the colour or the
    // black-and-white panel.
    virtual QHash<QString, QVariant> getSettingsParams(bool isColor) const = 0;
};

// The on-canvas correction tools, which add their own parameters to a preset.
class ICorrectionParamsSource
{
public:
    virtual ~ICorrectionParamsSource() = default;
    virtual void appendCorrectionParams(QHash<QString, QVariant>& params) const = 0;
};

// The preset information panel: the creator name the user saved there.
class IPresetCreatorSource
{
public:
    virtual ~IPresetCreatorSource() = default;
    virtual QString savedCreatorName() const = 0;
};

// It announces the preset files that undo steps change: it is the undo
// steps' IPresetFileAnnouncer while it lives.
class CPresetController : public QObject, public Singleton<CPresetController>, public IPresetFileAnnouncer
{
    Q_OBJECT
    friend class Singleton<CPresetController>;

public:
    ~CPresetController() override;

    // --- Preset files ---

    // Writes a user preset (type "Custom", format version 6, dated now) with
    // the card, "PresetType" and the current settings, replacing the file
    // atomically. The card's date becomes the time it was written. Returns
    // the preset's film-strip item, or the empty item when nothing was
    // written (an existing file is then unchanged).
    FilmItem savePresetToFile(const QString& filePath, PresetIdCard& card, const QString& id, const QString& name,
                              bool isColorPreset, const QStringList& tags);
    // Adds a preset named `name` from the current settings under a fresh
    // identifier (given back in `id`) and a free file name. 1 added; 0 the
    // name is empty or cannot be a file name; -1 the preset folder is not
    // writable or the file was not written.
    int doAddPreset(const QString& name, PresetIdCard card, QString* id = nullptr);
    // Overwrites the preset `id` with the current settings, keeping its
    // identifier and name; false when it is not a user preset or its file
    // could not be written.
    bool doUpdatePreset(const QString& id);
    // Removes the preset's file; false when there is nothing to remove or
    // the removal failed (then nothing else happens).
    bool doDeletePreset(const QString& id, const QString& filePath, bool isFavorite);

    // --- Import and export (done by the owned CPresetImportExport) ---

    bool doImportPresets(const QStringList& files);
    PresetImportResult importFiles(const QStringList& files);
    PresetImportResult importToInternalStorage(const QStringList& presetFiles);
    void showImportResult(const PresetImportResult& result);
    // Stores the folder of the import and export dialogs ("ipd.start_folder").
    void saveLastFolder();
    QString lastFolder() const;
    CPresetImportExport& importExport() { return *m_importExport; }

    // --- Packs ---

    // Loads every installed pack, handing each pack's presets to the
    // callback; returns the stored packs that did not load.
    QStringList loadPresetPacks(PresetReaderCallback* callback);
    PresetPackManager& packManager() { return m_packManager; }

    // --- Collaborators ---

    // Parent of every dialog and message box; the main window sets itself.
    void setParentWidget(QWidget* parent);
    QWidget* parentWidget() const { return m_parentWidget; }
    void setProcessEngine(IProcessEngine* engine);
    IProcessEngine* processEngine() const { return m_processEngine; }
    // The main window; used only while alive, and only when it implements
    // IPresetSettingsSource.
    void setMainWindow(QObject* mainWindow);
    // Not owned; null removes. The owner removes itself before it dies.
    void setCorrectionParamsSource(ICorrectionParamsSource* source);
    void setCreatorNameSource(IPresetCreatorSource* source);

    // --- IPresetFileAnnouncer: the preset files of undo and redo ---

    void announcePresetAppended(const QString& id, const QString& filePath) override;
    void announcePresetUpdated(const QString& id) override;
    void announcePresetDeleted(const QString& id, const QString& filePath) override;
    void announcePresetFavorite(const QString& id, bool favorite) override;

signals:
    void customPresetMarkFavorite(const QString& id, bool bMark);
    void customPresetCountChanged();
    void customPresetAppend(const FilmItem& item, bool imported = false);
    void customPresetAboutToBeDeleted(const QString& id);
    void customPresetDeleted(const QString& id, const QString& filePath);
    void customPresetUpdated(const QString& id);
    void presetPackAdded(PresetPack items);
    // The user imported a pack (the window shows its looks).
    void presetPackImported(PresetPack items);
    void customPresetRenamed(const QString& id, const QString& newPresetName);

public slots:
    void onImportPreset();
    void onExportAllPresets();
    void onExportPreset(const QString& sPresetID);
    void onAddPreset(const QString& name, PresetIdCard card, QString* id = nullptr);
    bool renamePreset(const QString& id, const QString& newPresetName, const QString& strOldName = QString());
    void onDeletePreset(const QString& id, bool bIsFavorite, bool bAskUser = true);
    void onUpdatePreset(const QString& id);
    void emitPresetUpdateSignal(const QString& id);
    void emitPresetAppendSignal(const QString& id, const QString& presetFilePath);
    void emitPresetDeleteSignal(const QString& id, const QString& presetFilePath);
    void onModifyPresetCard(const QString& id, const QString& name, PresetIdCard newCard);

private:
    CPresetController();

    bool isColorTab() const;
    QHash<QString, QVariant> settingsParams(bool isColorPreset) const;

    QPointer<QWidget> m_parentWidget;
    IProcessEngine* m_processEngine = nullptr;
    QPointer<QObject> m_mainWindow;
    ICorrectionParamsSource* m_correctionParams = nullptr;
    IPresetCreatorSource* m_creatorName = nullptr;
    PresetPackManager m_packManager;
    std::unique_ptr<CPresetImportExport> m_importExport;
};
