/*
 * Holds the decisions behind the welcome pages: whether they are due, in which language, and at
 * which address. shouldBeShown gets everything as arguments and touches no settings; the small
 * readers supply those values with their defaults, and markShown writes the flag and the date that
 * two of them read back.
 */
#include "onboardingRules.h"

#include <keys/settingsKeys.h>
#include <utilsDll/settings/settings.h>

#include <QFile>
#include <QHash>
#include <QMetaEnum>
#include <QUrlQuery>

namespace Onboarding {

namespace {

QVariant setting(const char* key, const QVariant& fallback)
{
    return QOV_ztnv7::CSettings().value(QLatin1String(key), fallback);
}

} // namespace

bool shouldBeShown(int frequency, const QDate& lastShown, const QDate& today, bool shownByThisVersion)
{
    // Any stored int may arrive here; one without a case, 3 or an unknown number, ends in default
    // and shows nothing.
    switch (ShowFrequency(frequency)) {
    case ShowFrequency::Everytime:
        return true;
    case ShowFrequency::Everyweek:
        // Whole days are counted: shown six days ago gives 6 and is not due, seven gives 7 and is.
        // An unknown date counts as today, so the difference is 0.
        return (lastShown.isValid() ? lastShown : today).daysTo(today) > 6;
    case ShowFrequency::FirstStart:
        return !shownByThisVersion;
    default:
        return false;
    }
}

QString frequencyName(int frequency)
{
    return QString::fromLatin1(QMetaEnum::fromType<ShowFrequency>().valueToKey(frequency));
}

QString languageCode(quint32 languageId)
{
    static const QHash<quint32, QString> codes = {
        {1036, QStringLiteral("fr")},
        {1031, QStringLiteral("de")},
        {1041, QStringLiteral("ja")},
        {2052, QStringLiteral("zh")},
    };
    // Ids match whole, so 1036 gives "fr" and one that is not listed gives "en".
    return codes.value(languageId, QStringLiteral("en"));
}

QUrl localPage(const QString& code)
{
    // A language without its own copy shows the English one.
    const bool own = QFile::exists(QStringLiteral(":/iav/%1.html").arg(code));
    // QFile looks the resource up under ":/", while a URL names the same one with "qrc:/".
    return QUrl(QStringLiteral("qrc:/iav/%1.html").arg(own ? code : QStringLiteral("en")));
}

QUrl onlinePage(const QString& host, const QString& code)
{
    QUrl url(QStringLiteral("https://%1/tintora/redirect/").arg(host));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("product"), QStringLiteral("tintora"));
    query.addQueryItem(QStringLiteral("language"), code);
    query.addQueryItem(QStringLiteral("version"), QString::fromLatin1(kVersion));
    query.addQueryItem(QStringLiteral("platform"), QStringLiteral("linux"));
    url.setQuery(query);
    return url;
}

QString probeHost()
{
    return setting(kProbeHostKey, QLatin1String(kHostDefault)).toString();
}

QString pageHost()
{
    return setting(kPageHostKey, QLatin1String(kHostDefault)).toString();
}

int savedFrequency()
{
    return setting(OnboardingSettingsKeys::kShowFrequency, OnboardingSettingsKeys::kShowFrequencyDefault).toInt();
}

bool wasShownByThisVersion()
{
    return setting(OnboardingSettingsKeys::kWasShownForThisVersion, false).toBool();
}

QDate lastShownDate()
{
    const QDate stored = setting(OnboardingSettingsKeys::kLastShownDate, QDate::currentDate()).toDate();
    // Also catches a stored value that does not convert to a date.
    return stored.isValid() ? stored : QDate::currentDate();
}

void markShown()
{
    QOV_ztnv7::CSettings settings;
    settings.setValue(QLatin1String(OnboardingSettingsKeys::kWasShownForThisVersion), true);
    settings.setValue(QLatin1String(OnboardingSettingsKeys::kLastShownDate), QDate::currentDate());
}

} // namespace Onboarding
