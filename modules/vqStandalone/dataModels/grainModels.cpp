/*
 * Fills the item models of four combos. The grain types form titled sections, taken from one list
 * that grainTypeModel() and isGrainFilm() share, so the check follows what the combo offers. The
 * others are flat: one read-only row per table row or engine preset, with its identifier in
 * kIdRole.
 */
#include "grainModels.h"

#include "catalogueTables.h"

#include <keys/correctionEngineKeys.h>

#include <QCoreApplication>

namespace CTintoraModels {

namespace {

QString translated(const char* source)
{
    return QCoreApplication::translate("QObject", source);
}

QStandardItem* flatItem(const QString& text, const QString& id)
{
    auto* item = new QStandardItem(text);
    item->setData(id, kIdRole);
    item->setEditable(false);
    return item;
}

QStandardItemModel* flatModel(std::span<const Tables::SListRow> rows, QObject* parent)
{
    auto* model = new QStandardItemModel(parent);
    for (const Tables::SListRow& row : rows)
        model->appendRow(flatItem(translated(row.source), QString::fromUtf8(row.id)));
    return model;
}

} // namespace

SectionList grainTypes()
{
    // Translated once and then kept, so the translators must be installed before the first call; a
    // later language change does not reach these texts.
    static const SectionList sections{{translated(Tables::Titles::noGrain), std::nullopt},
                                      {translated(Tables::Titles::currentFilm), std::nullopt},
                                      {translated(Tables::Titles::positive), positiveGrainFilms()},
                                      {translated(Tables::Titles::negative), negativeFilms()},
                                      {translated(Tables::Titles::blackAndWhite), blackAndWhiteGrainFilms()}};
    return sections;
}

TrademarkedFilmModel* grainTypeModel(QObject* parent)
{
    auto* model = new TrademarkedFilmModel(parent);
    appendSections(model, grainTypes(), parent);
    // Row 1 is the current-film title because the section before it has no entries. Reordering
    // grainTypes() would put this identifier on another row.
    model->item(1)->setData(CorrectionEngineKeys::kCurrentColorRendering.qString(), kIdRole);
    return model;
}

bool isGrainFilm(const QString& id)
{
    if (id.isEmpty())
        return false;
    for (const SSection& section : grainTypes()) {
        // The first two sections are titles without a list, and their empty optional must not be
        // dereferenced.
        if (!section.entries)
            continue;
        for (const auto& entry : *section.entries) {
            if (entry.second == id)
                return true;
        }
    }
    return false;
}

QStandardItemModel* grainFilmFormatModel(QObject* parent)
{
    return flatModel(Tables::grainFilmFormats, parent);
}

QStandardItemModel* colorFilterModel(QObject* parent)
{
    return flatModel(Tables::colorFilters, parent);
}

QStandardItemModel* whiteBalancePresetModel(QObject* parent,
                                            const std::vector<Qov::Metadata::WhiteBalanceEntry>& presets)
{
    auto* model = new QStandardItemModel(parent);
    // The identifier stays untranslated, so a choice means the same in every language; translate()
    // returns the source text where no translation exists.
    for (const Qov::Metadata::WhiteBalanceEntry& preset : presets)
        model->appendRow(flatItem(translated(preset.name.c_str()), QString::fromUtf8(preset.name)));
    return model;
}

} // namespace CTintoraModels
