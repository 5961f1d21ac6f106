/*
 * Tests when the welcome dialog appears, which page it loads and what it stores, from the plain
 * rules up to the real dialog and web view. The rule tests pass values straight in, while the
 * others go through the program's settings, a listener on the local machine and the event loop.
 * Two things are shared by the tests: a log capture, and a recorder that stands in for the
 * desktop's browser. Before each test row the onboarding settings and the recorded addresses are
 * emptied, so a test must store what it depends on itself.
 */
#include <logCapture.h>
#include <qovTestSupport.h>

#include <keys/settingsKeys.h>
#include <onboardingDialog/onboardingDialog.h>
#include <onboardingDialog/onboardingProbe.h>
#include <onboardingDialog/onboardingRules.h>
#include <onboardingDialog/onboardingWebViewLoader.h>
#include <onboardingWebView/onboardingWebView.h>
#include <utilsDll/settings/settings.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QDesktopServices>
#include <QOpenGLContext>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWebEnginePage>

#include <unistd.h>

// Read by AddressSanitizer, when the test is built with it, before the
// options of the environment. The web engine frees some of its own objects,
// allocated and released inside its library, with a size other than the one
// it allocated them with; none of our code takes part, every other check
// stays on.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

namespace {

// Records the addresses handed to the user's browser.
class CBrowserRecorder : public QObject
{
    Q_OBJECT
public:
    // Kept in order of arrival and emptied by init(), so a test can compare the whole list and
    // also catch an address opened twice.
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this by its name, "open", so it has to stay a slot taking one QUrl;
    // renaming it means changing the registration in initTestCase() too.
    void open(const QUrl& url) { opened << url; }
};

// Reads through a fresh settings object, so the value comes from what the dialog stored and not
// from anything the test holds. An absent key gives an invalid QVariant, which tells "never
// written" from "written as false".
QVariant stored(const char* key)
{
    return QOV_ztnv7::CSettings().value(QLatin1String(key));
}

void clearOnboardingSettings()
{
    QOV_ztnv7::CSettings settings;
    // The probe host is among the keys because pageChoiceFollowsTheProbe() overwrites it, and
    // pageAddresses() expects the default host.
    for (const char* key : {OnboardingSettingsKeys::kShowFrequency, OnboardingSettingsKeys::kLastShownDate,
                            OnboardingSettingsKeys::kWasShownForThisVersion, Onboarding::kProbeHostKey})
        settings.remove(QLatin1String(key));
}

} // namespace

class COnboardingDialogTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test runs this before every row of a data-driven test, not just once per function.
    void init();
    void cleanupTestCase();
    void shouldBeShownTable_data();
    void shouldBeShownTable();
    void startDecisionReadsTheSettings();
    void languageCodes_data();
    void languageCodes();
    void pageAddresses();
    void probeAnswers_data();
    void probeAnswers();
    void pageChoiceFollowsTheProbe();
    void dialogStoresChoiceAndShowing();
    void newTabRequests_data();
    void newTabRequests();
    void webViewLibrary();

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_onboardingDialog")};
    CBrowserRecorder m_browser;
};

void COnboardingDialogTest::initTestCase()
{
    m_log.start();
    // Takes file and ftp as well as the web schemes, so a link that should have been refused lands
    // in the recorder, where a test can see it, and not in a real program.
    for (const char* scheme : {"https", "http", "file", "ftp"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_browser, "open");
}

void COnboardingDialogTest::init()
{
    clearOnboardingSettings();
    m_browser.opened.clear();
}

void COnboardingDialogTest::cleanupTestCase()
{
    // The handlers point at m_browser, a member of this object, so they are withdrawn before it is
    // destroyed.
    for (const char* scheme : {"https", "http", "file", "ftp"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void COnboardingDialogTest::shouldBeShownTable_data()
{
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("daysAgo"); // -1: no date stored
    QTest::addColumn<bool>("shownByThisVersion");
    QTest::addColumn<bool>("shown");
    QTest::newRow("every time") << 0 << 0 << true << true;
    QTest::newRow("every time, never shown") << 0 << -1 << false << true;
    QTest::newRow("weekly, today") << 1 << 0 << true << false;
    QTest::newRow("weekly, 6 days ago") << 1 << 6 << true << false;
    // Seven days is the first count that shows the dialog again: with today as 18 December, a last
    // showing on the 11th counts as due, one on the 12th does not.
    QTest::newRow("weekly, 7 days ago") << 1 << 7 << true << true;
    QTest::newRow("weekly, 30 days ago") << 1 << 30 << false << true;
    // Weekly with no stored date means not shown, unlike "every time", which needs no date at all.
    QTest::newRow("weekly, no date") << 1 << -1 << false << false;
    QTest::newRow("first start of this version") << 2 << 30 << false << true;
    QTest::newRow("after the first start") << 2 << 30 << true << false;
    QTest::newRow("never") << 3 << 30 << false << false;
    // A number outside 0 to 3 behaves like "never", so a damaged setting keeps the dialog closed.
    QTest::newRow("unknown 4") << 4 << 30 << false << false;
    QTest::newRow("unknown -1") << -1 << 30 << false << false;
}

void COnboardingDialogTest::shouldBeShownTable()
{
    QFETCH(int, frequency);
    QFETCH(int, daysAgo);
    QFETCH(bool, shownByThisVersion);
    QFETCH(bool, shown);
    // A fixed day keeps the table independent of the clock; daysAgo 7 gives 11 December 2026.
    const QDate today(2026, 12, 18);
    const QDate last = daysAgo < 0 ? QDate() : today.addDays(-daysAgo);
    QCOMPARE(Onboarding::shouldBeShown(frequency, last, today, shownByThisVersion), shown);
}

void COnboardingDialogTest::startDecisionReadsTheSettings()
{
    // Nothing stored: every time. Weekly with a date 8 days back; a flag of an older version does not count.
    QVERIFY(COnboardingDialog::shouldBeShown());
    QOV_ztnv7::CSettings settings;
    settings.setValue(QLatin1String(OnboardingSettingsKeys::kShowFrequency), 1);
    // Weekly is now stored but no date is, the same case as the "weekly, no date" row.
    QVERIFY(!COnboardingDialog::shouldBeShown());
    settings.setValue(QLatin1String(OnboardingSettingsKeys::kLastShownDate), QDate::currentDate().addDays(-8));
    // Takes the lines logged so far, so that the count below covers only the next decision.
    m_log.newLines();
    QVERIFY(COnboardingDialog::shouldBeShown());
    QCOMPARE(m_log.countNew(QStringLiteral("Onboarding frequency: Everyweek")), 1);
    settings.setValue(QLatin1String(OnboardingSettingsKeys::kShowFrequency), 2);
    // The flag's key carries a version in its name, so this one is a different key from
    // kWasShownForThisVersion and must not stop the dialog.
    settings.setValue(QStringLiteral("OnboardingWasShown7.10.0.1"), true);
    QVERIFY(COnboardingDialog::shouldBeShown());
    settings.setValue(QLatin1String(OnboardingSettingsKeys::kWasShownForThisVersion), true);
    QVERIFY(!COnboardingDialog::shouldBeShown());
}

void COnboardingDialogTest::languageCodes_data()
{
    QTest::addColumn<uint>("id");
    QTest::addColumn<QString>("code");
    QTest::newRow("English") << 1033u << "en";
    QTest::newRow("German") << 1031u << "de";
    QTest::newRow("French") << 1036u << "fr";
    QTest::newRow("Japanese") << 1041u << "ja";
    QTest::newRow("Chinese") << 2052u << "zh";
    // Italian stands for the languages without pages of their own; like the id 0, it falls back to
    // English.
    QTest::newRow("Italian") << 1040u << "en";
    QTest::newRow("none") << 0u << "en";
}

void COnboardingDialogTest::languageCodes()
{
    QFETCH(uint, id);
    QFETCH(QString, code);
    QCOMPARE(Onboarding::languageCode(id), code);
}

void COnboardingDialogTest::pageAddresses()
{
    // The port has to survive in the address. The version is spelled out here, so this comparison
    // holds only while onlinePage() puts in exactly that one.
    QCOMPARE(Onboarding::onlinePage(QStringLiteral("hub.example.invalid:8443"), QStringLiteral("zh")).toString(),
             QStringLiteral("https://hub.example.invalid:8443/tintora/redirect/"
                            "?product=tintora&language=zh&version=7.11.0.566&platform=linux"));
    QCOMPARE(Onboarding::localPage(QStringLiteral("en")), QUrl(QStringLiteral("qrc:/iav/en.html")));
    // The same resource as above in the form QFile understands: ":/" for files, "qrc:/" for
    // addresses. It proves that the page is really built in.
    QVERIFY(QFile::exists(QStringLiteral(":/iav/en.html")));
    // A language without its own copy shows the English one.
    QCOMPARE(Onboarding::localPage(QStringLiteral("ja")), QUrl(QStringLiteral("qrc:/iav/en.html")));
    QCOMPARE(Onboarding::probeHost(), QString::fromLatin1(Onboarding::kHostDefault));
}

void COnboardingDialogTest::probeAnswers_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("reachable");
    // "listener" and "closed" are markers that probeAnswers() replaces with a real address, since
    // the port is known only at run time; the other two hosts are passed on unchanged.
    QTest::newRow("listening") << "listener" << true;
    QTest::newRow("closed port") << "closed" << false;
    QTest::newRow("unresolvable name") << "qov-hub.invalid" << false;
    QTest::newRow("empty") << "" << false;
}

void COnboardingDialogTest::probeAnswers()
{
    QFETCH(QString, host);
    QFETCH(bool, reachable);
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    // The system picks a free port in listen(). It is read before the listener may be closed,
    // because a closed server reports port 0.
    const QString address = QStringLiteral("127.0.0.1:%1").arg(listener.serverPort());
    if (host == QLatin1String("listener")) {
        host = address;
    } else if (host == QLatin1String("closed")) {
        // Closing frees a port that was open a moment ago, so a connection to it is very likely to
        // be refused.
        listener.close();
        host = address;
    }
    COnboardingProbe probe;
    // Connected before start(), so that an answer given too early, inside start(), would be
    // counted and fail the check after it.
    QSignalSpy answered(&probe, &COnboardingProbe::answered);
    probe.start(host);
    // The answer comes later, through the event loop, at the latest at the time limit.
    QCOMPARE(answered.count(), 0);
    // The two seconds on top leave room for an answer that arrives only at the probe's own time
    // limit.
    QVERIFY(answered.wait(COnboardingProbe::kTimeoutMs + 2000));
    QCOMPARE(answered.count(), 1);
    QCOMPARE(answered.at(0).at(0).toBool(), reachable);
}

void COnboardingDialogTest::pageChoiceFollowsTheProbe()
{
    // With the probe host listening the online page, else the program's own; run by root, always the own.
    const bool root = geteuid() == 0;
    // The listener sends nothing back, so being able to connect must be enough for the online
    // page.
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    for (const bool listening : {true, false}) {
        // Stored before choosePage() runs, as the choice takes its probe host from the settings.
        QOV_ztnv7::CSettings().setValue(QLatin1String(Onboarding::kProbeHostKey),
                                        listening ? QStringLiteral("127.0.0.1:%1").arg(listener.serverPort())
                                                  : QStringLiteral("qov-hub.invalid"));
        // Declared before context, so it is destroyed after it; the callback writes to it by
        // reference.
        QUrl chosen;
        QObject context;
        COnboardingDialog::choosePage(&context, [&chosen](const QUrl& page) { chosen = page; });
        // The page must not be delivered inside the call itself; it arrives once the event loop
        // runs in the wait below.
        QVERIFY(chosen.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!chosen.isEmpty(), COnboardingProbe::kTimeoutMs + 2000);
        const bool online = chosen.scheme() == QLatin1String("https");
        // Listening as an ordinary user gives the online page; listening as root, or not
        // listening, gives the local one.
        QCOMPARE(online, listening && !root);
        if (!online)
            QCOMPARE(chosen, QUrl(QStringLiteral("qrc:/iav/en.html")));
    }
}

void COnboardingDialogTest::dialogStoresChoiceAndShowing()
{
    // Stored before the dialog is built, because its choice box takes its starting index from the
    // setting.
    QOV_ztnv7::CSettings().setValue(QLatin1String(OnboardingSettingsKeys::kShowFrequency), 1);
    COnboardingDialog dialog(nullptr, Onboarding::localPage(QStringLiteral("en")));
    QCOMPARE(dialog.size(), COnboardingDialog::kSize);
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(dialog.frequencyChoice()->currentIndex(), 1);
    // Building the dialog must not count as showing it; the flag appears only with show().
    QVERIFY(!stored(OnboardingSettingsKeys::kWasShownForThisVersion).isValid());
    // Choosing stores at once.
    dialog.frequencyChoice()->setCurrentIndex(3);
    QCOMPARE(stored(OnboardingSettingsKeys::kShowFrequency).toInt(), 3);
    // Showing records the day and this version.
    dialog.show();
    QCOMPARE(stored(OnboardingSettingsKeys::kWasShownForThisVersion).toBool(), true);
    QCOMPARE(stored(OnboardingSettingsKeys::kLastShownDate).toDate(), QDate::currentDate());
    // Without a widget to open over, the pages open whole on the screen, shrunk
    // to it when it is smaller than they are (the test's is 800 pixels wide);
    // the web view loses what the dialog lost.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(screen.contains(dialog.frameGeometry()));
    QCOMPARE(dialog.size(), COnboardingDialog::kSize.boundedTo(screen.size()));
    // A dialog cut by 100 pixels in width and none in height leaves a view 100 pixels narrower and
    // just as high.
    const QSize view = COnboardingDialog::kWebViewSize - (COnboardingDialog::kSize - dialog.size());
    // A second after it was built the dialog logs the web view's size, the one it was given.
    QString logged;
    // The condition is evaluated again and again, and newLines() gives only what came since the
    // last call, so the pieces are collected in logged. The inner parentheses keep the comma from
    // splitting the macro's argument.
    QTRY_VERIFY_WITH_TIMEOUT((logged += m_log.newLines().join('\n'), logged.contains("IAV window size = ")), 10000);
    const QString sizeLine = logged.mid(logged.indexOf("IAV window size = ")).section('\n', 0, 0);
    // Only the beginning is compared, so the line may carry more after the size.
    QVERIFY2(sizeLine.startsWith(QStringLiteral("IAV window size = {%1, %2}").arg(view.width()).arg(view.height())),
             qPrintable(sizeLine));
    QVERIFY(!logged.contains("sz == QSize("));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // Escape hides the dialog without destroying it, so its view can still be asked for below.
    QVERIFY(dialog.isHidden());
    QVERIFY(dialog.view()->inherits("QWebEngineView"));
}

void COnboardingDialogTest::newTabRequests_data()
{
    QTest::addColumn<QString>("hovered");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("opened");
    QTest::newRow("web link, new tab") << "https://hub.example.invalid/learn" << int(QWebEnginePage::WebBrowserTab)
                                       << "https://hub.example.invalid/learn";
    QTest::newRow("no link under the pointer") << "" << int(QWebEnginePage::WebBrowserTab) << "";
    // A file address must reach no handler, although the recorder is registered for that scheme
    // and would note it.
    QTest::newRow("file link") << "file:///etc/passwd" << int(QWebEnginePage::WebBrowserTab) << "";
    // Only a request for a new tab goes to the browser; the same link asked for as a window opens
    // nothing.
    QTest::newRow("web link, new window")
        << "https://hub.example.invalid/learn" << int(QWebEnginePage::WebBrowserWindow) << "";
}

void COnboardingDialogTest::newTabRequests()
{
    QFETCH(QString, hovered);
    QFETCH(int, type);
    QFETCH(QString, opened);
    COnboardingWebEngineView view(nullptr, Onboarding::localPage(QStringLiteral("en")));
    // Another link is hovered first, so the empty row proves that leaving a link forgets it: were
    // the old address kept, the new tab request would open elsewhere.invalid.
    emit view.page()->linkHovered(QStringLiteral("https://elsewhere.invalid/"));
    emit view.page()->linkHovered(hovered);
    QCOMPARE(view.hoveredLink(), hovered);
    // No row gets a second view back; whatever is opened goes through the desktop's handler.
    QCOMPARE(view.createWindow(QWebEnginePage::WebWindowType(type)), nullptr);
    QCOMPARE(m_browser.opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
}

// The view comes from its own library; a damaged one gives no view and says why.
void COnboardingDialogTest::webViewLibrary()
{
    const QUrl page = Onboarding::localPage(QStringLiteral("en"));
    QTemporaryDir damaged;
    // The name has to be the one the loader looks for, or the damaged file would not be tried.
    QFile library(damaged.filePath(QStringLiteral("libztnv7_onboardingWebView.so")));
    QVERIFY(library.open(QIODevice::WriteOnly) && library.write("not a library") > 0);
    // Closing writes the buffered text out, so the loader finds the bad content and not an empty
    // file.
    library.close();
    m_log.newLines();
    QCOMPARE(OnboardingWebViewLoader::createView(nullptr, page, {damaged.path()}), nullptr);
    QCOMPARE(m_log.countNew(QStringLiteral("The welcome pages' web view cannot be loaded")), 1);

    // Found in no folder, the system's search finds the one this test links.
    const std::unique_ptr<QWidget> view(OnboardingWebViewLoader::createView(nullptr, page, {}));
    // The view has no parent, so the unique_ptr owns it.
    QVERIFY(view && view->inherits("QWebEngineView"));
    // Qt has this context only when sharing was requested for the application, and web engine
    // views draw through it.
    QVERIFY(QOpenGLContext::globalShareContext());
}

// The .moc include belongs after this: classes with Q_OBJECT defined in a .cpp need their
// generated code compiled in the same file.
QOV_TEST_MAIN(COnboardingDialogTest)
#include "tst_onboardingDialog.moc"
