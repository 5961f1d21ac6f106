#pragma once

// The pictorial catalogues of the settings panel (textures, light leaks,
// frames): entries with a preview picture, the lists built on first use, the
// combo models and the lookup from identifier to English name.

#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QObject;
class QStandardItemModel;

// One catalogue entry. The name is English and the translation source.
struct SAuxPresetDataWithPreview
{
    // The preview is "<program folder>/Resources/<folder>/Previews/<previewFile>";
    // a missing file is logged here, but the picture is read only when shown.
    SAuxPresetDataWithPreview(const QString& name, const QString& id, const QString& folder,
                              const QString& previewFile);

    // Reads the preview (GUI thread); null when the file is missing.
    QPixmap preview() const;

    QString name;
    QString id; // empty for the entry that means no choice
    QString previewPath;
};

using AuxPresetList = QList<SAuxPresetDataWithPreview>;

namespace CTintoraModels {

const AuxPresetList& textures();
const AuxPresetList& allTextures(); // the same list as textures()
const AuxPresetList& lightLeaks();
const AuxPresetList& frames();

// Starts reading every catalogue's previews on a thread of its own; the
// models made later take them from there (for a program's start, while the
// window is made). Only the first call of either form reads.
void readPreviewsInBackground();
void readPreviewsInBackground(const QStringList& paths);

// One row per entry: the name, its identifier in the identifier role, its
// preview as decoration, read when a view first asks for it (the three
// catalogues' hundred-odd pictures took a noticeable part of the start).
QStandardItemModel* createPreviewModel(const AuxPresetList& entries, QObject* parent);

// The combo models, with the names translated.
QStandardItemModel* textureModel(QObject* parent);
QStandardItemModel* lightLeakModel(QObject* parent);
QStandardItemModel* frameModel(QObject* parent);

// The English name of the entry with this identifier; empty when none has it.
QString textureName(const QString& id);
QString lightLeakName(const QString& id);
QString frameName(const QString& id);

// The folder whose "Previews" subfolder holds a catalogue's pictures.
QString previewFolder(const QString& catalogueFolder);

} // namespace CTintoraModels
