#pragma once

// The pictorial catalogues of the settings panel (textures, light leaks,
// frames): entries with a preview picture, the lists built on first use, the
// combo models and the lookup from identifier to English name.

#include <QList>
#include <QPixmap>
#include <QString>

class QObject;
class QStandardItemModel;

// One catalogue entry. The name is English and the translation source.
struct SAuxPresetDataWithPreview
{
    // Loads the preview "<program folder>/Resources/<folder>/Previews/<previewFile>".
    SAuxPresetDataWithPreview(const QString& name, const QString& id, const QString& folder,
                              const QString& previewFile);

    QString name;
    QString id; // empty for the entry that means no choice
    QPixmap preview;
};

using AuxPresetList = QList<SAuxPresetDataWithPreview>;

namespace CTintoraModels {

const AuxPresetList& textures();
const AuxPresetList& allTextures(); // the same list as textures()
const AuxPresetList& lightLeaks();
const AuxPresetList& frames();

// One row per entry: the name, its identifier in the identifier role, its preview as decoration.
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
