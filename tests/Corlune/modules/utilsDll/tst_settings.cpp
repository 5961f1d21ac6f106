/*
 * Checks CSettings and the places it reads from and writes to: the persistent store, a
 * CTemporarySettings ini file that takes its place for non-persistent instances until that object
 * is destroyed, and a preferences file chosen through CStorageLocation. Several tests write by one
 * route and check by another, such as a plain QSettings on the same file, the raw file contents,
 * the file mode or the captured log. The persistent store, the preferences path and the log
 * capture outlive a single test, so tests use keys of their own and keep temporary stores in local
 * scope.
 */
#include <logCapture.h>
#include <qovTestSupport.h>

#include <loggerSupport/loggerInterface.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/qovConstants.h>
#include <utilsDll/settings/settings.h>

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <stdexcept>

#include <sys/stat.h>

using namespace QOV_ztnv7;

namespace {

// Opens the store's file independently of CSettings. QSettings can be neither copied nor moved;
// returning it by value works because C++17 builds the result directly in the caller's variable.
QSettings iniOf(const CTemporarySettings& store)
{
    return QSettings(store.tempSettingsPath(), QSettings::IniFormat);
}

// Uses lstat, so a link reports its own mode and not that of its target. The result includes the
// file type bits, so callers mask with 0777 to look at permissions alone; a missing file gives 0
// and so never matches 0600.
mode_t modeOf(const QString& path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

// What no settings file is: a named pipe, a file of 2 GiB (sparse), a link to
// a device. False when it cannot be made.
bool makeNoSettingsFile(const QString& path, const QString& kind)
{
    // Opening a pipe for reading blocks until someone writes to it, so code that did not refuse
    // this file could hang the test.
    if (kind == QLatin1String("pipe"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    // A read of /dev/zero never reaches an end, so the link has to be refused before its content
    // is loaded.
    if (kind == QLatin1String("device"))
        return QFile::link(QStringLiteral("/dev/zero"), path);
    QFile file(path);
    // The file begins with valid ini text, so a reader that accepted it would return "stored" and
    // not the default. The shift is done in 64 bits because 2 << 30 is 2147483648, one more than a
    // 32-bit int can hold.
    return file.open(QIODevice::WriteOnly) && file.write("[General]\nkey=stored\n") > 0 && file.resize(qint64(2) << 30);
}

} // namespace

class CSettingsTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests. The capture has to be on before the tests that search
    // m_log.text(), and a logger instance has to exist.
    void initTestCase()
    {
        m_log.start();
        QVERIFY(loggerInstance());
    }

    // Typed preference reads throw until a preferences file is chosen.
    void typedReadsNeedPreferencesFile()
    {
        // The path is shared by the whole process, so it is kept here and put back at the end of
        // the test.
        const QString previous = CStorageLocation::getCurrentPreferencesFilePath();
        CStorageLocation::setPreferencesFilePath(QString());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 CSettings::getStringFromPreferencesFile(QStringLiteral("a/b"), QString()));
        // A try block is used here because the message is checked too; QFAIL leaves the test if
        // the call returns normally.
        try {
            CSettings::getIntFromPreferencesFile(QStringLiteral("a/b"), 1);
            QFAIL("no exception");
        } catch (const std::runtime_error& error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Preferences file path not set"));
        }
        CStorageLocation::setPreferencesFilePath(previous);
    }

    // With a temporary store installed, only persistent instances see the user's settings.
    void routing_data()
    {
        QTest::addColumn<bool>("temporaryInstalled");
        QTest::addColumn<bool>("persistent");
        QTest::addColumn<QString>("expected");
        // "registry" is the value written to the persistent store; "default" is the fallback
        // passed to the read, so it means that the key was not found in the temporary store.
        QTest::newRow("no store") << false << false << QStringLiteral("registry");
        QTest::newRow("no store, persistent") << false << true << QStringLiteral("registry");
        QTest::newRow("store") << true << false << QStringLiteral("default");
        QTest::newRow("store, persistent") << true << true << QStringLiteral("registry");
    }
    void routing()
    {
        QFETCH(bool, temporaryInstalled);
        QFETCH(bool, persistent);
        QFETCH(QString, expected);
        // Written before a temporary store is installed and through a persistent instance, so in
        // every row the value lies in the user's settings.
        CSettings(nullptr, true).setValue(QStringLiteral("routing/key"), QStringLiteral("registry"));

        // Held by pointer because only some rows need a store. It is destroyed when the row ends,
        // so the next row starts with none installed.
        std::unique_ptr<CTemporarySettings> store;
        if (temporaryInstalled) {
            store = std::make_unique<CTemporarySettings>(QDir(QDir::tempPath()));
            CSettings::setTemporarySettings(*store);
        }
        CSettings settings(nullptr, persistent);
        QCOMPARE(settings.usingTemporarySettings(), temporaryInstalled && !persistent);
        QCOMPARE(settings.value(QStringLiteral("routing/key"), QStringLiteral("default")).toString(), expected);
    }

    // Groups replace each other in temporary mode and nest otherwise; arrays ignore the temporary group.
    void groupsAndArrays()
    {
        // With a persistent instance the second group goes inside the first, so k ends up as A/B/k
        // and two endGroup calls are needed.
        CSettings persistentSettings(nullptr, true);
        persistentSettings.beginGroup(QStringLiteral("A"));
        persistentSettings.beginGroup(QStringLiteral("B"));
        persistentSettings.setValue(QStringLiteral("k"), 1);
        QCOMPARE(persistentSettings.group(), QStringLiteral("A/B"));
        persistentSettings.endGroup();
        persistentSettings.endGroup();
        QVERIFY(persistentSettings.contains(QStringLiteral("A/B/k")));

        CTemporarySettings store{QDir(QDir::tempPath())};
        CSettings::setTemporarySettings(store);
        CSettings settings;
        // The same calls on a temporary store: B takes the place of A, so k is written as B/k and
        // a single endGroup closes the pair.
        settings.beginGroup(QStringLiteral("A"));
        settings.beginGroup(QStringLiteral("B"));
        QCOMPARE(settings.group(), QStringLiteral("B"));
        QCOMPARE(settings.localKey(QStringLiteral("k")), QStringLiteral("B/k"));
        settings.setValue(QStringLiteral("k"), 2);
        settings.endGroup();
        // The value must be in the file before a separate QSettings opens it below.
        settings.sync();
        QSettings ini = iniOf(store);
        QCOMPARE(ini.value(QStringLiteral("B/k")).toInt(), 2);
        QVERIFY(!ini.contains(QStringLiteral("A/B/k")));

        // An array opened inside a group still starts at the top level.
        settings.beginGroup(QStringLiteral("A"));
        // The declared size of 1 is stored under L/size, which makes it a handy key for telling
        // where the array was placed.
        settings.beginWriteArray(QStringLiteral("L"), 1);
        settings.setArrayIndex(0);
        settings.setValue(QStringLiteral("item"), 3);
        settings.endArray();
        settings.endGroup();
        settings.sync();
        // ini was opened before the array was written, so it has to read the file again to see it.
        ini.sync();
        QCOMPARE(ini.value(QStringLiteral("L/size")).toInt(), 1);
        QVERIFY(!ini.contains(QStringLiteral("A/L/size")));
    }

    // Every write announces the caller's key, grouped or not, changed or not.
    void changeSignalCarriesCallerKey()
    {
        // The string form of the signal is looked up at run time, so it works on the pointer as
        // getNotificator() returns it; the worker test below has to cast that pointer for its
        // typed connection.
        QSignalSpy spy(CSettings::getNotificator(), SIGNAL(settingsValueChanged(QString)));
        CSettings settings;
        settings.beginGroup(QStringLiteral("G"));
        settings.setValue(QStringLiteral("k"), 5);
        // The second write stores the same value, yet the expected count is 2: listeners cannot
        // take the signal as proof of a change.
        settings.setValue(QStringLiteral("k"), 5);
        settings.endGroup();
        QCOMPARE(spy.count(), 2);
        // The key arrives as "k" and not "G/k", so a listener cannot tell from it which group was
        // written.
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("k"));
        QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("k"));
    }

    // A write from a worker thread is announced later, on the main thread.
    void changeSignalFromWorkerArrivesOnMainThread()
    {
        QThread* announcedOn = nullptr;
        QString announcedKey;
        // With this object as the context, the lambda runs in the thread the test object lives in,
        // even when the signal is raised by the worker.
        QMetaObject::Connection connection =
            connect(static_cast<SettingsChangeNotificator*>(CSettings::getNotificator()),
                    &SettingsChangeNotificator::settingsValueChanged, this, [&](const QString& key) {
                        announcedOn = QThread::currentThread();
                        announcedKey = key;
                    });
        std::unique_ptr<QThread> worker(QThread::create([] { CSettings().setValue(QStringLiteral("fromWorker"), 1); }));
        worker->start();
        QVERIFY(worker->wait(5000));
        // wait() blocks the main thread without running its event loop, so the worker has finished
        // its write while the announcement still sits in the queue. QTRY_COMPARE then runs the
        // loop until it arrives.
        QVERIFY(announcedKey.isEmpty()); // queued, not yet delivered
        QTRY_COMPARE(announcedKey, QStringLiteral("fromWorker"));
        QCOMPARE(announcedOn, QCoreApplication::instance()->thread());
        // The lambda refers to local variables of this test, so it must not stay connected for the
        // writes of later tests.
        disconnect(connection);
    }

    // Background writes run off the calling thread, keep the order of the
    // calls (the last value of a key wins) and are in the file once waited for;
    // with a temporary store they go to that store at once.
    void backgroundWritesKeepTheirOrder()
    {
        const QString key = QStringLiteral("background/key");
        // Twenty calls write both keys together; the last one has i = 19, so 19 and -19 remain.
        // Writes done out of order could leave a smaller number.
        for (int i = 0; i < 20; ++i)
            CSettings::setValuesInBackground({{key, i}, {QStringLiteral("background/other"), -i}});
        CSettings::waitForBackgroundWrites();
        QCOMPARE(CSettings().value(key).toInt(), 19);
        QCOMPARE(CSettings().value(QStringLiteral("background/other")).toInt(), -19);
        // In the file itself, not only in this process's cache.
        const QString file =
            QSettings(QSettings::NativeFormat, QSettings::UserScope, kOrganizationName, kApplicationName).fileName();
        // Key background/key is stored as a line "key=19" in the section of its group, so the raw
        // bytes are searched for that line.
        QVERIFY2(QovTest::readFile(file).contains("key=19"), qPrintable(file));

        auto store = std::make_unique<CTemporarySettings>(QDir(QDir::tempPath()));
        CSettings::setTemporarySettings(*store);
        // No wait follows this call, so the read below passes only if the value reached the
        // temporary store before the call returned.
        CSettings::setValuesInBackground({{key, QStringLiteral("temporary")}});
        QCOMPARE(CSettings().value(key).toString(), QStringLiteral("temporary"));
        store.reset();
        // The wait lets any write still queued reach the persistent store; that store must still
        // hold 19, which shows that "temporary" never went there.
        CSettings::waitForBackgroundWrites();
        QCOMPARE(CSettings().value(key).toInt(), 19);
    }

    // Destroying the store removes its folder, logs the switch back and returns instances to the registry.
    void destroyingStoreSwitchesBack()
    {
        CSettings(nullptr, true).setValue(QStringLiteral("back/key"), QStringLiteral("registry"));
        auto store = std::make_unique<CTemporarySettings>(QDir(QDir::tempPath()));
        CSettings::setTemporarySettings(*store);
        // Copied now because the path is still needed after the store is gone.
        const QString iniPath = store->tempSettingsPath();
        // This instance is created while the store is installed and is used again after its end,
        // so it shows that existing instances switch back too, not only new ones.
        CSettings settings;
        settings.setValue(QStringLiteral("back/key"), QStringLiteral("temporary"));
        QVERIFY(QFile::exists(iniPath));
        QCOMPARE(settings.value(QStringLiteral("back/key")).toString(), QStringLiteral("temporary"));

        store.reset();
        QVERIFY(!QFile::exists(iniPath));
        // The folder that held the ini file has to go as well, not just the file.
        QVERIFY(!QDir(QFileInfo(iniPath).path()).exists());
        QVERIFY(!settings.usingTemporarySettings());
        QCOMPARE(settings.value(QStringLiteral("back/key")).toString(), QStringLiteral("registry"));

        // The capture is not cleared between tests, so the path in the first two messages ties
        // them to this store. The texts must match the logged ones letter for letter, spelling
        // included.
        const QString log = m_log.text();
        QVERIFY(log.contains(
            QStringLiteral("QOV_ztnv7::CSettings::setTemporarySettings: Info: settings are now stored in file: ")
            + iniPath));
        QVERIFY(log.contains(QStringLiteral("Temporary settings file is to be destoyed: ") + iniPath));
        QVERIFY(log.contains(
            QStringLiteral("QOV_ztnv7::CSettings::logWhenTempSettingsDeleted: Persistent settings will be used")));
    }

    // The process-wide path names the newest store unless a shared path is set.
    void twoStoresReportNewestPath()
    {
        CTemporarySettings first{QDir(QDir::tempPath())};
        // Taken before the second store exists, since from then on the first one reports the
        // second one's path.
        const QString firstPath = first.tempSettingsPath();
        CTemporarySettings second{QDir(QDir::tempPath())};
        QVERIFY(firstPath != second.tempSettingsPath());
        QCOMPARE(first.tempSettingsPath(), second.tempSettingsPath());
        // Once a shared path is set it wins over the newest store, so the first store reports its
        // own path again.
        first.setSharedSettingsPath(firstPath);
        QCOMPARE(first.tempSettingsPath(), firstPath);
        QVERIFY(firstPath.endsWith(QStringLiteral("/ztnv7.ini")));
    }

    void typedReads_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("asString");
        QTest::addColumn<int>("asInt");
        QTest::addColumn<bool>("asBool");
        // A missing key gives the caller's fallback for every type: "fallback", -1 and true.
        QTest::newRow("missing") << "S/missing"
                                 << "fallback" << -1 << true;
        // An empty value counts as missing only for the string read; the number and boolean reads
        // convert the empty text to 0 and false and ignore their fallbacks.
        QTest::newRow("empty") << "S/empty"
                               << "fallback" << 0 << false;
        QTest::newRow("number") << "S/number"
                                << "42" << 42 << true;
        // Text that is no number gives 0, not the fallback of -1. As a boolean it is true, since
        // QVariant takes only empty text, "0" and "false" as false.
        QTest::newRow("not a number") << "S/word"
                                      << "abc" << 0 << true;
        QTest::newRow("false") << "S/flag"
                               << "false" << 0 << false;
    }
    void typedReads()
    {
        QFETCH(QString, key);
        QFETCH(QString, asString);
        QFETCH(int, asInt);
        QFETCH(bool, asBool);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("prefs.ini"));
        {
            // The inner scope destroys this object, which writes the file out before the typed
            // reads open it.
            QSettings ini(path, QSettings::IniFormat);
            ini.setValue(QStringLiteral("S/empty"), QString());
            ini.setValue(QStringLiteral("S/number"), QStringLiteral("42"));
            ini.setValue(QStringLiteral("S/word"), QStringLiteral("abc"));
            ini.setValue(QStringLiteral("S/flag"), QStringLiteral("false"));
        }
        // The typed getters take no path argument; they use the one set here, so each row points
        // them at its own file.
        CStorageLocation::setPreferencesFilePath(path);
        QCOMPARE(CSettings::getStringFromPreferencesFile(key, QStringLiteral("fallback")), asString);
        QCOMPARE(CSettings::getIntFromPreferencesFile(key, -1), asInt);
        QCOMPARE(CSettings::getBoolFromPreferencesFile(key, true), asBool);
        QCOMPARE(CSettings::getBool(key, true), asBool);
    }

    void iniFileAndCommandLine()
    {
        // Unlike the typed getters, this read takes its path as an argument and does not throw: an
        // empty path and a file that does not exist both give the default.
        QCOMPARE(CSettings::getValueFromIniFile(QString(), QStringLiteral("k"), 3).toInt(), 3);
        QCOMPARE(CSettings::getValueFromIniFile(QStringLiteral("/nonexistent/x.ini"), QStringLiteral("k"), 4).toInt(),
                 4);

        // Without the option the default path is used, but "--preferencesFile=" gives an empty
        // path and not the default: an option that is present wins even without a value.
        const struct
        {
            QStringList arguments;
            QString expected;
        } rows[] = {
            {{QStringLiteral("app")}, QStringLiteral("/default.ini")},
            {{QStringLiteral("app"), QStringLiteral("--preferencesFile"), QStringLiteral("/given.ini")},
             QStringLiteral("/given.ini")},
            {{QStringLiteral("app"), QStringLiteral("--preferencesFile=")}, QString()},
        };
        for (const auto& row : rows) {
            // Each row needs a new parser, because an option of the same name cannot be added
            // twice to one parser.
            QCommandLineParser parser;
            CSettings::addPreferencesFileOption(parser);
            // parse() reports a failure through its result, whereas process() would end the
            // program on a bad argument.
            QVERIFY(parser.parse(row.arguments));
            QCOMPARE(CSettings::getPreferencesFilePathFromCommandLine(parser, QStringLiteral("/default.ini")),
                     row.expected);
        }
        QCOMPARE(CSettings::preferencesFilePathCommandLineOption(), QStringLiteral("preferencesFile"));
    }

    void refusedFilesAreNeitherReadNorWritten_data()
    {
        // kind selects what makeNoSettingsFile creates; reason is the ending expected in the log
        // message for it.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("named pipe") << "pipe"
                                    << "it is not a regular file";
        QTest::newRow("2 GiB") << "huge"
                               << "it is larger than 8 MiB";
        // The reason is about the device the link leads to, so the type check has to follow the
        // link.
        QTest::newRow("link to /dev/zero") << "device"
                                           << "it is not a regular file";
    }

    // A preferences or settings file that is no such file is skipped, named
    // in the log, its defaults used; a store keeps its settings beside it (or,
    // when that one is refused too, in a file of this run), never in it.
    void refusedFilesAreNeitherReadNorWritten()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("refused.conf"));
        QVERIFY(makeNoSettingsFile(path, kind));
        // Compared again further down: a store written to this path could have replaced the pipe
        // or link with a regular file, which would change the type bits.
        const mode_t before = modeOf(path);

        QCOMPARE(CSettings::getValueFromIniFile(path, QStringLiteral("key"), QStringLiteral("default")).toString(),
                 QStringLiteral("default"));
        QVERIFY(m_log.text().contains(QStringLiteral("The preferences file %1 is skipped: %2").arg(path, reason)));

        // The name beside it is formed by putting ".replacement" before the suffix: refused.conf
        // becomes refused.replacement.conf in the same folder.
        const QString beside = CSettings::usableStoreFile(path);
        QCOMPARE(beside, folder.filePath(QStringLiteral("refused.replacement.conf")));
        QVERIFY(m_log.text().contains(QStringLiteral("The settings file %1 is skipped: %2").arg(path, reason)));
        {
            // The scope ends the object so that the value is on disk before the file is opened
            // again.
            QSettings store(beside, QSettings::NativeFormat);
            store.setValue(QStringLiteral("key"), QStringLiteral("written"));
        }
        QCOMPARE(QSettings(beside, QSettings::NativeFormat).value(QStringLiteral("key")).toString(),
                 QStringLiteral("written"));
        QCOMPARE(modeOf(beside) & 0777, mode_t(0600));
        QCOMPARE(modeOf(path), before);
        if (kind == QLatin1String("huge"))
            QCOMPARE(QFileInfo(path).size(), qint64(2) << 30);

        // The file beside refused as well: this run's own file, elsewhere.
        const QString second = folder.filePath(QStringLiteral("again.conf"));
        // Both the file and the name that would replace it are refused, so neither can be used and
        // the path returned must lie outside this folder.
        QVERIFY(makeNoSettingsFile(second, kind));
        QVERIFY(makeNoSettingsFile(folder.filePath(QStringLiteral("again.replacement.conf")), kind));
        const QString session = CSettings::usableStoreFile(second);
        QVERIFY(!session.isEmpty());
        QVERIFY(!session.startsWith(folder.path()));
    }

    // The settings files the programs create are only their user's to read,
    // whatever the umask: the store's, and Qt's own (the file dialogs'
    // history), which is tightened when it was made readable to others.
    void settingsFilesAreTheUsersOnly()
    {
        // Umask 022 would let a new file become 0644, so a mode of 0600 can only come from the
        // code that creates it.
        const mode_t previous = ::umask(022);
        {
            CSettings settings;
            settings.setValue(QStringLiteral("modeCheck"), 1);
            settings.sync();
        }
        QCOMPARE(modeOf(CSettings::storeFilePath()) & 0777, mode_t(0600));
        const QString qtFile = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                               + QStringLiteral("/QtProject.conf");
        // First case, no file yet: the guard has to create it, since modeOf gives 0 for a missing
        // file and the comparison would fail.
        QFile::remove(qtFile);
        CSettings::guardQtSettingsFile();
        QCOMPARE(modeOf(qtFile) & 0777, mode_t(0600));
        // Second case, a file that already exists with mode 0644: the guard has to take the read
        // rights of group and others away.
        QVERIFY(QFile::setPermissions(qtFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                  | QFileDevice::ReadOther));
        CSettings::guardQtSettingsFile();
        QCOMPARE(modeOf(qtFile) & 0777, mode_t(0600));
        ::umask(previous);
    }

private:
    // One capture serves the whole run, so its text can also hold messages from earlier tests; the
    // checks therefore look for paths or reasons of their own.
    QovTest::CLogCapture m_log{QStringLiteral("tst_settings")};
};

QOV_TEST_GUILESS_MAIN(CSettingsTest)
#include "tst_settings.moc"
