#pragma once

// What the batch tests share: the engine with the build's data and the
// preset library, the test photos and a preset to run.

#include <qovTestSupport.h>

#include <dataModels/batchPresets.h>
#include <dataModels/sectionedModels.h>

#include <correctionEngine/CEEngine.h>
#include <storageLocation/storageLocation.h>
#include <vqPresets/presetUtils.h>

#include <QDir>
#include <QStandardItemModel>

namespace BatchTest {

// From initTestCase.
inline bool startEngine()
{
    QOV_ztnv7::CStorageLocation::setDataDirectory(QDir::homePath() + QStringLiteral("/data"));
    if (!CeUtils::initializeQovEngine(CeUtils::engineResourcePathsIn(QStringLiteral(QOV_ENGINE_BIN))))
        return false;
    CPresetUtils::installPresetLibraryLookup();
    return true;
}

inline QString photo(const char* name)
{
    return QovTest::testDataDir() + QStringLiteral("/photos/") + QLatin1String(name);
}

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
