#pragma once

// The preset a batch test runs: the first one the batch chooser offers.

#include <dataModels/batchPresets.h>
#include <dataModels/sectionedModels.h>

#include <QStandardItemModel>

namespace BatchTest {

// The identifier of the first preset the batch chooser offers (a leaf of its tree).
inline QString firstPresetId()
{
    QStandardItemModel model;
    QStandardItemModel* presets = CTintoraModels::batchPresets(&model);
    for (int row = 0; row < presets->rowCount(); ++row) {
        const QStandardItem* section = presets->item(row);
        for (int child = 0; child < section->rowCount(); ++child) {
            const QString id = section->child(child)->data(CTintoraModels::kIdRole).toString();
            if (!id.isEmpty())
                return id;
        }
    }
    return QString();
}

} // namespace BatchTest
