#pragma once

// The batch dialogs' preset chooser: the built-in presets by category and the
// user's own presets.

#include <QStandardItemModel>

namespace CTintoraModels {

// A prompt row, then the built-in presets in seven sections.
QStandardItemModel* presetsModel(QObject* parent);

// The user's presets as a column model (two rows, one column per preset, by name).
QStandardItemModel* customPresetsModel(QObject* parent);

// presetsModel(), with a section of the user's presets when there are any.
QStandardItemModel* batchPresets(QObject* parent);

} // namespace CTintoraModels
