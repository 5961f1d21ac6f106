/*
 * Wraps single settings keys in small read and write functions that go through CSettings objects.
 * Launch marks count by the presence of their key, and switches are stored as the texts "1" and
 * "0" and read back through isSwitchOn. The user identifier takes another path, through the
 * QSettings store that userIdStore opens, and is created when a read finds none.
 */
#include "launchFlags.h"

#include <utilsDll/qovConstants.h>
#include <utilsDll/settings/boundedSettingsFormat.h>
#include <utilsDll/settings/settings.h>

#include <QSettings>
#include <QStandardPaths>
#include <QUuid>

namespace QOV_ztnv7 {

namespace {

const QString kResellerIdKey = QStringLiteral("resellerId");
const QString kDefaultResellerId = QStringLiteral("qov");
const QString kResellerIdPlaceholder = QStringLiteral("QOV_RESELLER_ID_PLACEHOLDER");
const QString kLoggerLevelKey = QStringLiteral("loggerLevel");
const QString kLoggerEnabledKey = QStringLiteral("loggerEnabled");
const QString kSendStatisticsKey = QStringLiteral("QovSendStat");
// The spelling is part of the stored key: changing it would lose the choices already saved.
const QString kSendCrashReportKey = QStringLiteral("QovSentCrashReport");

QString switchText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// An absent switch reads as "1", so it is on. The two consent functions test contains first for
// this reason.
bool readSwitch(const QString& key)
{
    return isSwitchOn(CSettings().value(key, QStringLiteral("1")));
}

// The user identifier lives apart from the product settings, in a store
// shared by all of the maker's products (~/.config/QovLabs.conf), only the
// user's to read; a refused file is kept as it is and the identifier goes
// beside it.
QSettings userIdStore()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                         + QStringLiteral("/QovLabs.conf");
    // QSettings cannot be copied; returning it as a temporary builds it directly in the caller's
    // variable.
    return QSettings(CSettings::usableStoreFile(path), boundedSettingsFormat());
}

} // namespace

bool isSwitchOn(const QVariant& storedValue)
{
    // An empty or unknown text counts as on. A bool false would too, since its text is "false", so
    // the switch setters write through switchText.
    return storedValue.toString() != QStringLiteral("0");
}

bool isFirstLaunch()
{
    return !CSettings().contains(kAppLaunchedKey);
}

void setNotFirstLaunch()
{
    CSettings().setValue(kAppLaunchedKey, 1);
}

bool arePresetsMigrated()
{
    return CSettings().contains(kPresetsMigratedKey);
}

void setPresetsMigrated()
{
    CSettings().setValue(kPresetsMigratedKey, 1);
}

QString getLastLaunchMode()
{
    return CSettings().value(kAppLaunchModeKey).toString();
}

void setLastLaunchMode(const QString& mode)
{
    CSettings().setValue(kAppLaunchModeKey, mode);
}

QString getUserID()
{
    QSettings store = userIdStore();
    QString id = store.value(kUserIdValueName).toString();
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        store.setValue(kUserIdValueName, id);
        // Writes the new identifier out now, so that another program started next can read it and
        // need not make its own.
        store.sync();
    }
    return id;
}

QString getResellerID()
{
    const QString id = CSettings().value(kResellerIdKey, kDefaultResellerId).toString();
    // An absent key and the unreplaced placeholder both give "qov"; a stored empty text is
    // returned as it is.
    return id == kResellerIdPlaceholder ? kDefaultResellerId : id;
}

void setResellerID(const QString& identifier)
{
    CSettings().setValue(kResellerIdKey, identifier);
}

QString getLogLevel()
{
    return CSettings().value(kLoggerLevelKey, QStringLiteral("D")).toString();
}

bool isLoggerEnabled()
{
    return readSwitch(kLoggerEnabledKey);
}

void setLoggerEnabled(bool enabled)
{
    CSettings().setValue(kLoggerEnabledKey, switchText(enabled));
}

bool isStatisticSent()
{
    return readSwitch(kSendStatisticsKey);
}

bool statisticsConsentGiven()
{
    const CSettings settings;
    return settings.contains(kSendStatisticsKey) && isSwitchOn(settings.value(kSendStatisticsKey));
}

void allowStatisticSending(bool allowed)
{
    CSettings().setValue(kSendStatisticsKey, switchText(allowed));
}

bool crashReportSendingAllowed()
{
    return readSwitch(kSendCrashReportKey);
}

bool crashReportConsentGiven()
{
    const CSettings settings;
    return settings.contains(kSendCrashReportKey) && isSwitchOn(settings.value(kSendCrashReportKey));
}

void allowCrashReportSending(bool allowed)
{
    CSettings().setValue(kSendCrashReportKey, switchText(allowed));
}

QVariant getSettingsValue(const QString& key, const QVariant& defaultValue)
{
    return CSettings().value(key, defaultValue);
}

void setSettingsValue(const QString& key, const QVariant& value)
{
    CSettings().setValue(key, value);
}

} // namespace QOV_ztnv7
