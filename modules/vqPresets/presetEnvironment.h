#pragma once

// What the preset readers need of the rest of the program, behind small
// hooks so the readers work on any thread and in tests:
// - the interface language, which picks localized names and identity cards;
// - whether the program runs inside the photo-editing host;
// - the receiver of identity cards met while reading (the film strip's
//   preset information manager).

#include <vqPresets/presetTypes.h>

#include <QString>

namespace PresetEnvironment {

// The abbreviation of the interface language ("en", "fr", "de", "ja",
// "zh_CN"). Read once from the language manager on first use (the language
// only changes at the next start) unless set before; "en" when the manager
// knows none.
QString languageAbbreviation();
// Replaces the language the readers use (start-up code and tests).
void setLanguageAbbreviation(const QString& abbreviation);

// True when the application object says it was launched by the
// photo-editing host; decided once, on first use, unless set before.
bool isPhotoshopMode();
// Replaces that decision (tests).
void setPhotoshopMode(bool photoshop);

// Receives the identity cards the readers meet. Calls may come from any
// thread; an implementation that owns main-thread objects must queue them.
class IPresetInfoReceiver
{
public:
    virtual ~IPresetInfoReceiver() = default;
    virtual void addPresetInfo(const QString& id, const QString& name, const PresetIdCard& card, bool isCustom) = 0;
    virtual void updatePresetInfo(const QString& id, const QString& name, const PresetIdCard& card) = 0;
    // A user preset was deleted; receivers that keep no removals ignore it.
    virtual void removePresetInfo(const QString& id) { Q_UNUSED(id); }
};

// Installs the receiver (null removes it). Not owned; the caller removes it
// before destroying it.
void setPresetInfoReceiver(IPresetInfoReceiver* receiver);
// Forwarded to the installed receiver; nothing happens without one.
void addPresetInfo(const QString& id, const QString& name, const PresetIdCard& card, bool isCustom);
void updatePresetInfo(const QString& id, const QString& name, const PresetIdCard& card);
void removePresetInfo(const QString& id);

} // namespace PresetEnvironment
