/*
 * Checks how storage paths are worked out, created and protected, using real folders, a written
 * Preferences.ini and changed environment variables. Most slots write a preferences file, pass it
 * to CStorageLocation::initializeFromPreferencesFile and then compare the static getters and the
 * modes on disk with what the file asked for. CStorageLocation keeps its state for the whole
 * process, so a value set in one slot is still there in the next. Qt Test runs the slots in
 * declaration order: the checks on unset values must stay first, and no slot before cachedFolders
 * may call a getter that slot tests.
 */
#include <qovTestSupport.h>

#include <storageLocation/processStart.h>
#include <storageLocation/storageLocation.h>

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>

#include <stdexcept>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace QOV_ztnv7;

namespace {

// Built afresh on each call, because GenericDataLocation follows XDG_DATA_HOME and HOME, which
// some slots change. A stored copy would go on naming the old home folder.
QString productFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Qov_Labs/Qov Tintora 7/");
}

// The QSettings object writes its pending values when it is destroyed on return, so the file is on
// disk before the caller passes the path on. Keys already in that file stay: a second call for the
// same folder adds to the first one's values instead of replacing them.
QString writePreferences(const QString& folder, const QVariantMap& values)
{
    const QString path = QDir(folder).filePath(QStringLiteral("Preferences.ini"));
    QSettings ini(path, QSettings::IniFormat);
    // A key such as GlobalSettings/DataDirectory becomes the entry DataDirectory in the section
    // GlobalSettings of the ini file.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ini.setValue(it.key(), it.value());
    return path;
}

// An environment variable set (or, given a null text, unset) while it lives.
class CEnvironmentValue
{
public:
    // The old state is read in the initialiser list, before the body changes the variable. Null
    // and empty differ here: QByteArray() removes the variable, while QByteArray("") leaves it set
    // to an empty text.
    CEnvironmentValue(const char* name, const QByteArray& value)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // Whether the variable was set is tested apart from its old text, so one that was set but
    // empty comes back empty and one that was unset is removed again.
    ~CEnvironmentValue()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char* m_name;
    bool m_wasSet;
    QByteArray m_old;
};

// The home folder the password database names, when it is one a program may use.
QString passwordDatabaseHome()
{
    // getpwuid returns null when the user has no entry, and otherwise points to storage that a
    // later call may overwrite. Decoding pw_dir into a QString takes a copy at once.
    const passwd* entry = ::getpwuid(::geteuid());
    const QString home = entry && entry->pw_dir ? QFile::decodeName(entry->pw_dir) : QString();
    // An empty home fails the absolute path test, so a missing entry also ends as a null QString.
    // Cleaning the path first makes forms such as "//." count as the root folder too.
    return QDir::isAbsolutePath(home) && QDir::cleanPath(home) != QLatin1String("/") && QFileInfo(home).isDir()
               ? home
               : QString();
}

// Returns the permission bits with the set-id and sticky bits, without the file type. A failed
// stat gives 0, which can't equal the 0700 or 0755 expected by the callers, so a missing folder
// fails the comparison.
mode_t modeOf(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(0);
}

} // namespace

// The cached folders keep the first value they see, so the order of the
// slots below matters: uncached behaviour first, cache checks after.
class CStorageLocationTest : public QObject
{
    Q_OBJECT
private slots:
    // Before start-up every current value is unset: getters throw, logInformation does not.
    void gettersThrowBeforeInitialisation()
    {
        // Each row pairs a call with the exact text its exception must carry. The calls sit in
        // lambdas so that they run inside the try block of the loop and not while the table is
        // built.
        const struct
        {
            std::function<void()> call;
            const char* message;
        } rows[] = {
            {[] { CStorageLocation::getCurrentPreferencesFilePath(); }, "Preferences file path not set"},
            {[] { CStorageLocation::getCurrentDataDirectory(); }, "Data directory is not set"},
            {[] { CStorageLocation::dataLocation(QStringLiteral("X"), CStorageLocation::GetPathOnly); },
             "Data directory is not set"},
            {[] { CStorageLocation::getCafDbFilePathCurrent(); }, "CafDb file path not set"},
            {[] { CStorageLocation::getCafModulesPathCurrent(); }, "CafData path not set"},
        };
        for (const auto& row : rows) {
            try {
                row.call();
                // Reached only when the call did not throw; it names the row by its message and
                // ends the slot.
                QFAIL(row.message);
            } catch (const std::runtime_error& error) {
                QCOMPARE(QString::fromUtf8(error.what()), QString::fromUtf8(row.message));
            }
        }
        CStorageLocation::logInformation();
    }

    // An empty preferences path is stored, the product folder is created, then it throws.
    void emptyPreferencesPathThrowsAfterCreatingProductFolder()
    {
        // The product folder must not exist yet, or its presence after the throw would prove
        // nothing. A slot that initialises the storage therefore can't be moved ahead of this one.
        QVERIFY(!QDir(productFolder()).exists());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, CStorageLocation::initializeFromPreferencesFile(QString()));
        QVERIFY(QDir(productFolder()).exists());
    }

    // HOME names the home folder: an unset or empty one is taken from the
    // password database; one that is no absolute existing folder, or the root
    // folder, is refused, and so are the user's folders built on it.
    void homeFolderIsSettled_data()
    {
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("settled");
        // Read before any row changes HOME. The expected result of the first two rows depends on
        // the machine: with no usable folder in the password database, both expect a refusal.
        const QString database = passwordDatabaseHome();
        // The null array makes CEnvironmentValue unset HOME, while the empty but non-null one in
        // the next row sets it to nothing.
        QTest::newRow("unset") << QByteArray() << !database.isEmpty() << database;
        QTest::newRow("empty") << QByteArray("") << !database.isEmpty() << database;
        QTest::newRow("the root folder") << QByteArray("/") << false << QString();
        QTest::newRow("the root folder, unclean") << QByteArray("//.") << false << QString();
        QTest::newRow("a relative path") << QByteArray("home/me") << false << QString();
        QTest::newRow("no such folder") << QByteArray("@TMP@/missing") << false << QString();
        QTest::newRow("a file") << QByteArray("@TMP@/file") << false << QString();
        QTest::newRow("a folder") << QByteArray("@TMP@") << true << QStringLiteral("@TMP@");
    }
    void homeFolderIsSettled()
    {
        QFETCH(QByteArray, home);
        QFETCH(bool, usable);
        QFETCH(QString, settled);
        QTemporaryDir folder;
        QVERIFY(QovTest::writeFile(folder.filePath(QStringLiteral("file")), "not a folder"));
        // The temporary folder exists only while a row runs, so the rows carry @TMP@ and it is
        // filled in here. For example "@TMP@/file" becomes the path of the plain file written just
        // above.
        home.replace("@TMP@", QFile::encodeName(folder.path()));
        settled.replace(QStringLiteral("@TMP@"), folder.path());
        // Without XDG_DATA_HOME the data folder is found from HOME alone.
        const CEnvironmentValue noDataHome("XDG_DATA_HOME", QByteArray());
        const CEnvironmentValue homeValue("HOME", home);
        QString problem;
        QCOMPARE(ProcessStart::settleHomeFolder(&problem), usable);
        // The problem text must be filled exactly when the home folder is refused, so a caller can
        // show it whenever the result is false.
        QCOMPARE(problem.isEmpty(), usable);
        if (usable) {
            // Settling writes its result back to the environment: with HOME unset or empty, the
            // variable must afterwards hold the password database's folder, and QStandardPaths
            // then builds on it.
            QCOMPARE(QFile::decodeName(qgetenv("HOME")), settled);
            const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
            QVERIFY2(data.startsWith(settled + QLatin1Char('/')), qPrintable(data));
            QCOMPARE(CStorageLocation::dataLocationInUserFolder(QStringLiteral("Other"), false),
                     data + QStringLiteral("/Qov_Labs/Other/"));
        } else {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                     CStorageLocation::dataLocationInUserFolder(QStringLiteral("Other"), false));
        }
    }

    // Every folder made for the program's files is the user's alone (0700),
    // the missing folders above it too, whatever the umask; folders that were
    // there keep their mode.
    void madeFoldersArePrivate()
    {
        QTemporaryDir folder;
        // These flags add up to 0755. QTemporaryDir makes its folder 0700, so without opening it
        // first, a folder that kept its mode could not be told from one that was wrongly
        // tightened.
        const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                              | QFileDevice::ReadOther | QFileDevice::ExeOther;
        QVERIFY(QFile::setPermissions(folder.path(), open));
        const QString home = folder.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkdir(home));
        QVERIFY(QFile::setPermissions(home, open));
        // With a umask of 022 a plain mkdir gives 0755, so the 0700 checked below can only come
        // from a mode chosen by the storage code. The umask belongs to the whole process and is
        // put back after the folders are made.
        const mode_t umask = ::umask(022);
        const CEnvironmentValue homeValue("HOME", QFile::encodeName(home));
        const QString userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        // The data folder must lie below the new home folder and be missing, so that every level
        // of it is made during this slot. The loop that climbs back to home also relies on this:
        // from any other start it would never meet its end.
        QVERIFY2(userData.startsWith(home + QLatin1Char('/')) && !QFileInfo::exists(userData), qPrintable(userData));
        const QString data = folder.filePath(QStringLiteral("made/a/b"));
        CStorageLocation::initializeFromPreferencesFile(
            writePreferences(folder.path(), {{QStringLiteral("GlobalSettings/DataDirectory"), data}}));
        // Asked for through dataLocation and not loggerFilesPath, which would fix its folder here
        // for the rest of the process and make cachedFolders fail on its Logs/ row.
        const QString logs = CStorageLocation::dataLocation(QStringLiteral("Logs"), CStorageLocation::CreateIfNotExists);
        const QString saves =
            CStorageLocation::dataLocation(QStringLiteral("PendingSaves/x"), CStorageLocation::CreateIfNotExists);
        ::umask(umask);
        QCOMPARE(CStorageLocation::getCurrentDataDirectory(), data + QLatin1Char('/'));
        // Every level from the home folder down to the product folder, and the data folder's.
        QStringList made;
        // Climbs one parent at a time and stops before home itself. With the usual data folder
        // .local/share it collects "Qov Tintora 7", "Qov_Labs", "share" and ".local".
        for (QString level = userData + QStringLiteral("/Qov_Labs/Qov Tintora 7"); level != home;
             level = QFileInfo(level).path())
            made << level;
        // Nothing in this slot asks for Modules: initialising from the preferences makes it.
        // PendingSaves is only a step on the way to PendingSaves/x, yet must be as private as the
        // last level.
        for (const char* level : {"made", "made/a", "made/a/b", "made/a/b/Modules", "made/a/b/Logs",
                                  "made/a/b/PendingSaves", "made/a/b/PendingSaves/x"})
            made << folder.filePath(QString::fromLatin1(level));
        for (const QString& path : made)
            QVERIFY2(modeOf(path) == 0700, qPrintable(path));
        QCOMPARE(modeOf(logs), mode_t(0700));
        QCOMPARE(modeOf(saves), mode_t(0700));
        // What was there keeps its mode.
        QCOMPARE(modeOf(home), mode_t(0755));
        // Still 0755 although home, made and the preferences file were all created inside it.
        QCOMPARE(modeOf(folder.path()), mode_t(0755));
    }

    // The default preferences file sits in the per-user product folder.
    void defaultPreferencesFile()
    {
        QCOMPARE(CStorageLocation::getDefaultPreferencesFilePath(),
                 productFolder() + QStringLiteral("Preferences.ini"));
        QCOMPARE(CStorageLocation::dataLocationInUserFolder(QStringLiteral("Other"), false),
                 QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                     + QStringLiteral("/Qov_Labs/Other/"));
        // The false argument asks for the path only, so the call above must not have left a folder
        // behind.
        QVERIFY(!QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                      + QStringLiteral("/Qov_Labs/Other"))
                     .exists());
    }

    // The data folder from the preferences file: missing, empty, refused or accepted.
    void dataDirectoryFromPreferences_data()
    {
        QTest::addColumn<QVariant>("configured");
        QTest::addColumn<QString>("expected");
        // An invalid QVariant means the key is not written at all, unlike the next row, where it
        // is written with an empty text.
        QTest::newRow("missing key") << QVariant() << productFolder();
        QTest::newRow("empty value") << QVariant(QString()) << productFolder();
        QTest::newRow("relative folder refused") << QVariant(QStringLiteral("relative/data")) << productFolder();
        // @FILE@ stands for a plain file, so no folder can be made below it and the data folder
        // falls back to the product folder.
        QTest::newRow("folder under a file refused") << QVariant(QStringLiteral("@FILE@/data")) << productFolder();
        QTest::newRow("the root folder refused") << QVariant(QStringLiteral("/")) << productFolder();
        QTest::newRow("a system folder refused") << QVariant(QStringLiteral("/proc/qov")) << productFolder();
        // Giving a folder to another owner needs root, so this row exists only in a run as root,
        // and the chown in the test body has the same condition.
        if (::geteuid() == 0)
            QTest::newRow("another user's folder refused")
                << QVariant(QStringLiteral("@FOREIGN@/data")) << productFolder();
        QTest::newRow("new absolute folder created")
            << QVariant(QStringLiteral("@TMP@/made/here")) << QStringLiteral("@TMP@/made/here/");
        // The path is cleaned as text before the folder is made: "//x/../y/" becomes "/y/", and x
        // need not exist.
        QTest::newRow("unclean absolute folder")
            << QVariant(QStringLiteral("@TMP@//x/../y/")) << QStringLiteral("@TMP@/y/");
    }
    void dataDirectoryFromPreferences()
    {
        QFETCH(QVariant, configured);
        QFETCH(QString, expected);
        QTemporaryDir folder;
        QFile blocker(folder.filePath(QStringLiteral("plainFile")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString foreign = folder.filePath(QStringLiteral("foreign"));
        QVERIFY(QDir().mkpath(foreign));
        if (::geteuid() == 0)
            QCOMPARE(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        // Takes its text by value, so the fetched row stays unchanged and the same function serves
        // the configured and the expected path. A path without placeholders, such as /proc/qov,
        // passes through as it is.
        const auto expand = [&](QString text) {
            return text.replace(QStringLiteral("@FOREIGN@"), foreign)
                .replace(QStringLiteral("@TMP@"), folder.path())
                .replace(QStringLiteral("@FILE@"), blocker.fileName());
        };
        QVariantMap values;
        if (configured.isValid())
            values.insert(QStringLiteral("GlobalSettings/DataDirectory"), expand(configured.toString()));
        CStorageLocation::initializeFromPreferencesFile(writePreferences(folder.path(), values));
        QCOMPARE(CStorageLocation::getCurrentDataDirectory(), expand(expected));
        // Also holds for the refused rows: the fallback folder must exist, not merely be named.
        QVERIFY(QDir(expand(expected)).exists());
    }

    // A relative preferences path is made absolute and clean.
    void preferencesPathIsCanonicalised()
    {
        QTemporaryDir folder;
        const QString path = writePreferences(folder.path(), {{QStringLiteral("GlobalSettings/Other"), 1}});
        QDir::setCurrent(folder.path());
        // The folder sub does not exist, so the ".." has to be removed from the text and can't be
        // resolved on disk.
        CStorageLocation::initializeFromPreferencesFile(QStringLiteral("./sub/../Preferences.ini"));
        // The expected path has its symbolic links resolved, because the current folder is
        // reported that way by the system. The two would differ where the temporary folder is
        // reached through a link.
        QCOMPARE(CStorageLocation::getCurrentPreferencesFilePath(), QFileInfo(path).canonicalFilePath());
    }

    // Calibration defaults live in the data folder's Modules folder; the file can override them.
    void calibrationPaths()
    {
        QTemporaryDir folder;
        CStorageLocation::initializeFromPreferencesFile(
            writePreferences(folder.path(), {{QStringLiteral("GlobalSettings/DataDirectory"), folder.path()}}));
        const QString modules = folder.path() + QStringLiteral("/Modules/");
        QCOMPARE(CStorageLocation::getCafModulesPathDefault(), modules);
        QCOMPARE(CStorageLocation::getCafDbFilePathDefault(), modules + QStringLiteral("CAFList.db"));
        // With no CAF keys in the file, the current values are the defaults.
        QCOMPARE(CStorageLocation::getCafDbFilePathCurrent(), modules + QStringLiteral("CAFList.db"));
        QCOMPARE(CStorageLocation::getCafModulesPathCurrent(), modules);
        QVERIFY(QDir(modules).exists());

        // Goes to the same Preferences.ini, so the DataDirectory entry from the first call is
        // still in it and only the CAF keys are new. Neither path exists, and both come back
        // exactly as written: no trailing slash is added to /x/mods.
        CStorageLocation::initializeFromPreferencesFile(
            writePreferences(folder.path(), {{QStringLiteral("CAF/CafDbFilePath"), QStringLiteral("/x/db.db")},
                                             {QStringLiteral("CAF/CafModulesPath"), QStringLiteral("/x/mods")}}));
        QCOMPARE(CStorageLocation::getCafDbFilePathCurrent(), QStringLiteral("/x/db.db"));
        QCOMPARE(CStorageLocation::getCafModulesPathCurrent(), QStringLiteral("/x/mods"));
    }

    // The newest installed sister product wins; none gives an empty path.
    void sisterProductModules()
    {
        QCOMPARE(CStorageLocation::cafDataPathOfLensaroLatestVersion(), QString());
        const QString root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                             + QStringLiteral("/Qov_Labs/");
        QDir().mkpath(root + QStringLiteral("Qov Lens Aro 9/Modules"));
        // The same call gave an empty path a moment ago, so the search runs again each time. The
        // two folders also spell the product name differently, "Lens Aro" and "Lensaro", and both
        // must be recognised.
        QCOMPARE(CStorageLocation::cafDataPathOfLensaroLatestVersion(),
                 root + QStringLiteral("Qov Lens Aro 9/Modules/"));
        QDir().mkpath(root + QStringLiteral("Qov Lensaro 10/Modules"));
        QCOMPARE(CStorageLocation::cafDataPathOfLensaroLatestVersion(),
                 root + QStringLiteral("Qov Lensaro 10/Modules/"));
    }

    // Program files are located beside the executable, missing or not.
    void programFiles()
    {
        const QString exeDir = QDir::cleanPath(QCoreApplication::applicationDirPath());
        QCOMPARE(CStorageLocation::getExecutableDir(), exeDir);
        QCOMPARE(CStorageLocation::lsnGPAPath(true), exeDir + QStringLiteral("/lsn.gpa"));
        // Repeated on purpose: a second look-up of a file must give the same path as the first.
        QCOMPARE(CStorageLocation::lsnGPAPath(true), exeDir + QStringLiteral("/lsn.gpa"));
        QCOMPARE(CStorageLocation::featureTogglePath(false), exeDir + QStringLiteral("/HN7.lua"));
        QCOMPARE(CStorageLocation::framePackPath(true), exeDir + QStringLiteral("/Resources/Frames.lua"));
        QCOMPARE(CStorageLocation::texturesPackPath(true), exeDir + QStringLiteral("/Resources/Textures.lua"));
        QCOMPARE(CStorageLocation::defectsPackPath(), exeDir + QStringLiteral("/Resources/Defects.lua"));
        // Unlike the files above, a missing camera modules folder gives an empty path and not the
        // place where it would be.
        QCOMPARE(CStorageLocation::cameraModulesFolderPath(), QString());
        QCOMPARE(CStorageLocation::getTimeMachineImagesDir().path(), exeDir + QStringLiteral("/TimeMachine/images"));
    }

    // Data-folder sub-folders are created at first use and then fixed; only
    // Presets and the crash temp folder come back when deleted.
    void cachedFolders()
    {
        QTemporaryDir folder;
        // The getters below take their folder from the data directory at their first call, so it
        // has to be set before the loop.
        CStorageLocation::initializeFromPreferencesFile(
            writePreferences(folder.path(), {{QStringLiteral("GlobalSettings/DataDirectory"), folder.path()}}));
        const QString data = folder.path() + QLatin1Char('/');
        const struct
        {
            // The getters return references to stored strings, which is why the table needs this
            // pointer type.
            const QString& (*getter)();
            const char* name;
        } rows[] = {
            {&CStorageLocation::diskCacheLocation, "DiskCache/"},
            {&CStorageLocation::packUserStoragePath, "PresetPack/"},
            {&CStorageLocation::favoritePresetPath, "Favorite/"},
            {&CStorageLocation::customColorsPath, "CustomColors/"},
            {&CStorageLocation::getPresetDir, "Presets/"},
            {&CStorageLocation::loggerFilesPath, "Logs/"},
            {&CStorageLocation::crashFilesPath, "CrashReports/"},
            {&CStorageLocation::crashTempFilesPath, "CrashReports/temp/"},
        };
        const mode_t umask = ::umask(022);
        for (const auto& row : rows) {
            // The first call both creates the folder and fixes its path, so the mode can be read
            // straight after. CrashReports/ comes before CrashReports/temp/, so each is checked as
            // it is made.
            QCOMPARE(row.getter(), data + QString::fromLatin1(row.name));
            QVERIFY2(modeOf(row.getter()) == 0700, row.name);
        }
        ::umask(umask);

        // Two folders are deleted to show both behaviours: getPresetDir makes its folder again,
        // while diskCacheLocation returns the remembered path and leaves the folder missing.
        QVERIFY(QDir(data + QStringLiteral("Presets")).removeRecursively());
        QVERIFY(QDir(data + QStringLiteral("DiskCache")).removeRecursively());
        QCOMPARE(CStorageLocation::getPresetDir(), data + QStringLiteral("Presets/"));
        QVERIFY(QDir(data + QStringLiteral("Presets")).exists());
        QCOMPARE(CStorageLocation::diskCacheLocation(), data + QStringLiteral("DiskCache/"));
        QVERIFY(!QDir(data + QStringLiteral("DiskCache")).exists());

        // A later data folder moves dataLocation but not the cached folders.
        QTemporaryDir other;
        CStorageLocation::setDataDirectory(other.path());
        QCOMPARE(CStorageLocation::diskCacheLocation(), data + QStringLiteral("DiskCache/"));
        // dataLocation builds its path from the current data folder on every call and adds no
        // trailing slash, whereas the cached getters end in one.
        QCOMPARE(CStorageLocation::dataLocation(QStringLiteral("DiskCache"), CStorageLocation::GetPathOnly),
                 other.path() + QStringLiteral("/DiskCache"));

        QCOMPARE(CStorageLocation::commonLocation(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                                         + QStringLiteral("/Qov Tintora 7"));
        QVERIFY(QDir(CStorageLocation::commonLocation()).exists());
    }

    // The single-instance folder is private to the user.
    void sessionFolderIsPrivate()
    {
        const QFileInfo info(CStorageLocation::sessionSingleAppDirectory());
        QVERIFY(info.isDir());
        // Masked to the read and write bits of group and others, the permissions must leave
        // nothing.
        QCOMPARE(
            info.permissions()
                & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup | QFileDevice::WriteGroup),
            QFileDevice::Permissions());
    }

    // Without XDG_RUNTIME_DIR, when the shared fallback folder is not ours to use, the folder is
    // still a private one of the user's own, the same from every current folder, and never the
    // current folder.
    void sessionFolderFallback_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::newRow("a file in its place") << QStringLiteral("file");
        if (::geteuid() == 0)
            QTest::newRow("owned by another user") << QStringLiteral("foreign");
    }
    void sessionFolderFallback()
    {
        QFETCH(QString, blocker);
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray temporary = qgetenv("TMPDIR");
        // Qt takes its temporary folder from TMPDIR, and without XDG_RUNTIME_DIR its runtime
        // folder is "runtime-" plus the user name inside that. Pointing TMPDIR at a scratch folder
        // lets the test occupy this exact path without touching the real one.
        const QString tmp = QovTest::scratchFolder(QStringLiteral("tmp"));
        qputenv("TMPDIR", QFile::encodeName(tmp));
        qunsetenv("XDG_RUNTIME_DIR");
        const QString shared = tmp + QStringLiteral("/runtime-")
                               + QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
        if (blocker == QLatin1String("file")) {
            QVERIFY(QovTest::writeFile(shared, "not a folder"));
        } else {
            QVERIFY(QDir().mkpath(shared));
            // Changing the owner works only as root, which is also the condition for the row that
            // leads here.
            QCOMPARE(::chown(QFile::encodeName(shared).constData(), 65534, 65534), 0);
        }

        const QString first = CStorageLocation::sessionSingleAppDirectory();
        const QString current = QDir::currentPath();
        // The second call runs from another current folder, so a fallback that depended on a
        // relative path would give a different result from the first.
        QDir::setCurrent(QovTest::scratchFolder(QStringLiteral("elsewhere")));
        const QString second = CStorageLocation::sessionSingleAppDirectory();
        // The current folder and the variables are written back before the checks, because a
        // failing QVERIFY leaves the slot at once.
        QDir::setCurrent(current);
        qputenv("XDG_RUNTIME_DIR", runtime);
        qputenv("TMPDIR", temporary);

        QVERIFY(!first.isEmpty());
        QCOMPARE(second, first);
        QVERIFY(first != current);
        QVERIFY(first.startsWith(QDir::homePath()));
        const QFileInfo info(first);
        QVERIFY(info.isDir());
        QCOMPARE(info.ownerId(), uint(::geteuid()));
        // On Unix Qt reports the current user's rights a second time through the User flags. With
        // those removed, what remains must be exactly 0700: full access for the owner and nothing
        // for group or others.
        QCOMPARE(info.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
};

QOV_TEST_GUILESS_MAIN(CStorageLocationTest)
#include "tst_storageLocation.moc"
