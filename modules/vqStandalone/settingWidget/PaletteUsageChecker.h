#pragma once

// Whether the current correction uses a palette: the correction reduced to
// the entries that differ from the engine's defaults, its keys collected as
// hashes, and one question per palette. A question may write a group's
// "…Active" switch into the checker's working copy, as the adapter does for
// a render, so later questions see it. One checker serves one update of the
// palettes' enable buttons.

#include <correctionEngine/CEutils.h>

#include <Qov/Dictionary.h>

class CPaletteUsageChecker
{
public:
    struct SPicture
    {
        bool loaded = false;
        CeUtils::ImageKind kind;
        // Bit 0: optical corrections apply; bit 1: noise reduction applies.
        uint32_t correctionOptions = 0;
        ImageOrientation orientation;
        bool hasCalibrationModule = false;
    };

    CPaletteUsageChecker(const Qov::Dictionary& correction, const SPicture& picture);

    bool isLightUsed() const;
    bool isColorUsed(bool colorMode) const;
    bool isHslHueUsed();
    bool isHslSaturationUsed() const;
    bool isHslLuminanceUsed();
    bool isToneCurveUsed();
    bool isChannelMixerUsed();
    bool isContrastEnhancementUsed();
    bool isWhiteBalanceRawUsed();
    bool isWhiteBalanceRgbUsed();
    bool isArtisticVignettingUsed();
    bool isVignettedBlurUsed();
    // The automatic corrections of the auto-settings palette; true when not
    // loaded or when the automatic correction cannot apply.
    bool isDcvCustomActive();
    bool isNoiseCustomActive();
    bool isColorIntentAutoActive() const;
    // The auto-settings palette counts as used unless all three are true.
    bool isAutoSettingsUsed(bool colorMode);

private:
    using Enabler = void (*)(const CDictionaryKeysCollector&, Qov::Dictionary&);
    // Lets the adapter's enabler write the group's switch into the working
    // copy, then reads the switch.
    bool enableThenRead(Enabler enable, const CCEDualString& switchKey);
    bool readSwitch(const CCEDualString& key) const;
    bool containsAnyKey(std::initializer_list<const CCEDualString*> keys) const;

    CDictionaryKeysCollector m_collector;
    Qov::Dictionary m_correction;
    SPicture m_picture;
};
