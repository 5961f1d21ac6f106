#pragma once

// Small pieces of state every program shares through the settings store:
// launch bookkeeping, the user identifier, reseller, logger and consents.

#include <utilsDll/utilsDllExport.h>

#include <QString>
#include <QVariant>

namespace QOV_ztnv7 {

UTILSDLL_EXPORT bool isFirstLaunch();
UTILSDLL_EXPORT void setNotFirstLaunch();
UTILSDLL_EXPORT bool arePresetsMigrated();
UTILSDLL_EXPORT void setPresetsMigrated();
UTILSDLL_EXPORT QString getLastLaunchMode();
UTILSDLL_EXPORT void setLastLaunchMode(const QString& mode);

// The persistent user identifier (36-character lower-case UUID), created on
// first use and shared by every program of the user.
UTILSDLL_EXPORT QString getUserID();

UTILSDLL_EXPORT QString getResellerID();
UTILSDLL_EXPORT void setResellerID(const QString& identifier);

UTILSDLL_EXPORT QString getLogLevel();
UTILSDLL_EXPORT bool isLoggerEnabled();
UTILSDLL_EXPORT void setLoggerEnabled(bool enabled);
UTILSDLL_EXPORT bool isStatisticSent();
// Only a consent the user gave: an absent switch is no.
UTILSDLL_EXPORT bool statisticsConsentGiven();
UTILSDLL_EXPORT void allowStatisticSending(bool allowed);
UTILSDLL_EXPORT bool crashReportSendingAllowed();
// Only a consent the user gave: an absent switch is no.
UTILSDLL_EXPORT bool crashReportConsentGiven();
UTILSDLL_EXPORT void allowCrashReportSending(bool allowed);

UTILSDLL_EXPORT QVariant getSettingsValue(const QString& key, const QVariant& defaultValue);
UTILSDLL_EXPORT void setSettingsValue(const QString& key, const QVariant& value);

// A switch stored as text is off only for the exact text "0".
UTILSDLL_EXPORT bool isSwitchOn(const QVariant& storedValue);

} // namespace QOV_ztnv7
