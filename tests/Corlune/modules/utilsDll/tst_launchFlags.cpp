/*
 * Checks the launch flags against the store they are kept in: tests write raw values through
 * CSettings and read them through the flag functions, or write through the functions and look at
 * the raw values. init() clears the three switches and the reseller id before every test function
 * and data row, so those tests begin with absent keys. The launch marks, the launch mode, the user
 * id and some/key are not cleared, so launchBookkeeping and settingsAccessors need a store in
 * which theirs were never written.
 */
#include <qovTestSupport.h>

#include <utilsDll/launchFlags.h>
#include <utilsDll/settings/settings.h>

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>

#include <sys/stat.h>

using namespace QOV_ztnv7;

class CLaunchFlagsTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() before each data row as well as each test function, so a value stored
    // by one row cannot leak into the next, and the "absent" rows really find nothing.
    void init()
    {
        CSettings settings;
        for (const char* key : {"loggerEnabled", "QovSendStat", "QovSentCrashReport", "resellerId"})
            settings.remove(QString::fromLatin1(key));
    }

    // A switch stored as text is off only for the exact text "0".
    void switchAsText_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("on");
        QTest::newRow("text 0") << QVariant(QStringLiteral("0")) << false;
        QTest::newRow("integer 0") << QVariant(0) << false;
        QTest::newRow("text 1") << QVariant(QStringLiteral("1")) << true;
        // A boolean false turns into the text "false", which is not "0", so the switch reads as
        // on; the integer 0 above turns into "0" and reads as off.
        QTest::newRow("boolean false") << QVariant(false) << true;
        QTest::newRow("text false") << QVariant(QStringLiteral("false")) << true;
        QTest::newRow("empty text") << QVariant(QString()) << true;
        QTest::newRow("text 00") << QVariant(QStringLiteral("00")) << true;
    }
    void switchAsText()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, on);
        // The three switches share one parsing rule, so each row stores its value under all of
        // their keys and then asks all of their readers.
        for (const char* key : {"loggerEnabled", "QovSendStat", "QovSentCrashReport"})
            CSettings().setValue(QString::fromLatin1(key), stored);
        QCOMPARE(isLoggerEnabled(), on);
        QCOMPARE(isStatisticSent(), on);
        QCOMPARE(crashReportSendingAllowed(), on);
    }

    // The consents to crash reports and statistics are opt-in: only a stored
    // switch that is on counts, and the writers round-trip.
    void consentsAreOptIn_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("given");
        // An invalid QVariant stands for "no key": the test skips the write and leaves the key as
        // init() removed it.
        QTest::newRow("absent") << QVariant() << false;
        QTest::newRow("text 0") << QVariant(QStringLiteral("0")) << false;
        QTest::newRow("text 1") << QVariant(QStringLiteral("1")) << true;
    }
    void consentsAreOptIn()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, given);
        for (const char* key : {"QovSendStat", "QovSentCrashReport"}) {
            if (stored.isValid())
                CSettings().setValue(QString::fromLatin1(key), stored);
        }
        QCOMPARE(statisticsConsentGiven(), given);
        QCOMPARE(crashReportConsentGiven(), given);
        // Writing the opposite of the current answer makes the change visible in every row. The
        // crash report consent must keep its old value, which shows that the two consents are
        // stored apart.
        allowStatisticSending(!given);
        QCOMPARE(statisticsConsentGiven(), !given);
        QCOMPARE(crashReportConsentGiven(), given);
    }

    // Missing switches are on; the writers store "1" and "0" and read back.
    void switchDefaultsAndWriters()
    {
        QVERIFY(isLoggerEnabled());
        QVERIFY(isStatisticSent());
        QVERIFY(crashReportSendingAllowed());
        setLoggerEnabled(false);
        allowCrashReportSending(false);
        // The raw text matters because the readers take only "0" as off; a plain boolean would
        // come back as on.
        QCOMPARE(CSettings().value(QStringLiteral("loggerEnabled")).toString(), QStringLiteral("0"));
        QVERIFY(!isLoggerEnabled());
        QVERIFY(!crashReportSendingAllowed());
        setLoggerEnabled(true);
        QVERIFY(isLoggerEnabled());
    }

    void resellerId_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << QVariant() << QStringLiteral("qov");
        QTest::newRow("placeholder") << QVariant(QStringLiteral("QOV_RESELLER_ID_PLACEHOLDER"))
                                     << QStringLiteral("qov");
        // The placeholder is matched with its case: in lower case it is an ordinary id and is
        // returned unchanged.
        QTest::newRow("placeholder lower case")
            << QVariant(QStringLiteral("qov_reseller_id_placeholder")) << QStringLiteral("qov_reseller_id_placeholder");
        QTest::newRow("own id") << QVariant(QStringLiteral("shop42")) << QStringLiteral("shop42");
    }
    void resellerId()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        if (stored.isValid())
            setResellerID(stored.toString());
        QCOMPARE(getResellerID(), expected);
    }

    // The first launch is reported until it is marked; the mark persists.
    void launchBookkeeping()
    {
        // init() does not remove these marks, so this holds only while nothing has set them in the
        // store before.
        QVERIFY(isFirstLaunch());
        QVERIFY(!arePresetsMigrated());
        setNotFirstLaunch();
        setPresetsMigrated();
        QVERIFY(!isFirstLaunch());
        QVERIFY(arePresetsMigrated());
        QCOMPARE(CSettings().value(QStringLiteral("app_launched")).toInt(), 1);

        QCOMPARE(getLastLaunchMode(), QString());
        setLastLaunchMode(QStringLiteral("Standalone"));
        QCOMPARE(getLastLaunchMode(), QStringLiteral("Standalone"));
        QCOMPARE(getLogLevel(), QStringLiteral("D"));
    }

    // The user id is created once, kept apart from the product settings, and
    // recreated only when its value is removed.
    void userIdPersistence()
    {
        // Under umask 022 a new file would normally end up as 0644, so the owner-only check below
        // passes only if the mode is set explicitly. The guard restores the mask even when a
        // failing check returns early.
        const mode_t previousMask = ::umask(022);
        const auto restoreMask = qScopeGuard([previousMask] { ::umask(previousMask); });
        const QString first = getUserID();
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                    .match(first)
                    .hasMatch());
        QCOMPARE(getUserID(), first);
        QVERIFY(!CSettings().contains(QStringLiteral("UserID")));
        const QString storeFile = QSettings(QStringLiteral("QovLabs"), QString()).fileName();
        QVERIFY(storeFile.startsWith(QDir::homePath()));
        QVERIFY(storeFile.endsWith(QStringLiteral("/QovLabs.conf")));
        // QFileInfo also reports the current user's own bits (ReadUser, WriteUser), so the
        // comparison below masks them out and leaves owner, group and others.
        QVERIFY(QFile::exists(storeFile));
        // Only the user's to read, whatever the umask it was made under.
        QCOMPARE(QFileInfo(storeFile).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        QSettings(QStringLiteral("QovLabs"), QString()).remove(QStringLiteral("UserID"));
        const QString second = getUserID();
        // 32 hex digits and 4 hyphens make 36 characters, the form without braces.
        QCOMPARE(second.size(), 36);
        QVERIFY(second != first);
    }

    void settingsAccessors()
    {
        QCOMPARE(getSettingsValue(QStringLiteral("some/key"), 7).toInt(), 7);
        // Once 9 is stored, the default of 7 passed to the next read must no longer show.
        setSettingsValue(QStringLiteral("some/key"), 9);
        QCOMPARE(getSettingsValue(QStringLiteral("some/key"), 7).toInt(), 9);
    }
};

QOV_TEST_GUILESS_MAIN(CLaunchFlagsTest)
#include "tst_launchFlags.moc"
