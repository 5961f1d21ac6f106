#pragma once

// When the welcome pages show at start and which page they show: the show
// frequency the user chose, the page language from the interface language,
// and the local and online page addresses.

#include <QDate>
#include <QObject>
#include <QString>
#include <QUrl>

namespace Onboarding {
Q_NAMESPACE

// Also the rows of the dialog's frequency choice.
enum class ShowFrequency
{
    Everytime = 0,
    Everyweek = 1,
    FirstStart = 2,
    Never = 3,
};
Q_ENUM_NS(ShowFrequency)

// The product version whose first start shows the pages with FirstStart.
inline constexpr char kVersion[] = "7.11.0.566";

// Whether the pages show at a start: Everytime always; Everyweek when
// `lastShown` (today when unknown) lies seven days or more before `today`;
// FirstStart until this version showed them once; otherwise never.
bool shouldBeShown(int frequency, const QDate& lastShown, const QDate& today, bool shownByThisVersion);
// The key name of a frequency ("Everyweek"); empty for a value without one.
QString frequencyName(int frequency);

// The page language of an interface language id: "fr", "de", "ja", "zh",
// else "en".
QString languageCode(quint32 languageId);
// The program's own copy of the pages in that language, else the English one.
QUrl localPage(const QString& code);
// The maker's online page on `host` ("name" or "name:port").
QUrl onlinePage(const QString& host, const QString& code);

// The host probed for reachability and the host of the online pages, each
// "name" or "name:port" in the settings; an unresolvable name until set.
inline constexpr char kProbeHostKey[] = "onboarding.probe_host";
inline constexpr char kPageHostKey[] = "onboarding.page_host";
inline constexpr char kHostDefault[] = "qov-hub.invalid";
QString probeHost();
QString pageHost();

// Settings: the stored frequency (Everytime when none), whether this version
// showed the pages, the last day they showed (today when none), and the
// record of a showing.
int savedFrequency();
bool wasShownByThisVersion();
QDate lastShownDate();
void markShown();

} // namespace Onboarding
