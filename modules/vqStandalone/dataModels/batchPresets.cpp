/*
 * Builds the preset chooser from the built-in film lists and the user's own presets. The built-in
 * lists become titled sections of one model, while the user's presets are collected, sorted and
 * laid out as columns of a second one. batchPresets() joins the two: a section row carries a
 * pointer to the column model, and its child rows are copies of that model's presets.
 */
#include "batchPresets.h"

#include "catalogueTables.h"
#include "sectionedModels.h"

#include <loggerSupport/qovLog.h>
#include <vqPresets/filmItem.h>
#include <vqPresets/filmsReader.h>
#include <vqPresets/presetUtils.h>

#include <QCoreApplication>

#include <algorithm>

namespace CTintoraModels {

namespace {

QString translated(const char* source)
{
    return QCoreApplication::translate("QObject", source);
}

} // namespace

QStandardItemModel* presetsModel(QObject* parent)
{
    auto* model = new QStandardItemModel(parent);
    SectionList sections{{translated(Tables::Titles::choosePreset), std::nullopt}};
    const std::pair<const char*, NameIdList> categories[] = {
        {Tables::Titles::positive, positiveFilms()},
        {Tables::Titles::negative, negativeFilms()},
        {Tables::Titles::blackAndWhiteBatch, blackAndWhiteFilms()},
        {Tables::Titles::creative, creativePresets()},
        {Tables::Titles::digital, digitalFilms()},
        {Tables::Titles::cinematic, cinematicFilms()},
        {Tables::Titles::timeMachine, historicalPresets()},
    };
    for (const auto& [title, entries] : categories) {
        // An empty category is left out together with its title.
        if (!entries.isEmpty())
            sections.append({translated(title), entries});
    }
    appendSections(model, sections, parent);
    return model;
}

QStandardItemModel* customPresetsModel(QObject* parent)
{
    StandardFilmItemsCollector collector;
    CPresetUtils::getCustomPresets(&collector);
    NameIdList presets = filmItemsToNameIdList(collector.items());
    std::sort(presets.begin(), presets.end(), lessByName);

    QStandardItemModel* model = createColumnModel(presets, parent);
    // Unlike the built-in columns, the second row carries the identifier too.
    for (int column = 0; column < model->columnCount(); ++column)
        model->item(1, column)->setData(model->item(0, column)->data(kIdRole), kIdRole);
    return model;
}

QStandardItemModel* batchPresets(QObject* parent)
{
    QStandardItemModel* model = presetsModel(parent);
    // The section row below keeps a pointer to this model, so it must outlive the call; without a
    // parent the chooser model is passed as its owner.
    QStandardItemModel* custom = customPresetsModel(parent ? parent : model);
    if (custom->columnCount() == 0)
        return model;

    auto* section = new QStandardItem(translated(Tables::Titles::custom));
    // On this row the identifier role holds a QObject pointer, on the child rows a preset
    // identifier. Code that reads the role must tell them apart.
    section->setData(QVariant::fromValue<QObject*>(custom), kIdRole);
    section->setSelectable(false);
    model->appendRow(section);
    for (int column = 0; column < custom->columnCount(); ++column) {
        const QStandardItem* preset = custom->item(0, column);
        auto* child = new QStandardItem(preset->text());
        child->setData(preset->data(kIdRole), kIdRole);
        section->appendRow(child);
    }
    return model;
}

} // namespace CTintoraModels
