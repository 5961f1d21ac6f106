/*
 * Turns the engine value of a camera's own rendering into a film id and feeds that id into the way
 * an image opens. The id is read from the image file first, then goes either into a load
 * dictionary or into the preset and parameters of an open request. Both of these steps ask the
 * setting themselves, while the lookups before them ignore it and return an id even when it is
 * off. An empty id stands for "no film" all the way through.
 */
#include "cameraFilmSimulation.h"

#include <keys/correctionEngineKeys.h>
#include <keys/settingsKeys.h>
#include <utilsDll/settings/settings.h>

#include <Qov/IWritableDictionary.h>
#include <Qov/CameraRendering.h>
#include <Qov/Value.h>

#include <array>

using namespace CorrectionEngineKeys;

namespace {

// Entry i of kFilmIds stands for the value 1851 + i, so the order of the table is the mapping: an
// entry inserted in the middle would shift the films after it.
constexpr int kFirstRendering = 1851;

// Film ids by engine value, from 1851 on.
const std::array<const char*, 19> kFilmIds = {
    "FujiClassicChrome",
    "FujiClassicChromePlus",
    "FujiProNegativeHigh",
    "FujiProNegativeStd",
    "FujiClassicNeg",
    "FujiEterna",
    "FujiAstiaSoft",
    "FujiProvia",
    "FujiVelviaVivid",
    "FujiEternaBleachBypass",
    "DigitalFujiAcros",
    "DigitalFujiAcrosGreenFilter",
    "DigitalFujiAcrosRedFilter",
    "DigitalFujiAcrosYellowFilter",
    "DigitalFujiMonochrome",
    "DigitalFujiMonochromeGreenFilter",
    "DigitalFujiMonochromeRedFilter",
    "DigitalFujiMonochromeYellowFilter",
    "DigitalFujiSepia",
};

// Asked anew on each call; a setting that was never stored counts as on.
bool settingIsOn()
{
    QOV_ztnv7::CSettings settings;
    return settings.value(QString::fromLatin1(CommonSettingsKeys::kAutoApplyFilmSimulation), true).toBool();
}

} // namespace

// DigitalFujiSepia counts as colour, unlike the Acros and monochrome films. The set is built
// during static initialization, so the initializer of a global in another source file must not use
// it.
const QSet<QString> fujiColorFilmIds = {
    QStringLiteral("FujiClassicChrome"),   QStringLiteral("FujiClassicChromePlus"),
    QStringLiteral("FujiProNegativeHigh"), QStringLiteral("FujiProNegativeStd"),
    QStringLiteral("FujiClassicNeg"),      QStringLiteral("FujiEterna"),
    QStringLiteral("FujiAstiaSoft"),       QStringLiteral("FujiProvia"),
    QStringLiteral("FujiVelviaVivid"),     QStringLiteral("FujiEternaBleachBypass"),
    QStringLiteral("DigitalFujiSepia"),
};

QString fujiFilmIdForRendering(int renderingType)
{
    const int index = renderingType - kFirstRendering;
    // The size is cast to int to keep the comparison signed: 1850 gives index -1 and 1870 gives
    // 19, and both return an empty id.
    if (index < 0 || index >= int(kFilmIds.size()))
        return {};
    return QString::fromLatin1(kFilmIds[size_t(index)]);
}

QString fujiRenderingPresetIdForImage(const QString& imagePath)
{
    const std::optional<Qov::ColorRenderingType> rendering =
        Qov::Metadata::ReadNativeCameraRendering(imagePath.toStdString());
    return rendering ? fujiFilmIdForRendering(int(*rendering)) : QString();
}

void applyFujiRenderingToDictionary(const QString& filmId, Qov::IWritableDictionary& dictionary)
{
    if (filmId.isEmpty() || !settingIsOn())
        return;
    const CCEDualString& presetType = fujiColorFilmIds.contains(filmId) ? kColorPreset : kBWPreset;
    dictionary.SetValueForKey(kPresetType.stdString(), Qov::Value(presetType.stdString()));
    dictionary.SetValueForKey(kColorRenderingType.stdString(), Qov::Value(filmId.toStdString()));
}

bool applyFujiRenderingOnOpen(const QString& filmId, QString& presetId,
                              QSharedPointer<QHash<QString, QString>>& presetParameters)
{
    if (!settingIsOn())
        return false;
    if (!presetId.isEmpty()) {
        // The open request names a preset: the camera's film replaces it, and
        // its parameters go either way.
        presetParameters.reset();
        if (filmId.isEmpty())
            return false;
        presetId = filmId;
        return true;
    }
    // With neither a preset nor parameters the film becomes the preset. The preset id is empty
    // here, so an empty film id leaves it empty.
    if (!presetParameters || presetParameters->isEmpty()) {
        presetId = filmId;
        return !filmId.isEmpty();
    }
    if (filmId.isEmpty())
        return false;
    // Parameters without a preset id are kept, and the film only replaces their rendering entry.
    // The hash is changed in place, so other holders of the shared pointer see the change. The
    // result stays false because the preset id is still empty.
    presetParameters->insert(kColorRenderingType.qString(), filmId);
    const auto presetType = presetParameters->find(kPresetType.qString());
    if (fujiColorFilmIds.contains(filmId) && presetType != presetParameters->end()
        && *presetType == kBWPreset.qString()) {
        *presetType = kColorPreset.qString();
    }
    return false;
}
