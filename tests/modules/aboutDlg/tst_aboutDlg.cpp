/*
 * Drives the about dialog through its child widgets and checks its pages, links, size and window
 * behaviour. Before the tests run, a folder of sample licence files is written and http and https
 * links are routed to a recorder, so a test can see what would have opened in a browser. The test
 * slots run in the order they are declared and share one settings store:
 * licensesPageWaitsForInstallValue needs the installation value absent and then writes it, and
 * licensesPageContent finds the sample files through that value. Each test builds its own dialog.
 */
#include <qovTestSupport.h>

#include <aboutDlg/aboutDlg.h>
#include <utilsDll/language/languageManager.h>
#include <utilsDll/redirection/redirectionLinks.h>
#include <utilsWidgets/widgets/retinaToolButton.h>

#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

using namespace QOV_ztnv7;

namespace {

// The length matters as well as the character: QString::count includes overlapping matches, so a
// line of 55 stars would count as two separators.
const QString kSeparatorStars(54, QLatin1Char('*'));

// Records the web links the dialog asks the desktop to open.
class CUrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Called by name through QDesktopServices, so it must stay a slot called "open" that takes one
    // QUrl.
    void open(const QUrl& url) { opened << url; }
};

// Each call builds a fresh object; when that temporary is destroyed, its pending changes are
// written out.
QSettings machineSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("Qov Labs"),
                     QStringLiteral("Qov Tintora 7"));
}

// Finds the stack by object name, so the dialog's object names are part of what these tests rely
// on.
QString currentPageName(const CAboutDlg& dialog)
{
    return dialog.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->currentWidget()->objectName();
}

QString licencesText(const CAboutDlg& dialog)
{
    return dialog.findChild<QTextBrowser*>(QStringLiteral("description"))->toPlainText();
}

// Emits the label's own signal in place of a mouse click. Callers check the page straight
// afterwards, so the dialog has to react within the emit.
void clickNoticeLink(CAboutDlg& dialog, const QString& link)
{
    emit dialog.findChild<QLabel*>(QStringLiteral("copyrightTextLabel"))->linkActivated(link);
}

} // namespace

class CAboutDlgTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A failed check in initTestCase makes Qt Test skip the test functions, so none runs
        // without its folders.
        QVERIFY(m_machineScope.isValid());
        QVERIFY(m_installDir.isValid());
        // Machine-wide settings of this test live in a folder of its own.
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, m_machineScope.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_machineScope.path());
        // From here on QDesktopServices::openUrl hands both schemes to m_urls instead of starting
        // a browser.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_urls, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_urls, "open");

        const QString licenses = m_installDir.filePath(QStringLiteral("Licenses"));
        QVERIFY(QDir().mkpath(licenses));
        // Written before the "A" file, so creation order differs from the expected name order. The
        // markup and the second line check that the text is shown literally with its line break
        // kept.
        QVERIFY(QovTest::writeFile(licenses + QStringLiteral("/b license.txt"),
                                   "Beta <b>bold</b> & <a href=\"https://bad.example\">link</a>\nsecond line\n"));
        QVERIFY(QovTest::writeFile(licenses + QStringLiteral("/A license.txt"), "Alpha licence\n"));
        // Matches *.txt but has no content, so it must add neither text nor a separator.
        QVERIFY(QovTest::writeFile(licenses + QStringLiteral("/c empty.txt"), QByteArray()));
        // The upper-case name and extension must still be recognised: for this notice the
        // placeholders are expected to be replaced by the current year and the contributors' name.
        QVERIFY(QovTest::writeFile(licenses + QStringLiteral("/d LOG4CPLUS License.TXT"),
                                   "Copyright [yyyy] [name of copyright owner]\n"));
        // Holds the same words in its name but goes on with "notes", and its placeholders must
        // stay as written.
        QVERIFY(QovTest::writeFile(licenses + QStringLiteral("/e log4Cplus license notes.txt"),
                                   "Notes [yyyy] [name of copyright owner]\n"));
        QVERIFY(QovTest::writeFile(licenses + QStringLiteral("/f readme.md"), "not a licence\n"));
    }

    // Runs after each data row too, which lets noticeLinks compare with exact counts of 0 and 1.
    void cleanup() { m_urls.opened.clear(); }

    void cleanupTestCase()
    {
        // The handlers refer to m_urls, so they are removed while the test object still exists.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }

    // Without the installation value the licences page stays empty; it fills on a later visit once the value exists.
    void licensesPageWaitsForInstallValue()
    {
        CAboutDlg dialog;
        clickNoticeLink(dialog, QStringLiteral("Qov Tintora"));
        QCOMPARE(currentPageName(dialog), QStringLiteral("licensesPage"));
        QCOMPARE(licencesText(dialog), QString());

        // Going back first makes the next link click a new visit in the same dialog, which proves
        // that the text is loaded again and not kept from the empty visit.
        dialog.findChild<CRetinaToolButton*>()->click();
        QCOMPARE(currentPageName(dialog), QStringLiteral("aboutPage"));

        // The value outlives this test, and licensesPageContent depends on it. The temporary
        // settings object is gone at the end of the statement, so the value is stored before the
        // next click.
        machineSettings().setValue(QStringLiteral("QovPSQtPlugInDllDir"), m_installDir.path());
        clickNoticeLink(dialog, QString());
        QCOMPARE(currentPageName(dialog), QStringLiteral("licensesPage"));
        QVERIFY(licencesText(dialog).contains(QStringLiteral("Acknowledgments")));
    }

    // The acknowledgement, then the non-empty .txt files by name ignoring case, escaped, with separators.
    void licensesPageContent()
    {
        CAboutDlg dialog;
        clickNoticeLink(dialog, QStringLiteral("Qov Tintora"));
        const QString text = licencesText(dialog);
        const QString year = QString::number(QDate::currentDate().year());

        const QStringList inOrder{
            QStringLiteral("Acknowledgments"),
            QStringLiteral("Alpha licence"),
            QStringLiteral("Beta <b>bold</b> & <a href=\"https://bad.example\">link</a>\nsecond line"),
            QStringLiteral("Copyright ") + year + QStringLiteral(" the log4cplus project contributors"),
            QStringLiteral("Notes [yyyy] [name of copyright owner]"),
        };
        // Each search starts where the previous match ended, so the parts must appear in this
        // order without overlapping.
        qsizetype from = 0;
        for (const QString& part : inOrder) {
            const qsizetype at = text.indexOf(part, from);
            QVERIFY2(at >= 0, qPrintable(part));
            from = at + part.size();
        }
        // Two separators belong to the acknowledgement and three stand between the four notices A,
        // b, d and e; the empty file and the .md file add none.
        QCOMPARE(text.count(kSeparatorStars), 2 + 3);
        QVERIFY(!text.contains(QStringLiteral("not a licence")));

        // Text of a file never becomes a link (its markup shows as text, above).
        const QString html = dialog.findChild<QTextBrowser*>(QStringLiteral("description"))->toHtml();
        // A real anchor would appear in the HTML with this exact attribute, whereas escaped text
        // has its quotes or brackets encoded.
        QVERIFY(!html.contains(QStringLiteral("href=\"https://bad.example\"")));
    }

    // The about page: fixed frameless box, product name, version line, and links built from the web-link helper.
    void aboutPage()
    {
        CAboutDlg dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("aboutDlg"));
        // Equal minimum and maximum sizes are what make the box fixed; the edge and centring
        // checks further down use the same 541 by 485.
        QCOMPARE(dialog.minimumSize(), QSize(541, 485));
        QCOMPARE(dialog.maximumSize(), QSize(541, 485));
        QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(currentPageName(dialog), QStringLiteral("aboutPage"));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("productNameLabel"))->text(),
                 QStringLiteral("Qov Tintora 7"));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("versionLabel"))->text(),
                 QStringLiteral("Version 7.11.0 / Build 566 / 64 bits"));

        const CLanguageManager& languages = Singleton<CLanguageManager>::instance();
        // The expected addresses come from the same helper and language object, so the checks hold
        // whichever language is active.
        const QString home = CRedirectionLinks::get(CRedirectionLinks::Home, languages);
        const QString patents = CRedirectionLinks::get(CRedirectionLinks::Patents, languages);
        QVERIFY(home.startsWith(QStringLiteral("https://")));
        const QString link = dialog.findChild<QLabel*>(QStringLiteral("qovLinkLabel"))->text();
        QVERIFY2(link.contains(QStringLiteral("href=\"%1\"").arg(home)), qPrintable(link));
        const QString notice = dialog.findChild<QLabel*>(QStringLiteral("copyrightTextLabel"))->text();
        QVERIFY2(notice.contains(QStringLiteral("href=\"%1\"").arg(patents)), qPrintable(notice));
        QVERIFY(notice.contains(QStringLiteral("href=\"Qov Tintora\"")));
        // A leftover percent sign would mean that a place marker such as %1 was never filled in.
        QVERIFY(!notice.contains(QLatin1Char('%')));

        auto* back = dialog.findChild<CRetinaToolButton*>();
        QVERIFY(back);
        QVERIFY(back->objectName().startsWith(QStringLiteral("CRetinaToolButton")));
        QCOMPARE(back->size(), QSize(27, 27));
        // Index 0 makes the back button the first item of the page's layout; indexOf would give -1
        // if it were not in it.
        QCOMPARE(dialog.findChild<QWidget*>(QStringLiteral("licensesPage"))->layout()->indexOf(back), 0);
    }

    // A link beginning with "http" opens in the browser; anything else, "HTTPS" included, shows the licences.
    void noticeLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << QStringLiteral("https://www.qovlabs.example/en/patents") << true;
        QTest::newRow("http") << QStringLiteral("http://www.qovlabs.example/") << true;
        QTest::newRow("capital HTTPS") << QStringLiteral("HTTPS://www.qovlabs.example/") << false;
        QTest::newRow("product name") << QStringLiteral("Qov Tintora") << false;
    }
    void noticeLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        CAboutDlg dialog;
        clickNoticeLink(dialog, link);
        QCOMPARE(m_urls.opened.size(), opens ? 1 : 0);
        // The size check above returns on a mismatch, so first() is reached only with one recorded
        // link.
        if (opens)
            QCOMPARE(m_urls.opened.first().toString(), link);
        QCOMPARE(currentPageName(dialog), opens ? QStringLiteral("aboutPage") : QStringLiteral("licensesPage"));
    }

    // myExec shows the box without modality and returns at once; isPointInside counts the edges in.
    void modelessAndPointInside()
    {
        CAboutDlg dialog;
        dialog.myExec();
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.isModal());
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // With a size of 541 by 485 the last pixel inside is (540, 484), so x = 541 and y = -1 are
        // the first positions outside.
        QVERIFY(dialog.isPointInside(dialog.mapToGlobal(QPoint(0, 0))));
        QVERIFY(dialog.isPointInside(dialog.mapToGlobal(QPoint(540, 484))));
        QVERIFY(!dialog.isPointInside(dialog.mapToGlobal(QPoint(541, 100))));
        QVERIFY(!dialog.isPointInside(dialog.mapToGlobal(QPoint(100, -1))));
    }

    // The host-window variant has a frame, runs modally until closed, carries the icon and is centred.
    void hostWindowVariant()
    {
        CPhotoshopAboutDlg dialog(WId(0x4242));
        QVERIFY(!dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(dialog.parentWidget());
        bool shownModal = false;
        QPoint position;
        // Scheduled before myExec because that call blocks until the dialog closes. The state is
        // recorded inside the callback, while the dialog is still open, and reject() then lets
        // myExec return.
        QTimer::singleShot(100, &dialog, [&] {
            shownModal = dialog.isVisible() && dialog.isModal();
            position = dialog.pos();
            dialog.reject();
        });
        dialog.myExec();
        QVERIFY(shownModal);
        QVERIFY(!dialog.isVisible());
        QVERIFY(!dialog.windowIcon().isNull());
        const QRect available = dialog.screen()->availableGeometry();
        // Integer division gives offsets of 270 and 242. On an available area of 1920 by 1040 at
        // the origin, the centre is (959, 519) and the expected position (689, 277).
        QCOMPARE(position, QPoint(available.center().x() - 541 / 2, available.center().y() - 485 / 2));
    }

private:
    // Both folders are deleted together with the test object, after the last test.
    QTemporaryDir m_machineScope;
    QTemporaryDir m_installDir;
    CUrlRecorder m_urls;
};

QOV_TEST_MAIN(CAboutDlgTest)
#include "tst_aboutDlg.moc"
