/*
 * Runs preset imports and exports through CPresetImportExport on real files below the home
 * directory, then checks the files written, the signals sent and the messages shown. initTestCase
 * settles the folders once, and init rebuilds the storage and source folders before each test
 * function and each data row, with one user preset, {user}, already stored. Import tests create
 * their input with makeSource and hand the paths straight to the importer. Export tests put the
 * user's answer into a CFakeDialogs first and then call the export slot. Messages are read back
 * with m_messages.take(), which also empties the record for the next step.
 */
#include <modalAnswerer.h>
#include <qovTestSupport.h>

#include "presetTestFiles.h"
#include "presetTestMessages.h"

#include <vqPresets/importPresetResultDialog.h>
#include <vqPresets/presetImportExport.h>
#include <vqPresets/presetPack.h>
#include <vqPresets/presetUtils.h>

#include <storageLocation/storageLocation.h>

#include <sys/stat.h>

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QUuid>

using namespace PresetTestFiles;

namespace {

// Scripted answers for the file dialogs.
class CFakeDialogs : public IPresetFileDialogs
{
public:
    QStringList openFileNames(QWidget*, const QString&, const QString&, const QString&) override { return open; }
    QString saveFileName(QWidget*, const QString&, const QString& proposed, const QString&) override
    {
        // Kept so that a test can check which path the exporter suggests; the answer itself comes
        // from `save` and ignores the suggestion.
        proposedPath = proposed;
        return save;
    }
    QString existingFolder(QWidget*, const QString&, const QString&) override { return folder; }

    QStringList open;
    // Has to be set before the export slot is called, because the dialog answers at once from this
    // field.
    QString save;
    QString proposedPath;
    QString folder;
};

// Builds a preset in format version 6 with the type="Custom" attribute. That attribute matters:
// the import test further down shows that a version 6 preset written without it is rejected as a
// user preset.
QByteArray userPreset(const QString& id, const QString& name)
{
    return presetXml(id, name, 6, param(QStringLiteral("Exposure"), QStringLiteral("1")),
                     QStringLiteral("type=\"Custom\""));
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot ending in _data
// first to fill the table for the test of the same name. makeSource is no slot, so it is not run
// as a test.
class TestPresetImportExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void importShowsTheOutcome_data();
    void importShowsTheOutcome();
    void importedPresetGetsAFreeNameAndANewIdentifier();
    void resultDialogForm();
    void exportAllNaming();
    void exportOnePreset();
    void exportedFileEndsInPreset_data();
    void exportedFileEndsInPreset();

private:
    // Makes the source file of one kind ("valid", "invalid", "newer", "unversioned", "old",
    // "pack", "brokenpack") and returns its path.
    QString makeSource(const QString& kind, const QString& name);

    QString m_sources;
    QString m_presetDir;
    // Number of the last staging folder used for building a pack. It goes up with each archive,
    // giving staging1, staging2 and so on, so two packs do not share a folder.
    int m_staging = 0;
    CRecordedPresetMessages m_messages;
};

// Runs once before the tests. The paths stored here stay the same for the whole run; only the
// contents of the folders change between tests.
void TestPresetImportExport::initTestCase()
{
    QDir().mkpath(QDir::homePath() + QStringLiteral("/tmp"));
    // QDir::tempPath() follows TMPDIR on Unix. With a folder of its own, exportOnePreset can
    // require the temporary folder to hold no files at all after an export, which the shared
    // system folder could not promise.
    qputenv("TMPDIR", QFile::encodeName(QDir::homePath() + QStringLiteral("/tmp")));
    // Set before getPresetDir() is asked, so that the presets and packs of the test are looked up
    // below this data directory.
    QOV_ztnv7::CStorageLocation::setDataDirectory(QDir::homePath() + QStringLiteral("/data"));
    m_presetDir = QOV_ztnv7::CStorageLocation::getPresetDir();
    m_sources = QDir::homePath() + QStringLiteral("/sources");
}

// Qt Test calls this before each test function and, for tests with a table, before each row. Tests
// may therefore leave presets, packs and changed answers behind, but the export target folders are
// not cleared here and a test that needs an empty one empties it itself.
void TestPresetImportExport::init()
{
    for (const QString& folder : {m_presetDir, QOV_ztnv7::CStorageLocation::packUserStoragePath(), m_sources}) {
        // Removing the folder also removes presets and packs stored by the previous test; mkpath
        // then creates it again, since the tests write into it directly.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
    // The user already has a preset named Portra.
    QVERIFY(QovTest::writeFile(m_presetDir + QStringLiteral("Portra.preset"), userPreset("{user}", "Portra")));
    // The result is dropped on purpose: it clears messages a previous test did not collect, so
    // that counts start from zero.
    m_messages.take();
    // exportAllNaming changes both answers, so they are put back to "replace, ask again" here.
    m_messages.overwriteChoice = IPresetMessages::OverwriteAccept;
    m_messages.rememberChoice = false;
}

// Returns an empty string when writing the file or building the archive fails. The loose preset
// kinds return early; a kind that matches none of them ends in the pack branch at the bottom, so a
// misspelt kind yields a pack and not an error.
QString TestPresetImportExport::makeSource(const QString& kind, const QString& name)
{
    const QString preset = m_sources + QLatin1Char('/') + name + QStringLiteral(".preset");
    const QString p = param(QStringLiteral("Exposure"), QStringLiteral("0.3"));
    // The identifier is derived from the name, for example {source-Film}, so valid files of
    // different names do not share one.
    if (kind == QLatin1String("valid"))
        return QovTest::writeFile(preset, presetXml("{source-" + name + "}", name, 6, p, "type=\"Custom\""))
                   ? preset
                   : QString();
    // The version is the current 6, so the only thing wrong here is the Param element, which
    // carries nothing but a name.
    if (kind == QLatin1String("invalid"))
        return QovTest::writeFile(preset, presetXml("{bad}", name, 6, "<Param name=\"x\"/>")) ? preset : QString();
    // Version 7 is one above the 6 used for current presets.
    if (kind == QLatin1String("newer"))
        return QovTest::writeFile(preset, presetXml("{new}", name, 7, p)) ? preset : QString();
    // Written as version 0 first, then the whole attribute is cut out, leading space included. The
    // file thus has no version at all, which the importer treats differently from an old version
    // number.
    if (kind == QLatin1String("unversioned"))
        return QovTest::writeFile(preset, QString::fromUtf8(presetXml("{early}", name, 0, p))
                                              .replace(QStringLiteral(" version=\"0\""), QString())
                                              .toUtf8())
                   ? preset
                   : QString();
    // Version 2 with an additional NoiseActive parameter. The importer accepts it and stores the
    // copy as version 6.
    if (kind == QLatin1String("old"))
        return QovTest::writeFile(preset, presetXml("{old}", name, 2, p + param("NoiseActive", "true"))) ? preset
                                                                                                         : QString();
    const QString pack = m_sources + QLatin1Char('/') + name + QStringLiteral(".presetpack");
    // Plain text under the pack extension, so opening it as an archive fails.
    if (kind == QLatin1String("brokenpack"))
        return QovTest::writeFile(pack, "no archive") ? pack : QString();
    // An existing pack is handed out again unchanged. A row that names pack:Pack both under
    // installedFirst and under files therefore imports the very same file twice, which is what
    // makes the second one a duplicate.
    if (QFileInfo::exists(pack))
        return pack;
    // Each pack holds two presets, a and b, with identifiers made from the pack name, such as
    // Fresh-a and Fresh-b. The import counts presets and not files, so a pack adds two to the
    // total in the messages.
    const bool made = makeArchive(pack, QDir::homePath() + QStringLiteral("/staging%1").arg(++m_staging),
                                  {{QStringLiteral("Info.xml"), infoXml(name)},
                                   {QStringLiteral("a.preset"), presetXml(name + "-a", "A", 6, p, "expert=\"false\"")},
                                   {QStringLiteral("b.preset"), presetXml(name + "-b", "B", 6, p, "expert=\"false\"")}},
                                  PresetPack::password());
    return made ? pack : QString();
}

// Each row lists the files to import and the single message expected for them. The text before the
// first colon of `shown` tells which kind of message it is.
void TestPresetImportExport::importShowsTheOutcome_data()
{
    // Files imported before the import under test; they must go in without failures.
    QTest::addColumn<QStringList>("installedFirst");
    QTest::addColumn<QStringList>("files"); // "kind:name"
    QTest::addColumn<QString>("shown");
    // Expected return value of doImportPresets, which is true only in the rows where nothing
    // failed.
    QTest::addColumn<bool>("noneFailed");

    QTest::newRow("one valid file") << QStringList() << QStringList{"valid:Portra"}
                                    << "information: 1 preset was successfully imported." << true;
    // A single loose preset that fails gets its reason as a plain notice. Once a second file is
    // imported along with it, as in the next row, the failures come up as a list with counts.
    QTest::newRow("one invalid file") << QStringList() << QStringList{"invalid:Bad"}
                                      << "information: Import error: Invalid file format." << false;
    QTest::newRow("valid and invalid") << QStringList() << QStringList{"valid:Portra", "invalid:Bad"}
                                       << "import failures: 1 of 2: sources/Bad.preset" << false;
    QTest::newRow("older version is migrated") << QStringList() << QStringList{"old:Aged", "valid:Film"}
                                               << "information: 2 presets were successfully imported." << true;
    // A preset of a newer format is not one of a previous version.
    QTest::newRow("newer version") << QStringList() << QStringList{"newer:Next"}
                                   << "information: Import error: Invalid file format." << false;
    // Contrast with the row for version 2, which is migrated: a preset without any version is
    // refused, with a message of its own.
    QTest::newRow("no version") << QStringList() << QStringList{"unversioned:Early"}
                                << "information: Presets from previous versions of Qov Tintora cannot be imported."
                                << false;
    QTest::newRow("pack already installed")
        << QStringList{"pack:Pack"} << QStringList{"pack:Pack"}
        << "information: Import error: These presets are already available in Tintora." << false;
    // The duplicate pack decides the message here. The invalid file fails as well, yet the user
    // sees only the notice about presets already available and no list of failed files.
    QTest::newRow("pack, valid, invalid and duplicate")
        << QStringList{"pack:Pack"} << QStringList{"pack:Fresh", "valid:Portra", "invalid:Bad", "pack:Pack"}
        << "information: Import error: These presets are already available in Tintora." << false;
    // The total is 4 for three files: two presets in the new pack, one valid and one invalid
    // preset.
    QTest::newRow("pack, valid and invalid")
        << QStringList() << QStringList{"pack:Fresh", "valid:Portra", "invalid:Bad"}
        << "import failures: 1 of 4: sources/Bad.preset" << false;
    // A broken pack is shown in the failure list even when it is the only file, unlike a single
    // invalid preset. It counts as one, since its contents cannot be counted.
    QTest::newRow("pack that does not open") << QStringList() << QStringList{"brokenpack:Broken"}
                                             << "import failures: 1 of 1: sources/Broken.presetpack" << false;
}

void TestPresetImportExport::importShowsTheOutcome()
{
    // An import of valid, invalid and duplicate files tells the user the
    // outcome the import rules give.
    QFETCH(QStringList, installedFirst);
    QFETCH(QStringList, files);
    QFETCH(QString, shown);
    QFETCH(bool, noneFailed);

    PresetPackManager packs;
    QWidget parent;
    CPresetImportExport importer(packs, &parent, new CFakeDialogs);
    // Splits "kind:name" at the first colon, so "valid:Film" becomes makeSource("valid", "Film").
    // The files are created in the order of the row.
    const auto sources = [this](const QStringList& lines) {
        QStringList paths;
        for (const QString& lineText : lines)
            paths.append(makeSource(lineText.section(QLatin1Char(':'), 0, 0), lineText.section(QLatin1Char(':'), 1)));
        return paths;
    };
    // Uses importFiles, which reports through its result. Were it to show a message as well, the
    // check for exactly one message below would fail.
    if (!installedFirst.isEmpty())
        QCOMPARE(importer.importFiles(sources(installedFirst)).failedFiles, QStringList());

    QCOMPARE(importer.doImportPresets(sources(files)), noneFailed);
    // One entry means that one message was shown, and that it was given the importer's parent
    // widget.
    QCOMPARE(m_messages.parents, QList<QWidget*>{&parent});
    const QStringList messages = m_messages.take();
    QCOMPARE(messages.size(), 1);
    // Cuts the home directory out of the message so that rows can state short paths such as
    // sources/Bad.preset. The storage check that follows takes the base name of each stored file
    // as the pack identifier, so a file left by a failed pack is not known to `packs` and fails
    // the test.
    QCOMPARE(QString(messages.first()).replace(QDir::homePath() + QLatin1Char('/'), QString()), shown);
    // A failed import leaves nothing of its own behind in the storage.
    for (const QString& stored : QDir(QOV_ztnv7::CStorageLocation::packUserStoragePath()).entryList(QDir::Files))
        QVERIFY2(packs.containsPack(QFileInfo(stored).completeBaseName()), qPrintable(stored));
}

void TestPresetImportExport::importedPresetGetsAFreeNameAndANewIdentifier()
{
    // The imported file is numbered beside the user's preset of that name,
    // gets a new identifier and is announced as imported.
    PresetPackManager packs;
    CPresetImportExport importer(packs, nullptr, new CFakeDialogs);
    QSignalSpy appended(&importer, &CPresetImportExport::customPresetAppend);
    QSignalSpy counted(&importer, &CPresetImportExport::customPresetCountChanged);
    // An old preset with the name of the stored one, so that a single import covers both the
    // migration and the name clash.
    const QString source = makeSource(QStringLiteral("old"), QStringLiteral("Portra"));
    const PresetImportResult result = importer.importFiles({source});
    const QString copy = m_presetDir + QStringLiteral("Portra (1).preset");
    QCOMPARE(result.importedFiles, QStringList({copy}));
    QCOMPARE(result.importedCount, 1);
    QCOMPARE(appended.count(), 1);
    // The second argument of the signal is the flag that marks the preset as imported.
    QCOMPARE(appended.first().at(1).toBool(), true);

    QDomDocument document;
    document.setContent(QovTest::readFile(copy));
    const QDomElement preset = document.elementsByTagName(QStringLiteral("Preset")).at(0).toElement();
    // The source has the identifier {old}, which is no UUID and would give a null QUuid. A value
    // that parses proves that the identifier was replaced.
    QVERIFY(QUuid::fromString(preset.attribute(QStringLiteral("id"))).isNull() == false);
    QCOMPARE(preset.attribute(QStringLiteral("version")), QStringLiteral("6"));
    // Only the file name is numbered. The name inside the preset stays as it was in the source.
    QCOMPARE(preset.attribute(QStringLiteral("name")), QStringLiteral("Portra"));
    // The user's own preset can still be found under its identifier, so the import did not replace
    // it.
    QCOMPARE(CPresetUtils::customPresetNameById(QStringLiteral("{user}")), QStringLiteral("Portra"));

    // Importing the same loose file again is no error, unlike a pack: it gets the next free
    // number, (2). The signal spy covers both imports, so just one of the two calls may report a
    // changed count.
    importer.doImportPresets({source});
    QCOMPARE(m_messages.take(), QStringList{"information: 1 preset was successfully imported."});
    QCOMPARE(counted.count(), 1);
    QVERIFY(QFileInfo::exists(m_presetDir + QStringLiteral("Portra (2).preset")));

    // A copy that cannot be read back as a user preset is removed again.
    const QStringList before = QDir(m_presetDir).entryList(QDir::Files);
    // Well formed and of the current version, but without type="Custom", so the failure is found
    // only after the file was copied.
    const QString untyped = m_sources + QStringLiteral("/Untyped.preset");
    QVERIFY(
        QovTest::writeFile(untyped, presetXml("{u}", "Untyped", 6, param(QStringLiteral("X"), QStringLiteral("1")))));
    const PresetImportResult failed = importer.importFiles({untyped});
    QCOMPARE(failed.failedFiles, QStringList({untyped}));
    // Both listings come sorted by name, so equality means that no file was added or lost.
    QCOMPARE(QDir(m_presetDir).entryList(QDir::Files), before);
}

void TestPresetImportExport::resultDialogForm()
{
    // The result dialog lists the failed files in a list of fixed height
    // and ends on its button.
    const QStringList failed{"/a/one.preset", "/b/two.preset"};
    // The second argument is the number of files in the whole import, which gives "2 out of 5" for
    // the two failed ones.
    CImportPresetResultDialog dialog(failed, 5);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Import preset"));
    QCOMPARE(dialog.labelPresets()->text(), QStringLiteral("2 out of 5 files could not be imported."));
    QCOMPARE(dialog.listView()->model()->rowCount(), 2);
    QCOMPARE(dialog.listView()->model()->index(1, 0).data().toString(), failed.at(1));
    QCOMPARE(dialog.listView()->height(), 134);
    QCOMPARE(dialog.listView()->selectionMode(), QAbstractItemView::NoSelection);
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QovTest::CModalAnswerer answerer;
    // Registered before exec(), because exec() blocks in its own event loop until the dialog
    // closes and nothing after it could click the button.
    answerer.handle([&dialog](QDialog*) { dialog.pushButton()->click(); });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
}

void TestPresetImportExport::exportAllNaming()
{
    // Export-all writes <name>.preset, or <name>_<id>.preset beside an
    // existing file, and asks only when that file exists too.
    QVERIFY(QovTest::writeFile(m_presetDir + QStringLiteral("B.preset"), userPreset("{b}", "B")));
    // Together with the preset written by init there are now three to export: A, B and Portra.
    QVERIFY(QovTest::writeFile(m_presetDir + QStringLiteral("A.preset"), userPreset("{a}", "A")));
    const QString target = QDir::homePath() + QStringLiteral("/export");
    // init does not clear this folder, and a file left from an earlier run would change the names
    // chosen below.
    QDir(target).removeRecursively();
    // A foreign file under the first name that preset A would take.
    QVERIFY(QovTest::writeFile(target + QStringLiteral("/A.preset"), "theirs"));

    PresetPackManager packs;
    auto* dialogs = new CFakeDialogs;
    dialogs->folder = target;
    CPresetImportExport exporter(packs, nullptr, dialogs);
    exporter.onExportAllPresets();
    // No question is asked, although A.preset exists: the name with the identifier, A_{a}.preset,
    // is still free.
    QCOMPARE(m_messages.take(), QStringList());
    QCOMPARE(QovTest::readFile(target + QStringLiteral("/A.preset")), QByteArray("theirs"));
    QCOMPARE(QovTest::readFile(target + QStringLiteral("/A_{a}.preset")),
             QovTest::readFile(m_presetDir + QStringLiteral("A.preset")));
    QCOMPARE(QovTest::readFile(target + QStringLiteral("/B.preset")),
             QovTest::readFile(m_presetDir + QStringLiteral("B.preset")));
    QCOMPARE(QovTest::readFile(target + QStringLiteral("/Portra.preset")),
             QovTest::readFile(m_presetDir + QStringLiteral("Portra.preset")));
    QCOMPARE(exporter.lastFolder(), target);

    // Again: A_{a} exists, so the user is asked once; "skip, remember" keeps
    // it, and B_{b} is new and written without asking.
    QVERIFY(QovTest::writeFile(target + QStringLiteral("/A_{a}.preset"), "kept"));
    m_messages.overwriteChoice = IPresetMessages::OverwriteSkip;
    m_messages.rememberChoice = true;
    exporter.onExportAllPresets();
    // Of the three presets only A meets an existing file under both names. B and Portra find just
    // their plain names taken, move on to B_{b} and Portra_{user}, and need no question.
    QCOMPARE(m_messages.take(), QStringList{"overwrite: " + target + QStringLiteral("/A_{a}.preset")});
    QCOMPARE(QovTest::readFile(target + QStringLiteral("/A_{a}.preset")), QByteArray("kept"));
    QVERIFY(QFileInfo::exists(target + QStringLiteral("/B_{b}.preset")));

    // Accepting replaces the file; without "remember" each existing file is asked about.
    m_messages.overwriteChoice = IPresetMessages::OverwriteAccept;
    m_messages.rememberChoice = false;
    exporter.onExportAllPresets();
    // The previous run left A_{a}, B_{b} and Portra_{user} behind, so each of the three presets
    // now raises a question.
    QCOMPARE(m_messages.take().size(), 3);
    QCOMPARE(QovTest::readFile(target + QStringLiteral("/A_{a}.preset")),
             QovTest::readFile(m_presetDir + QStringLiteral("A.preset")));

    // Cancel stops the export at the first question.
    QVERIFY(QovTest::writeFile(target + QStringLiteral("/A_{a}.preset"), "kept"));
    m_messages.overwriteChoice = IPresetMessages::OverwriteCancel;
    exporter.onExportAllPresets();
    // All three suffixed files still exist, so going on after the first answer would have given
    // three questions again.
    QCOMPARE(m_messages.take().size(), 1);
    QCOMPARE(QovTest::readFile(target + QStringLiteral("/A_{a}.preset")), QByteArray("kept"));
}

void TestPresetImportExport::exportOnePreset()
{
    // Exported under another name the file carries that name inside;
    // under its own name it is copied unchanged, replacing an older export.
    PresetPackManager packs;
    auto* dialogs = new CFakeDialogs;
    CPresetImportExport exporter(packs, nullptr, dialogs);
    const QString target = QDir::homePath() + QStringLiteral("/single");
    QDir().mkpath(target);

    // Differs from the preset's own name, so the exporter has to rewrite the name inside the file
    // and cannot simply copy it.
    dialogs->save = target + QStringLiteral("/Warm Tones.preset");
    exporter.onExportPreset(QStringLiteral("{user}"));
    QCOMPARE(m_messages.take(), QStringList());
    QVERIFY2(dialogs->proposedPath.endsWith(QStringLiteral("/Portra.preset")), qPrintable(dialogs->proposedPath));
    QDomDocument document;
    document.setContent(QovTest::readFile(dialogs->save));
    const QDomElement preset = document.elementsByTagName(QStringLiteral("Preset")).at(0).toElement();
    QCOMPARE(preset.attribute(QStringLiteral("name")), QStringLiteral("Warm Tones"));
    // The exported file keeps its identifier; a new one is given on import.
    QCOMPARE(preset.attribute(QStringLiteral("id")), QStringLiteral("{user}"));
    // An export is the user's file where the user chose: the user's usual mode, not the program's
    // private one.
    const mode_t umask = ::umask(022);
    ::umask(umask);
    // umask() can be read only by setting it, hence the pair of calls above that puts the old
    // value straight back. Read access is expected where the mask does not take it away: with 022
    // group and others may both read, with 077 neither may.
    QFileDevice::Permissions readers;
    readers.setFlag(QFileDevice::ReadGroup, !(umask & S_IRGRP));
    readers.setFlag(QFileDevice::ReadOther, !(umask & S_IROTH));
    QCOMPARE(QFile::permissions(dialogs->save) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), readers);
    // The renamed temporary copy is gone.
    QCOMPARE(QDir(QDir::tempPath()).entryList(QDir::Files), QStringList());

    dialogs->save = target + QStringLiteral("/Portra.preset");
    // The fake dialog does not confirm replacing a file, and the empty message list below shows
    // that the exporter does not ask either.
    QVERIFY(QovTest::writeFile(dialogs->save, "older export"));
    exporter.onExportPreset(QStringLiteral("{user}"));
    QCOMPARE(QovTest::readFile(dialogs->save), QovTest::readFile(m_presetDir + QStringLiteral("Portra.preset")));
    QCOMPARE(exporter.lastFolder(), target);
    QCOMPARE(m_messages.take(), QStringList());

    // A file that cannot be written is reported to the user.
    dialogs->save = QDir::homePath() + QStringLiteral("/no such folder/Portra.preset");
    // The target folder was never created, so writing fails. The failure has to reach the user as
    // a warning, because the slot's return value is not looked at.
    exporter.onExportPreset(QStringLiteral("{user}"));
    QCOMPARE(m_messages.take(), QStringList{"warning: The preset could not be exported. Please check that you have "
                                            "the required permissions to the export directory."});
}

// The extension is appended unless the chosen name already ends in it, compared without regard to
// case. The name inside is the written file name without that last extension.
void TestPresetImportExport::exportedFileEndsInPreset_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("nameInside");
    QTest::newRow("no extension") << "Warm" << "Warm.preset" << "Warm";
    // The part after the dot must not be taken for an extension, or the name would lose its ".0".
    QTest::newRow("a dot in the name") << "Kodak 5.0" << "Kodak 5.0.preset" << "Kodak 5.0";
    QTest::newRow("another extension") << "Warm.txt" << "Warm.txt.preset" << "Warm.txt";
    // The capitals are kept in the file name, and no second extension is added.
    QTest::newRow("the extension in capitals") << "Warm.PRESET" << "Warm.PRESET" << "Warm";
    QTest::newRow("its own name") << "Portra.preset" << "Portra.preset" << "Portra";
}

void TestPresetImportExport::exportedFileEndsInPreset()
{
    // Whatever name is chosen, the file written is one the import's filter
    // offers, and the preset inside is named as the file.
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QFETCH(QString, nameInside);
    PresetPackManager packs;
    auto* dialogs = new CFakeDialogs;
    CPresetImportExport exporter(packs, nullptr, dialogs);
    const QString target = QDir::homePath() + QStringLiteral("/named");
    // Emptied first, because the test compares the complete list of files in the folder.
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    dialogs->save = target + QLatin1Char('/') + chosen;
    exporter.onExportPreset(QStringLiteral("{user}"));
    QCOMPARE(m_messages.take(), QStringList());
    // Exactly one file may exist, so a leftover under the name as chosen, without the extension,
    // would also fail here.
    QCOMPARE(QDir(target).entryList(QDir::Files), QStringList{written});
    QDomDocument document;
    QVERIFY(document.setContent(QovTest::readFile(target + QLatin1Char('/') + written)));
    QCOMPARE(document.elementsByTagName(QStringLiteral("Preset")).at(0).toElement().attribute(QStringLiteral("name")),
             nameInside);
}

// The test class is defined in this .cpp file, so its moc code is included after it, below the
// main function.
QOV_TEST_MAIN(TestPresetImportExport)
#include "tst_presetImportExport.moc"
