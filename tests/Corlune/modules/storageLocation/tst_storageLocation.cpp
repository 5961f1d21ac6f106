#include <qovTestSupport.h>

#include <storageLocation/storageLocation.h>

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>

#include <stdexcept>

#include <pwd.h>
#include <unistd.h>

using namespace QOV_ztnv7;

namespace {

QString productFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Qov_Labs/Qov Tintora 7/");
}

QString writePreferences(const QString& folder, const QVariantMap& values)
{
    const QString path = QDir(folder).filePath(QStringLiteral("Preferences.ini"));
    QSettings ini(path, QSettings::IniFormat);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ini.setValue(it.key(), it.value());
    return path;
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
        QVERIFY(!QDir(productFolder()).exists());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, CStorageLocation::initializeFromPreferencesFile(QString()));
        QVERIFY(QDir(productFolder()).exists());
    }

    // The default preferences file sits in the per-user product folder.
    void defaultPreferencesFile()
    {
        QCOMPARE(CStorageLocation::getDefaultPreferencesFilePath(),
                 productFolder() + QStringLiteral("Preferences.ini"));
        QCOMPARE(CStorageLocation::dataLocationInUserFolder(QStringLiteral("Other"), false),
                 QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                     + QStringLiteral("/Qov_Labs/Other/"));
        QVERIFY(!QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                      + QStringLiteral("/Qov_Labs/Other"))
                     .exists());
    }

    // The data folder from the preferences file: missing, empty, refused or accepted.
    void dataDirectoryFromPreferences_data()
    {
        QTest::addColumn<QVariant>("configured");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing key") << QVariant() << productFolder();
        QTest::newRow("empty value") << QVariant(QString()) << productFolder();
        QTest::newRow("relative folder refused") << QVariant(QStringLiteral("relative/data")) << productFolder();
        QTest::newRow("folder under a file refused") << QVariant(QStringLiteral("@FILE@/data")) << productFolder();
        QTest::newRow("the root folder refused") << QVariant(QStringLiteral("/")) << productFolder();
        QTest::newRow("a system folder refused") << QVariant(QStringLiteral("/proc/qov")) << productFolder();
        if (::geteuid() == 0)
            QTest::newRow("another user's folder refused")
                << QVariant(QStringLiteral("@FOREIGN@/data")) << productFolder();
        QTest::newRow("new absolute folder created")
            << QVariant(QStringLiteral("@TMP@/made/here")) << QStringLiteral("@TMP@/made/here/");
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
        QVERIFY(QDir(expand(expected)).exists());
    }

    // A relative preferences path is made absolute and clean.
    void preferencesPathIsCanonicalised()
    {
        QTemporaryDir folder;
        const QString path = writePreferences(folder.path(), {{QStringLiteral("GlobalSettings/Other"), 1}});
        QDir::setCurrent(folder.path());
        CStorageLocation::initializeFromPreferencesFile(QStringLiteral("./sub/../Preferences.ini"));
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
        QCOMPARE(CStorageLocation::getCafDbFilePathCurrent(), modules + QStringLiteral("CAFList.db"));
        QCOMPARE(CStorageLocation::getCafModulesPathCurrent(), modules);
        QVERIFY(QDir(modules).exists());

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
        QCOMPARE(CStorageLocation::lsnGPAPath(true), exeDir + QStringLiteral("/lsn.gpa"));
        QCOMPARE(CStorageLocation::featureTogglePath(false), exeDir + QStringLiteral("/HN7.lua"));
        QCOMPARE(CStorageLocation::framePackPath(true), exeDir + QStringLiteral("/Resources/Frames.lua"));
        QCOMPARE(CStorageLocation::texturesPackPath(true), exeDir + QStringLiteral("/Resources/Textures.lua"));
        QCOMPARE(CStorageLocation::defectsPackPath(), exeDir + QStringLiteral("/Resources/Defects.lua"));
        QCOMPARE(CStorageLocation::cameraModulesFolderPath(), QString());
        QCOMPARE(CStorageLocation::getTimeMachineImagesDir().path(), exeDir + QStringLiteral("/TimeMachine/images"));
    }

    // Data-folder sub-folders are created at first use and then fixed; only
    // Presets and the crash temp folder come back when deleted.
    void cachedFolders()
    {
        QTemporaryDir folder;
        CStorageLocation::initializeFromPreferencesFile(
            writePreferences(folder.path(), {{QStringLiteral("GlobalSettings/DataDirectory"), folder.path()}}));
        const QString data = folder.path() + QLatin1Char('/');
        const struct
        {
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
        for (const auto& row : rows) {
            QCOMPARE(row.getter(), data + QString::fromLatin1(row.name));
            QVERIFY2(QDir(row.getter()).exists(), row.name);
        }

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
        const QString tmp = QovTest::scratchFolder(QStringLiteral("tmp"));
        qputenv("TMPDIR", QFile::encodeName(tmp));
        qunsetenv("XDG_RUNTIME_DIR");
        const QString shared = tmp + QStringLiteral("/runtime-")
                               + QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
        if (blocker == QLatin1String("file")) {
            QVERIFY(QovTest::writeFile(shared, "not a folder"));
        } else {
            QVERIFY(QDir().mkpath(shared));
            QCOMPARE(::chown(QFile::encodeName(shared).constData(), 65534, 65534), 0);
        }

        const QString first = CStorageLocation::sessionSingleAppDirectory();
        const QString current = QDir::currentPath();
        QDir::setCurrent(QovTest::scratchFolder(QStringLiteral("elsewhere")));
        const QString second = CStorageLocation::sessionSingleAppDirectory();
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
        QCOMPARE(info.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
};

QOV_TEST_GUILESS_MAIN(CStorageLocationTest)
#include "tst_storageLocation.moc"
