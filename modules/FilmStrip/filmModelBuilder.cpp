#include "filmModelBuilder.h"

#include "FilmModel.h"

#include <vqPresets/filmsReader.h>
#include <vqPresets/presetController.h>
#include <vqPresets/presetFileText.h>
#include <vqPresets/presetConverter.h>
#include <vqPresets/presetUtils.h>

#include <storageLocation/storageLocation.h>
#include <utilsDll/launchFlags.h>

#include <QFile>

CFilmModelBuilder::CFilmModelBuilder(FilmModel* model)
    : m_model(model)
{
    if (model) {
        connect(this, &CFilmModelBuilder::filmDataReady, model,
                [model](const FilmItem& item) { model->addItem(item, false); });
    }
}

CFilmModelBuilder::~CFilmModelBuilder()
{
    stopAndWait();
}

void CFilmModelBuilder::readCatalogue()
{
    CFilmsReader(CFilmsReader::defaultPresetsPath()).read(this);
}

void CFilmModelBuilder::readPresetPacks()
{
    // The pack presets reach the model through the controller's
    // presetPackAdded; this builder only filters their ids.
    CPresetController::instance().loadPresetPacks(this);
}

bool CFilmModelBuilder::accept(const QString& id)
{
    if (id.isEmpty() || m_emittedIds.contains(id))
        return false;
    // The model lives in the main thread; only its entered-id set, which is
    // locked, is read here.
    const FilmModel* model = m_model.data();
    return model && !model->isEntered(id);
}

bool CFilmModelBuilder::stop()
{
    return stopRequired().value();
}

void CFilmModelBuilder::filmItemReaded(const FilmItem& item)
{
    if (item.isEmpty() || stopRequired().value())
        return;
    m_emittedIds.insert(item.id);
    emit filmDataReady(item);
}

void CFilmModelBuilder::runItem()
{
    const QStringList paths = CPresetUtils::presetFilesInDir(QOV_ztnv7::CStorageLocation::getPresetDir(), true);
    for (const QString& path : paths) {
        if (path.isEmpty() || stopRequired().value())
            continue;
        readUserPresetFile(path);
    }
}

void CFilmModelBuilder::readUserPresetFile(const QString& path)
{
    // Read-only: a preset file the user cannot write is still listed. A file
    // that is none (a pipe, a device, a huge one) is skipped, named in the log.
    QString text;
    if (!PresetFileText::readText(path, text))
        return;
    const int version = CFilmsReader::presetVersion(text).toInt();
    if (version != PresetConverter::kCurrentPresetVersion && QOV_ztnv7::isFirstLaunch()
        && PresetConverter::upgradeUserPresetInPlace(path)) {
        // Upgraded through the atomic writer, with the backup kept.
        CFilmsReader(path).read(this);
        return;
    }
    CFilmsReader(path).read(text, this);
}
