#pragma once

// CPresetImportExport: brings preset files and preset packs from outside into
// the user's presets, and copies user presets out. It is the import and
// export side of the preset controller: the controller owns one, connects
// its signals and forwards its own slots to it.
//
// Import: packs are installed through the pack manager; preset files are
// validated, migrated to the current version under a free name in the preset
// folder and given a fresh identifier. A copy that cannot be finished is
// removed again. Export: a preset file is copied out unchanged (renamed
// inside when exported under another name), always under a name ending in
// ".preset", so that the import's filter offers it; an existing file is
// replaced atomically, so a failed export never loses it.

#include <vqPresets/filmItem.h>
#include <vqPresets/presetPackManager.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

// The file dialogs the import and export open. The default uses Qt's
// dialogs; tests and scripted runs put in their own. Messages, the overwrite
// question among them, go through PresetMessages.
class IPresetFileDialogs
{
public:
    virtual ~IPresetFileDialogs() = default;
    virtual QStringList openFileNames(QWidget* parent, const QString& caption, const QString& folder,
                                      const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& proposedPath,
                                 const QString& filter) = 0;
    virtual QString existingFolder(QWidget* parent, const QString& caption, const QString& folder) = 0;
};

// Qt's file dialogs (not the platform's). The save dialog proposes and
// writes names ending in ".preset".
class CQtPresetFileDialogs : public IPresetFileDialogs
{
public:
    QStringList openFileNames(QWidget* parent, const QString& caption, const QString& folder,
                              const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& proposedPath,
                         const QString& filter) override;
    QString existingFolder(QWidget* parent, const QString& caption, const QString& folder) override;
};

class CPresetImportExport : public QObject
{
    Q_OBJECT
public:
    // `dialogs` null means CQtPresetFileDialogs; the object takes ownership.
    CPresetImportExport(PresetPackManager& packs, QWidget* parentWidget, IPresetFileDialogs* dialogs = nullptr,
                        QObject* parent = nullptr);
    ~CPresetImportExport() override;

    // Imports the files, shows the outcome and tells whether none failed.
    bool doImportPresets(const QStringList& files);
    PresetImportResult importFiles(const QStringList& files);
    PresetImportResult importToInternalStorage(const QStringList& presetFiles);
    // Tells the outcome of an import: a notice or the list of failed files.
    void showImportResult(const PresetImportResult& result);

    // The parent of the dialogs and messages.
    void setParentWidget(QWidget* parent) { m_parentWidget = parent; }

    // The start folder of the dialogs; stored under "ipd.start_folder".
    const QString& lastFolder() const { return m_lastFolder; }
    void saveLastFolder();

    // "Preset files (*.preset *.presetpack)", translated.
    static QString presetFilesFilter();

public slots:
    void onImportPreset();
    void onExportPreset(const QString& id);
    void onExportAllPresets();

signals:
    // A preset file was imported as `item` (`imported` is always true here).
    void customPresetAppend(const FilmItem& item, bool imported);
    // The number of user presets may have changed.
    void customPresetCountChanged();

private:
    // Replaces (or creates) `destination` with the content of `source`
    // atomically; false when nothing was written.
    static bool copyPresetFileOver(const QString& source, const QString& destination);
    void showExportFailure();

    PresetPackManager& m_packs;
    QPointer<QWidget> m_parentWidget;
    std::unique_ptr<IPresetFileDialogs> m_dialogs;
    QString m_lastFolder;
};
