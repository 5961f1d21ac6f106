/*
 * Turns the frame, light leak and texture identifiers in saved engine settings into name pairs for
 * the usage statistics, with one shared helper doing each lookup.
 */
#include "productStatisticHandler.h"

#include <dataModels/previewCatalogues.h>
#include <keys/correctionEngineKeys.h>
#include <keys/statisticsNames.h>
#include <keys/textHelpers.h>

#include <Qov/Dictionary.h>

namespace {

QString catalogueEntryName(const Qov::Dictionary& settings, const CCEDualString& key,
                           QString (*nameOf)(const QString& id))
{
    // An empty identifier ends here with the "none" word, so the catalogue function is called only
    // with a real one.
    const QString id = QString::fromStdString(settings.GetValueForKey(key.stdString()).AsString());
    if (id.isEmpty())
        return uncompressHexString(StatisticsNames::kNone);
    return nameOf(id);
}

} // namespace

QOV_ztnv7::StatisticPairs CProductStatisticHandler::catalogueProperties(const Qov::Dictionary& settings)
{
    // All three pairs are present whatever the settings hold; the light leak is read from the edge
    // texture key.
    return {
        {uncompressHexString(StatisticsNames::kFrame),
         catalogueEntryName(settings, CorrectionEngineKeys::kFrameID, &CTintoraModels::frameName)},
        {uncompressHexString(StatisticsNames::kLightLeak),
         catalogueEntryName(settings, CorrectionEngineKeys::kEdgeTextureID, &CTintoraModels::lightLeakName)},
        {uncompressHexString(StatisticsNames::kTexture),
         catalogueEntryName(settings, CorrectionEngineKeys::kTextureID, &CTintoraModels::textureName)},
    };
}
