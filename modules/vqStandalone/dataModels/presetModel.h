#pragma once

// The catalogue lists and item models of the settings panel's combo boxes
// and the batch dialogs' preset chooser.

#include "batchPresets.h"
#include "filmLists.h"
#include "grainModels.h"
#include "previewCatalogues.h"
#include "sectionedModels.h"
