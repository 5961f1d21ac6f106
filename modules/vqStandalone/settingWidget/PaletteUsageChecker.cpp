/*
 * Answers, palette by palette, whether a correction uses it. The constructor strips the defaults
 * and collects the remaining keys once. Some answers look only for such keys, while others first
 * let a helper update the switches in m_correction and then read one. Those updates stay in
 * m_correction, so later calls on the same object work on the changed dictionary. Without a loaded
 * picture, the palette checks answer false, and the three custom or automatic checks answer true.
 */
#include "PaletteUsageChecker.h"

#include <keys/correctionEngineKeys.h>

using namespace CorrectionEngineKeys;

CPaletteUsageChecker::CPaletteUsageChecker(const Qov::Dictionary& correction, const SPicture& picture)
    : m_correction(correction)
    , m_picture(picture)
{
    if (!m_picture.loaded)
        return;
    // Collecting from the reduced dictionary is what keeps a parameter left at its default from
    // marking a palette; the full m_correction is still needed for reading switches.
    const Qov::Dictionary reduced = CeUtils::removeDefaultParameters(
        m_correction, m_picture.kind, m_picture.correctionOptions, m_picture.orientation);
    reduced.Apply(m_collector);
}

bool CPaletteUsageChecker::readSwitch(const CCEDualString& key) const
{
    return m_correction.GetValueForKey(key.stdString()).AsBool();
}

bool CPaletteUsageChecker::containsAnyKey(std::initializer_list<const CCEDualString*> keys) const
{
    for (const CCEDualString* key : keys) {
        if (m_collector.containsKey(*key))
            return true;
    }
    return false;
}

bool CPaletteUsageChecker::isLightUsed() const
{
    // The white point has no control of its own: it does not mark the palette.
    return m_picture.loaded
           && containsAnyKey({&kExposureBias.key(), &kLightingV3BlackPoint.key(), &kLightingV3Shadows.key(),
                              &kLightingV3MidTones.key(), &kLightingV3Highlights.key()});
}

// Outside colour mode the answer is false even when saturation or vibrancy keys were collected.
bool CPaletteUsageChecker::isColorUsed(bool colorMode) const
{
    return m_picture.loaded && colorMode && containsAnyKey({&kHSLMasterSaturation, &kVibrancyIntensity});
}

bool CPaletteUsageChecker::isHslHueUsed()
{
    if (!m_picture.loaded)
        return false;
    CeUtils::enableHslInDictionary(CeUtils::hslKeyGroups(), m_collector, m_correction);
    // The result rests on the collected keys, not on a switch read back from m_correction.
    return CeUtils::dictionaryKeysContainAny(m_collector, CeUtils::hslKeyGroups().hue);
}

bool CPaletteUsageChecker::isHslSaturationUsed() const
{
    if (!m_picture.loaded)
        return false;
    // The master saturation belongs to the COLOR palette.
    const uint32_t master = engineKeyHash(kHSLMasterSaturation.stdString());
    // The group holds key hashes, so the master key is hashed for the comparison. If the master
    // saturation is the only key collected, isColorUsed can answer true while this stays false.
    for (const uint32_t hash : CeUtils::hslKeyGroups().saturation) {
        if (hash != master && m_collector.containsHash(hash))
            return true;
    }
    return false;
}

bool CPaletteUsageChecker::isHslLuminanceUsed()
{
    if (!m_picture.loaded)
        return false;
    CeUtils::enableHslInDictionary(CeUtils::hslKeyGroups(), m_collector, m_correction);
    return CeUtils::dictionaryKeysContainAny(m_collector, CeUtils::hslKeyGroups().luminance);
}

// The order matters: the enabler receives m_correction as writable and may set the very switch
// that is read next, so reading first could return a stale state.
bool CPaletteUsageChecker::enableThenRead(Enabler enable, const CCEDualString& switchKey)
{
    if (!m_picture.loaded)
        return false;
    enable(m_collector, m_correction);
    return readSwitch(switchKey);
}

bool CPaletteUsageChecker::isToneCurveUsed()
{
    // The lambda fixes the group name, which brings the three-argument helper into the
    // two-argument form enableThenRead calls.
    return enableThenRead(
        [](const CDictionaryKeysCollector& keys, Qov::Dictionary& correction) {
            CeUtils::enableGroupInDictionary(keys, correction, "ToneCurve");
        },
        kToneCurveActive);
}

bool CPaletteUsageChecker::isChannelMixerUsed()
{
    return enableThenRead(
        [](const CDictionaryKeysCollector& keys, Qov::Dictionary& correction) {
            CeUtils::enableGroupInDictionary(keys, correction, "ChannelMixer");
        },
        kChannelMixerActive);
}

bool CPaletteUsageChecker::isContrastEnhancementUsed()
{
    return enableThenRead(CeUtils::enableContrastEnhancementInDictionary, kContrastEnhancementActive);
}

bool CPaletteUsageChecker::isWhiteBalanceRawUsed()
{
    return enableThenRead(CeUtils::enableWhiteBalanceRawInDictionary, kWhiteBalanceRawActive);
}

bool CPaletteUsageChecker::isWhiteBalanceRgbUsed()
{
    return enableThenRead(CeUtils::enableWhiteBalanceRGBInDictionary, kWhiteBalanceRGBActive);
}

bool CPaletteUsageChecker::isArtisticVignettingUsed()
{
    return enableThenRead(
        [](const CDictionaryKeysCollector& keys, Qov::Dictionary& correction) {
            // Corner attenuation is the one parameter key handed over along with the switch.
            CeUtils::enableInDictionary(keys, correction, kArtisticVignettingActive,
                                        kArtisticVignettingCornerAttenuation);
        },
        kArtisticVignettingActive);
}

bool CPaletteUsageChecker::isVignettedBlurUsed()
{
    return enableThenRead(
        [](const CDictionaryKeysCollector& keys, Qov::Dictionary& correction) {
            CeUtils::enableInDictionary(keys, correction, kVignettedBlurActive, kVignettedBlurRadius);
        },
        kVignettedBlurActive);
}

bool CPaletteUsageChecker::isDcvCustomActive()
{
    if (!m_picture.loaded)
        return true;
    // Optics that are not allowed give false here, while isAutoSettingsUsed counts the same case
    // as true. A caller asking directly therefore gets a different answer for such pictures.
    if ((m_picture.correctionOptions & CeUtils::ImageFlags::kOpticsAllowed) == 0)
        return false;
    // Has to come before the read below, since it may change the switch; without a calibration
    // module the switch is read as the correction holds it.
    if (m_picture.hasCalibrationModule)
        CeUtils::setDefaultOpticsInDictionary(m_correction, m_picture.kind);
    return readSwitch(kDCVCustomActive);
}

bool CPaletteUsageChecker::isNoiseCustomActive()
{
    if (!m_picture.loaded || (m_picture.correctionOptions & CeUtils::ImageFlags::kAutoNoiseAllowed) == 0)
        return true;
    // Reached only for a loaded picture that allows automatic noise; the others have already
    // answered true and leave m_correction alone.
    CeUtils::setDefaultNoiseInDictionary(m_picture.kind, m_picture.correctionOptions, m_correction);
    return readSwitch(kNoiseCustomActive);
}

bool CPaletteUsageChecker::isColorIntentAutoActive() const
{
    // A black and white correction answers true without looking at the colour intent switch.
    if (!m_picture.loaded || readSwitch(kBlackAndWhiteActive))
        return true;
    return readSwitch(kColorIntentAutoActive);
}

// True as soon as one of the three parts is false. A part that does not apply stands as true and
// so cannot tip the result: with optics allowed and its custom switch off, optics is false and the
// answer is true, whatever the noise part says. With no picture loaded, all three are true and the
// answer is false.
bool CPaletteUsageChecker::isAutoSettingsUsed(bool colorMode)
{
    const bool optics = (m_picture.correctionOptions & CeUtils::ImageFlags::kOpticsAllowed) != 0 ? isDcvCustomActive()
                                                                                                 : true;
    const bool noise =
        (m_picture.correctionOptions & CeUtils::ImageFlags::kAutoNoiseAllowed) != 0 ? isNoiseCustomActive() : true;
    const bool colorIntent = colorMode ? isColorIntentAutoActive() : true;
    return !(optics && noise && colorIntent);
}
