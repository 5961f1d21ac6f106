#pragma once

// The grain type, grain film format, colour filter and white-balance combo models.

#include "sectionedModels.h"

#include <Qov/Metadata.h>

#include <vector>

namespace CTintoraModels {

// "No grain", "Current film rendering", then the slide, negative and
// black-and-white grain films; built once, at the first call.
SectionList grainTypes();

// The sectioned model of grainTypes(); the "Current film rendering" row
// carries the engine value "CurrentColorRendering".
TrademarkedFilmModel* grainTypeModel(QObject* parent);

// True when a film of grainTypes() has exactly this identifier.
bool isGrainFilm(const QString& id);

QStandardItemModel* grainFilmFormatModel(QObject* parent);
QStandardItemModel* colorFilterModel(QObject* parent);

// One row per white-balance preset the engine reports, in its order: the
// translated name, and the name itself as identifier.
QStandardItemModel* whiteBalancePresetModel(QObject* parent,
                                            const std::vector<Qov::Metadata::WhiteBalanceEntry>& presets);

} // namespace CTintoraModels
