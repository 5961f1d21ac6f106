/*
 * Checks encrypted preset packs from opening a file to installing it, looking up its presets,
 * refusing unsuitable or repeated packs and loading stored ones at start-up. makePack turns a list
 * of entry names and contents into an archive, which a test opens directly as a PresetPack or
 * hands to a PresetPackManager; the returned result, the signals and the files left in the pack
 * storage are then compared. That storage is emptied before each test or data row, because
 * installed packs would otherwise be found by the next one. Home, temporary and data folders lie
 * inside one another so that a single search finds whatever was written, and the log is captured
 * throughout so that it can be searched for passwords.
 */
#include <logCapture.h>
#include <qovTestSupport.h>

#include "presetTestFiles.h"

#include <vqPresets/presetPack.h>
#include <vqPresets/presetPackManager.h>
#include <vqPresets/presetUtils.h>

#include <keys/xmlVocabulary.h>
#include <storageLocation/storageLocation.h>

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>

using namespace PresetTestFiles;

using PackEntries = QList<QPair<QString, QByteArray>>;

namespace {

// Refuses one identifier; stops after a number of presets when asked.
class CRefusingCallback : public PresetReaderCallback
{
public:
    explicit CRefusingCallback(const QString& refused)
        : m_refused(refused)
    {
    }
    // An empty identifier is refused as well, whatever m_refused holds.
    bool accept(const QString& id) override { return !id.isEmpty() && id != m_refused; }

private:
    QString m_refused;
};

// The single Exposure value of 0.5 is what the lookup test reads back through the installed pack.
QByteArray packPreset(const QString& id, const QString& name)
{
    return presetXml(id, name, 6, param(QStringLiteral("Exposure"), QStringLiteral("0.5")));
}

} // namespace

// Each test that installs packs makes its own manager, so the loaded packs end with the test. What
// carries over is the storage folder, the pack counter and the captured log.
class TestPresetPacks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void packMadeWithThePasswordOpensAndInstalls();
    void passwordComesFromTheSetting();
    void openCases_data();
    void openCases();
    void zipSlipEntriesAreRefused();
    void duplicatePacks();
    void startUpKeepsPacksThatFailToOpen();

private:
    // The default password is evaluated at each call, so a pack is made with the password in force
    // at that moment. An empty path comes back if the archive could not be made.
    QString makePack(const QString& fileName, const PackEntries& entries,
                     const QString& password = PresetPack::password());

    QString m_home;
    QString m_sources;
    // Is not reset between tests, so each pack gets a staging folder of its own, even though the
    // staging folders themselves are not cleared by init.
    int m_packCount = 0;
    QovTest::CLogCapture m_log{QStringLiteral("tst_presetPacks")};
};

void TestPresetPacks::initTestCase()
{
    m_log.start();
    m_home = QDir::homePath();
    // Temporary folders of the pack reader land below HOME, where the test
    // can see everything that was written.
    QDir().mkpath(m_home + QStringLiteral("/tmp"));
    // Qt takes the temporary folder from TMPDIR on Unix, so the variable is set before any pack is
    // opened, and the folder has to exist by then.
    qputenv("TMPDIR", QFile::encodeName(m_home + QStringLiteral("/tmp")));
    QOV_ztnv7::CStorageLocation::setDataDirectory(m_home + QStringLiteral("/data"));
}

void TestPresetPacks::init()
{
    // Removes and recreates the folder, because the tests compare its complete list of files and
    // copy packs straight into it.
    QDir(QOV_ztnv7::CStorageLocation::packUserStoragePath()).removeRecursively();
    QDir().mkpath(QOV_ztnv7::CStorageLocation::packUserStoragePath());
    m_sources = QovTest::scratchFolder(QStringLiteral("sources"));
}

QString TestPresetPacks::makePack(const QString& fileName, const PackEntries& entries, const QString& password)
{
    const QString path = m_sources + QLatin1Char('/') + fileName;
    const QString staging = m_home + QStringLiteral("/staging%1").arg(++m_packCount);
    if (!makeArchive(path, staging, entries, password))
        return QString();
    return path;
}

void TestPresetPacks::packMadeWithThePasswordOpensAndInstalls()
{
    // A pack encrypted with the pack password is installed, announced and
    // answers the preset lookup; installing the same file again is refused.
    QVERIFY(!PresetPack::password().isEmpty());
    // The description stands between the two presets because its position must not matter, and the
    // second preset ends in .xml to show that both suffixes are read.
    const QString source =
        makePack(QStringLiteral("Pack.presetpack"),
                 {{QStringLiteral("one.preset"), packPreset(QStringLiteral("p1"), QStringLiteral("One"))},
                  {QStringLiteral("Info.xml"), infoXml(QStringLiteral("pack-A"))},
                  {QStringLiteral("two.xml"), packPreset(QStringLiteral("p2"), QStringLiteral("Two"))}});
    QVERIFY(!source.isEmpty());

    PresetPackManager manager;
    // Both spies have to be connected before the installation, or its signals would be missed.
    QSignalSpy loaded(&manager, &PresetPackManager::presetPackLoaded);
    QSignalSpy installed(&manager, &PresetPackManager::presetPackInstalled);
    const PresetImportResult result = manager.installPack(source, nullptr);
    const QString storage = QOV_ztnv7::CStorageLocation::packUserStoragePath();
    QCOMPARE(QovTest::filesBelow(storage), QStringList({QStringLiteral("Pack.presetpack")}));
    // The pack is stored as an exact copy, still encrypted, not as unpacked presets.
    QCOMPARE(QovTest::readFile(storage + QStringLiteral("Pack.presetpack")), QovTest::readFile(source));
    QCOMPARE(result.importedCount, 2);
    // There is one entry for each imported preset, both empty here, so the list matches the count
    // of 2.
    QCOMPARE(result.importedFiles, QStringList({QString(), QString()}));
    QVERIFY(result.failedFiles.isEmpty());
    QCOMPARE(loaded.count(), 1);
    // An install is told apart from a stored pack read at start (the window shows its looks).
    QCOMPARE(installed.count(), 1);
    const PresetPack pack = loaded.first().first().value<PresetPack>();
    QCOMPARE(pack.id(), QStringLiteral("pack-A"));
    QVERIFY(pack.invalidFiles().isEmpty());
    QCOMPARE(pack.files().size(), 2);

    QVERIFY(manager.containsPack(QStringLiteral("pack-A")));
    StringsMap params;
    // The manager is not passed in: the general lookup finds the pack's presets as long as the
    // manager exists.
    QVERIFY(CPresetUtils::findPresetParams(QStringLiteral("p2"), params));
    QCOMPARE(params.value(QStringLiteral("Exposure")), QStringLiteral("0.5"));
    QVERIFY(manager.findPresetParams(QStringLiteral("unknown")).isEmpty());

    QCOMPARE(manager.installPack(source, nullptr).alreadyAvailableFiles, QStringList({source}));
    // The suffix test is case-sensitive.
    const QString upper = m_sources + QStringLiteral("/Upper.PRESETPACK");
    QVERIFY(QFile::copy(source, upper));
    // The pack in this file is already loaded, yet it is reported as failed and not as already
    // available, so the suffix is tested before the identifier.
    const PresetImportResult refused = manager.installPack(upper, nullptr);
    QCOMPARE(refused.failedFiles, QStringList({upper}));
    QVERIFY(refused.alreadyAvailableFiles.isEmpty());
    QCOMPARE(QovTest::filesBelow(storage), QStringList({QStringLiteral("Pack.presetpack")}));
    // The password never reaches the log.
    QVERIFY(!m_log.text().contains(PresetPack::password()));
}

void TestPresetPacks::passwordComesFromTheSetting()
{
    // A pack made with another password opens only once the preferences
    // file names that password.
    const QString source =
        makePack(QStringLiteral("Other.presetpack"),
                 {{QStringLiteral("Info.xml"), infoXml(QStringLiteral("pack-B"))},
                  {QStringLiteral("one.preset"), packPreset(QStringLiteral("b1"), QStringLiteral("One"))}},
                 QStringLiteral("another secret"));
    QVERIFY(!PresetPack(source).open(nullptr));

    const QString preferences = m_home + QStringLiteral("/Preferences.ini");
    {
        // The inner block matters: QSettings writes its changes to disk at the latest when it is
        // destroyed, so the file is complete before anything reads it.
        QSettings ini(preferences, QSettings::IniFormat);
        // "another secret" packed as the setting is stored.
        ini.setValue(QString::fromLatin1(PresetPackXml::kPasswordPreferenceKey),
                     QStringLiteral("0000000e789c4bcccb2fc9482d52284e4d2e4a2d010029fa0598"));
    }
    QOV_ztnv7::CStorageLocation::setPreferencesFilePath(preferences);
    QCOMPARE(PresetPack::password(), QStringLiteral("another secret"));
    // The same file that could not be opened above opens now, and nothing but the setting has
    // changed.
    PresetPack pack(source);
    QVERIFY(pack.open(nullptr));
    QCOMPARE(pack.items().size(), 1);
    // A setting that is not packed text opens nothing, and the text it
    // holds is not logged.
    {
        QSettings ini(preferences, QSettings::IniFormat);
        ini.setValue(QString::fromLatin1(PresetPackXml::kPasswordPreferenceKey), QStringLiteral("plainSecret"));
    }
    // Limits the search to what is logged from here on, so that earlier messages cannot satisfy
    // the check.
    const qsizetype mark = m_log.mark();
    QVERIFY(PresetPack::password().isEmpty());
    const QString logged = m_log.since(mark);
    QVERIFY(logged.contains(QStringLiteral("password setting cannot be read")));
    QVERIFY(!logged.contains(QStringLiteral("plainSecret")));
    // With the file gone the built-in password applies again, which is checked by its length. The
    // following tests make and open their packs with it.
    QFile::remove(preferences);
    QCOMPARE(PresetPack::password().size(), 17);
}

void TestPresetPacks::openCases_data()
{
    QTest::addColumn<PackEntries>("entries");
    // The identifier the callback turns down; when empty, the pack is opened without a callback.
    QTest::addColumn<QString>("refused");
    QTest::addColumn<bool>("opens");
    // -1: not checked (the listing order decides how far the reading got).
    QTest::addColumn<int>("items");
    // One entry per invalid file: its possible labels, separated by '|'.
    QTest::addColumn<QStringList>("invalid");

    const QPair<QString, QByteArray> info{QStringLiteral("Info.xml"), infoXml(QStringLiteral("pk"))};
    const QPair<QString, QByteArray> a{QStringLiteral("a.preset"),
                                       packPreset(QStringLiteral("a"), QStringLiteral("A"))};
    const QPair<QString, QByteArray> b{QStringLiteral("b.preset"),
                                       packPreset(QStringLiteral("b"), QStringLiteral("B"))};

    QTest::newRow("info and two presets") << PackEntries{a, info, b} << QString() << true << 2 << QStringList();
    // A description without an identifier makes the whole pack unusable, but is not itself listed
    // as an invalid file.
    QTest::newRow("info without id") << PackEntries{{QStringLiteral("Info.xml"), QByteArray("<Info name=\"x\"/>")},
                                                    a,
                                                    b}
                                     << QString() << false << -1 << QStringList();
    // One unsuitable file is enough for open to fail, yet the valid preset read beside it stays in
    // the list of items. Labels consist of the pack's file name and the entry name.
    QTest::newRow("a file that is no preset")
        << PackEntries{info, a, {QStringLiteral("readme.txt"), QByteArray("hello")}} << QString() << false << 1
        << QStringList({QStringLiteral("P.presetpack/readme.txt")});
    // Both files hold the same preset. The one read second is the invalid one, and as the listing
    // order is not fixed, either name is accepted.
    QTest::newRow("repeated identifier") << PackEntries{info, a, {QStringLiteral("copy.preset"), a.second}} << QString()
                                         << false << 1
                                         << QStringList(
                                                {QStringLiteral("P.presetpack/a.preset|P.presetpack/copy.preset")});
    QTest::newRow("preset without expert")
        << PackEntries{info,
                       a,
                       {QStringLiteral("c.preset"),
                        presetXml(QStringLiteral("c"), QStringLiteral("C"), 6,
                                  param(QStringLiteral("X"), QStringLiteral("1")), QStringLiteral("expert=\"\""))}}
        << QString() << false << 1 << QStringList({QStringLiteral("P.presetpack/c.preset")});
    // Entries in sub-folders are passed over without being counted as invalid, so the pack still
    // opens, with one item.
    QTest::newRow("sub-folder entries are not read")
        << PackEntries{info, a, {QStringLiteral("deep/er/b.preset"), b.second}} << QString() << true << 1
        << QStringList();
    // The name of the description is case-sensitive: info.xml is treated as an ordinary file and
    // ends up as an invalid one, and the pack is left without a description.
    QTest::newRow("description name in another case")
        << PackEntries{{QStringLiteral("info.xml"), info.second}, a} << QString() << false << 1
        << QStringList({QStringLiteral("P.presetpack/info.xml")});
    // A refusal by the callback has the same effect as a damaged file: the entry is listed as
    // invalid and open fails.
    QTest::newRow("callback refuses a preset") << PackEntries{info, a, b} << QStringLiteral("b") << false << 1
                                               << QStringList({QStringLiteral("P.presetpack/b.preset")});
}

void TestPresetPacks::openCases()
{
    // What makes a pack usable, and which entries are listed as invalid.
    QFETCH(PackEntries, entries);
    QFETCH(QString, refused);
    QFETCH(bool, opens);
    QFETCH(int, items);
    QFETCH(QStringList, invalid);

    // The file name has to stay P.presetpack, as it is the first part of the expected labels.
    PresetPack pack(makePack(QStringLiteral("P.presetpack"), entries));
    CRefusingCallback callback(refused);
    QCOMPARE(pack.open(refused.isEmpty() ? nullptr : &callback), opens);
    if (items >= 0)
        QCOMPARE(pack.items().size(), items);
    QCOMPARE(pack.invalidFiles().size(), invalid.size());
    // Compares position by position, each time against the alternatives of that row; the message
    // names the label that did not fit.
    for (int i = 0; i < invalid.size(); ++i)
        QVERIFY2(invalid.at(i).split(QLatin1Char('|')).contains(pack.invalidFiles().at(i)),
                 qPrintable(pack.invalidFiles().at(i)));
    // Holds for each row, so lookups must also cope with a pack that failed to open.
    QVERIFY(pack.presetParams(QStringLiteral("nothing")).isEmpty());
    QVERIFY(!pack.containsPreset(QStringLiteral("nothing")));
}

void TestPresetPacks::zipSlipEntriesAreRefused()
{
    // Entries climbing out of the extraction folder are skipped: nothing is
    // written outside, and the pack's own presets still install.
    const QString source =
        makePack(QStringLiteral("Hostile.presetpack"),
                 {{QStringLiteral("Info.xml"), infoXml(QStringLiteral("hostile"))},
                  {QStringLiteral("a.preset"), packPreset(QStringLiteral("h1"), QStringLiteral("A"))},
                  {QStringLiteral("../escaped1.preset"), packPreset(QStringLiteral("e1"), QStringLiteral("E1"))},
                  {QStringLiteral("../../escaped2.preset"), packPreset(QStringLiteral("e2"), QStringLiteral("E2"))},
                  {QStringLiteral("x/../../escaped3.preset"), packPreset(QStringLiteral("e3"), QStringLiteral("E3"))}});
    QVERIFY(!source.isEmpty());
    // The staging copies of the hostile entries are not what we look for.
    QDir(m_home + QStringLiteral("/staging%1").arg(m_packCount)).removeRecursively();

    PresetPackManager manager;
    const PresetImportResult result = manager.installPack(source, nullptr);
    QCOMPARE(result.importedCount, 1);
    QVERIFY(!manager.containsPreset(QStringLiteral("e1")));
    // The temporary folder lies below home, so a file written one or two levels above a folder in
    // it would still be found here.
    const QStringList written = QovTest::filesBelow(m_home);
    for (const char* name : {"escaped1.preset", "escaped2.preset", "escaped3.preset"})
        QVERIFY2(written.filter(QLatin1String(name)).isEmpty(), name);
    // The temporary extraction folder is gone.
    QCOMPARE(QDir(m_home + QStringLiteral("/tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestPresetPacks::duplicatePacks()
{
    // A second file with the identifier of a loaded pack is reported as
    // already available, and is not stored.
    const PackEntries entries{{QStringLiteral("Info.xml"), infoXml(QStringLiteral("same"))},
                              {QStringLiteral("a.preset"), packPreset(QStringLiteral("d1"), QStringLiteral("A"))}};
    // The two packs differ in file name only; what makes them duplicates is the identifier in
    // their description.
    const QString first = makePack(QStringLiteral("Pack.presetpack"), entries);
    const QString second = makePack(QStringLiteral("Other.presetpack"), entries);

    PresetPackManager manager;
    QSignalSpy loaded(&manager, &PresetPackManager::presetPackLoaded);
    QCOMPARE(manager.installPack(first, nullptr).importedCount, 1);
    const PresetImportResult result = manager.installPack(second, nullptr);
    // A repeated pack appears in all three lists at once. That nothing was added shows in the
    // count of 0, not in importedFiles.
    QCOMPARE(result.failedFiles, QStringList({second}));
    QCOMPARE(result.importedFiles, QStringList({second}));
    QCOMPARE(result.alreadyAvailableFiles, QStringList({second}));
    QCOMPARE(result.importedCount, 0);
    QCOMPARE(QovTest::filesBelow(QOV_ztnv7::CStorageLocation::packUserStoragePath()),
             QStringList({QStringLiteral("Pack.presetpack")}));
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(manager.packs().size(), 1);

    // Adding results sums the counts, 2 + 0 = 2, and appends the lists, while the pack flag
    // already set on the left stays set.
    PresetImportResult merged;
    merged.packImport = true;
    merged.importedCount = 2;
    merged += result;
    QCOMPARE(merged.importedCount, 2);
    QVERIFY(merged.packImport);
    QCOMPARE(merged.failedFiles, QStringList({second}));
}

void TestPresetPacks::startUpKeepsPacksThatFailToOpen()
{
    // At start-up a damaged pack and a repeated pack are reported and stay
    // in the user's storage; the good pack is loaded; a killed install's
    // staging folder is removed.
    const QString storage = QOV_ztnv7::CStorageLocation::packUserStoragePath();
    const PackEntries entries{{QStringLiteral("Info.xml"), infoXml(QStringLiteral("good"))},
                              {QStringLiteral("a.preset"), packPreset(QStringLiteral("g1"), QStringLiteral("A"))}};
    // Copied straight into the storage, past installPack, to look like packs left from an earlier
    // session.
    QVERIFY(
        QFile::copy(makePack(QStringLiteral("Good.presetpack"), entries), storage + QStringLiteral("Good.presetpack")));
    QVERIFY(QFile::copy(makePack(QStringLiteral("Again.presetpack"), entries),
                        storage + QStringLiteral("Again.presetpack")));
    QVERIFY(QovTest::writeFile(storage + QStringLiteral("Broken.presetpack"), QByteArray("not a zip archive")));
    // What an install killed half-way left in its staging folder.
    QVERIFY(QDir().mkpath(storage + QStringLiteral(".installing-x1Y2z3")));
    // This is a good pack with the same identifier. Were the staging folder read like the storage
    // itself, it would count as a further failure and the list below would have three entries.
    QVERIFY(QFile::copy(makePack(QStringLiteral("Half.presetpack"), entries),
                        storage + QStringLiteral(".installing-x1Y2z3/Half.presetpack")));

    PresetPackManager manager;
    QSignalSpy installed(&manager, &PresetPackManager::presetPackInstalled);
    QStringList failed = manager.loadPresetPacks(nullptr);
    // Packs loaded at start-up are not announced as installed.
    QCOMPARE(installed.count(), 0);
    failed.sort();
    QCOMPARE(failed.size(), 2);
    // Good and Again hold the same pack, and the order of reading decides which one is reported as
    // repeated. So just the broken file is looked for by name, and the other failure is covered by
    // the count of 2.
    QVERIFY(failed.contains(storage + QStringLiteral("Broken.presetpack")));
    QCOMPARE(manager.packs().size(), 1);
    QVERIFY(manager.containsPreset(QStringLiteral("g1")));
    for (const char* name : {"Good.presetpack", "Again.presetpack", "Broken.presetpack"})
        QVERIFY2(QFileInfo::exists(storage + QLatin1String(name)), name);
    QVERIFY(!QFileInfo::exists(storage + QStringLiteral(".installing-x1Y2z3")));
}

// As the test class is declared in this source file, its moc output is included right after the
// main function.
QOV_TEST_GUILESS_MAIN(TestPresetPacks)
#include "tst_presetPacks.moc"
