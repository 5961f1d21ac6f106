#include <qovTestSupport.h>

#include "presetTestFiles.h"

#include <vqPresets/importPresetResultDialog.h>
#include <vqPresets/presetImportExport.h>
#include <vqPresets/presetPack.h>
#include <vqPresets/presetUtils.h>

#include <storageLocation/storageLocation.h>

#include <QApplication>
#include <QDomDocument>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QUuid>
#include <QSignalSpy>
#include <QTimer>

using namespace PresetTestFiles;

namespace {

// Scripted answers for the file dialogs.
class CFakeDialogs : public IPresetFileDialogs
{
public:
    QStringList openFileNames(QWidget*, const QString&, const QString&, const QString&) override { return open; }
    QString saveFileName(QWidget*, const QString&, const QString& proposed, const QString&) override
    {
        proposedPath = proposed;
        return save;
    }
    QString existingFolder(QWidget*, const QString&, const QString&) override { return folder; }
    int confirmOverwrite(QWidget*, const QString& path, bool* remember) override
    {
        asked.append(path);
        *remember = rememberChoice;
        return overwriteChoice;
    }

    QStringList open;
    QString save;
    QString proposedPath;
    QString folder;
    int overwriteChoice = OverwriteAccept;
    bool rememberChoice = false;
    QStringList asked;
};

// What the user was shown: message texts, or "dialog: <label> | <files>".
QStringList shownDuring(const std::function<void()>& action)
{
    QStringList shown;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&shown] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            shown.append(box->text());
            box->done(QMessageBox::Ok);
        } else if (auto* dialog = qobject_cast<CImportPresetResultDialog*>(modal)) {
            QStringList files;
            const QAbstractItemModel* model = dialog->listView()->model();
            for (int row = 0; row < model->rowCount(); ++row)
                files.append(model->index(row, 0).data().toString());
            shown.append(QStringLiteral("dialog: ") + dialog->labelPresets()->text() + QStringLiteral(" | ")
                         + files.join(QLatin1Char(',')));
            dialog->pushButton()->click();
        }
    });
    timer.start();
    action();
    return shown;
}

QByteArray userPreset(const QString& id, const QString& name)
{
    return presetXml(id, name, 6, param(QStringLiteral("Exposure"), QStringLiteral("1")),
                     QStringLiteral("type=\"Custom\""));
}

} // namespace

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

private:
    // Makes the source file of one kind ("valid", "invalid", "newer", "old",
    // "pack", "brokenpack") and returns its path.
    QString makeSource(const QString& kind, const QString& name);

    QString m_sources;
    QString m_presetDir;
    int m_staging = 0;
};

void TestPresetImportExport::initTestCase()
{
    QDir().mkpath(QDir::homePath() + QStringLiteral("/tmp"));
    qputenv("TMPDIR", QFile::encodeName(QDir::homePath() + QStringLiteral("/tmp")));
    QOV_ztnv7::CStorageLocation::setDataDirectory(QDir::homePath() + QStringLiteral("/data"));
    m_presetDir = QOV_ztnv7::CStorageLocation::getPresetDir();
    m_sources = QDir::homePath() + QStringLiteral("/sources");
}

void TestPresetImportExport::init()
{
    for (const QString& folder : {m_presetDir, QOV_ztnv7::CStorageLocation::packUserStoragePath(), m_sources}) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
    // The user already has a preset named Portra.
    QVERIFY(writeFile(m_presetDir + QStringLiteral("Portra.preset"), userPreset("{user}", "Portra")));
}

QString TestPresetImportExport::makeSource(const QString& kind, const QString& name)
{
    const QString preset = m_sources + QLatin1Char('/') + name + QStringLiteral(".preset");
    const QString p = param(QStringLiteral("Exposure"), QStringLiteral("0.3"));
    if (kind == QLatin1String("valid"))
        return writeFile(preset, presetXml("{source-" + name + "}", name, 6, p, "type=\"Custom\"")) ? preset
                                                                                                    : QString();
    if (kind == QLatin1String("invalid"))
        return writeFile(preset, presetXml("{bad}", name, 6, "<Param name=\"x\"/>")) ? preset : QString();
    if (kind == QLatin1String("newer"))
        return writeFile(preset, presetXml("{new}", name, 7, p)) ? preset : QString();
    if (kind == QLatin1String("old"))
        return writeFile(preset, presetXml("{old}", name, 2, p + param("NoiseActive", "true"))) ? preset : QString();
    const QString pack = m_sources + QLatin1Char('/') + name + QStringLiteral(".presetpack");
    if (kind == QLatin1String("brokenpack"))
        return writeFile(pack, "no archive") ? pack : QString();
    if (QFileInfo::exists(pack))
        return pack;
    const bool made = makeArchive(pack, QDir::homePath() + QStringLiteral("/staging%1").arg(++m_staging),
                                  {{QStringLiteral("Info.xml"), infoXml(name)},
                                   {QStringLiteral("a.preset"), presetXml(name + "-a", "A", 6, p, "expert=\"false\"")},
                                   {QStringLiteral("b.preset"), presetXml(name + "-b", "B", 6, p, "expert=\"false\"")}},
                                  PresetPack::password());
    return made ? pack : QString();
}

void TestPresetImportExport::importShowsTheOutcome_data()
{
    QTest::addColumn<QStringList>("installedFirst");
    QTest::addColumn<QStringList>("files");  // "kind:name"
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("noneFailed");

    QTest::newRow("one valid file") << QStringList() << QStringList{"valid:Portra"}
                                    << "1 presets were successfully imported." << true;
    QTest::newRow("one invalid file") << QStringList() << QStringList{"invalid:Bad"}
                                      << "Import error: Invalid file format." << false;
    QTest::newRow("valid and invalid") << QStringList() << QStringList{"valid:Portra", "invalid:Bad"}
                                       << "dialog: 1 out of 2 files could not be imported. | sources/Bad.preset"
                                       << false;
    QTest::newRow("older version is migrated") << QStringList() << QStringList{"old:Aged", "valid:Film"}
                                               << "2 presets were successfully imported." << true;
    QTest::newRow("newer version") << QStringList() << QStringList{"newer:Next"}
                                   << "Presets from previous versions of Qov Tintora cannot be imported." << false;
    QTest::newRow("pack already installed") << QStringList{"pack:Pack"} << QStringList{"pack:Pack"}
                                            << "Import error: These presets are already available in Tintora."
                                            << false;
    QTest::newRow("pack, valid, invalid and duplicate")
        << QStringList{"pack:Pack"} << QStringList{"pack:Fresh", "valid:Portra", "invalid:Bad", "pack:Pack"}
        << "Import error: These presets are already available in Tintora." << false;
    QTest::newRow("pack, valid and invalid")
        << QStringList() << QStringList{"pack:Fresh", "valid:Portra", "invalid:Bad"}
        << "dialog: 1 out of 4 files could not be imported. | sources/Bad.preset" << false;
    QTest::newRow("pack that does not open") << QStringList() << QStringList{"brokenpack:Broken"}
                                             << "dialog: 1 out of 1 files could not be imported. | "
                                                "sources/Broken.presetpack"
                                             << false;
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
    auto* dialogs = new CFakeDialogs;
    CPresetImportExport importer(packs, nullptr, dialogs);
    const auto sources = [this](const QStringList& specs) {
        QStringList paths;
        for (const QString& lineSpec : specs)
            paths.append(makeSource(lineSpec.section(QLatin1Char(':'), 0, 0), lineSpec.section(QLatin1Char(':'), 1)));
        return paths;
    };
    if (!installedFirst.isEmpty())
        QCOMPARE(importer.importFiles(sources(installedFirst)).failedFiles, QStringList());

    bool result = !noneFailed;
    const QStringList messages = shownDuring([&] { result = importer.doImportPresets(sources(files)); });
    QCOMPARE(messages.size(), 1);
    QCOMPARE(QString(messages.first()).replace(QDir::homePath() + QLatin1Char('/'), QString()), shown);
    QCOMPARE(result, noneFailed);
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
    const QString source = makeSource(QStringLiteral("old"), QStringLiteral("Portra"));
    const PresetImportResult result = importer.importFiles({source});
    const QString copy = m_presetDir + QStringLiteral("Portra (1).preset");
    QCOMPARE(result.importedFiles, QStringList({copy}));
    QCOMPARE(result.importedCount, 1);
    QCOMPARE(appended.count(), 1);
    QCOMPARE(appended.first().at(1).toBool(), true);

    QDomDocument document;
    document.setContent(readFile(copy));
    const QDomElement preset = document.elementsByTagName(QStringLiteral("Preset")).at(0).toElement();
    QVERIFY(QUuid::fromString(preset.attribute(QStringLiteral("id"))).isNull() == false);
    QCOMPARE(preset.attribute(QStringLiteral("version")), QStringLiteral("6"));
    QCOMPARE(preset.attribute(QStringLiteral("name")), QStringLiteral("Portra"));
    QCOMPARE(CPresetUtils::customPresetNameById(QStringLiteral("{user}")), QStringLiteral("Portra"));

    shownDuring([&] { importer.doImportPresets({source}); });
    QCOMPARE(counted.count(), 1);
    QVERIFY(QFileInfo::exists(m_presetDir + QStringLiteral("Portra (2).preset")));

    // A copy that cannot be read back as a user preset is removed again.
    const QStringList before = QDir(m_presetDir).entryList(QDir::Files);
    const QString untyped = m_sources + QStringLiteral("/Untyped.preset");
    QVERIFY(writeFile(untyped, presetXml("{u}", "Untyped", 6, param(QStringLiteral("X"), QStringLiteral("1")))));
    const PresetImportResult failed = importer.importFiles({untyped});
    QCOMPARE(failed.failedFiles, QStringList({untyped}));
    QCOMPARE(QDir(m_presetDir).entryList(QDir::Files), before);
}

void TestPresetImportExport::resultDialogForm()
{
    // The result dialog lists the failed files in a list of fixed height
    // and ends on its button.
    const QStringList failed{"/a/one.preset", "/b/two.preset"};
    CImportPresetResultDialog dialog(failed, 5);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Import preset"));
    QCOMPARE(dialog.labelPresets()->text(), QStringLiteral("2 out of 5 files could not be imported."));
    QCOMPARE(dialog.listView()->model()->rowCount(), 2);
    QCOMPARE(dialog.listView()->model()->index(1, 0).data().toString(), failed.at(1));
    QCOMPARE(dialog.listView()->height(), 134);
    QCOMPARE(dialog.listView()->selectionMode(), QAbstractItemView::NoSelection);
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QTimer::singleShot(0, dialog.pushButton(), &QPushButton::click);
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
}

void TestPresetImportExport::exportAllNaming()
{
    // Export-all writes <name>.preset, or <name>_<id>.preset beside an
    // existing file, and asks only when that file exists too.
    QVERIFY(writeFile(m_presetDir + QStringLiteral("B.preset"), userPreset("{b}", "B")));
    QVERIFY(writeFile(m_presetDir + QStringLiteral("A.preset"), userPreset("{a}", "A")));
    const QString target = QDir::homePath() + QStringLiteral("/export");
    QDir(target).removeRecursively();
    QVERIFY(writeFile(target + QStringLiteral("/A.preset"), "theirs"));

    PresetPackManager packs;
    auto* dialogs = new CFakeDialogs;
    dialogs->folder = target;
    CPresetImportExport exporter(packs, nullptr, dialogs);
    QVERIFY(shownDuring([&] { exporter.onExportAllPresets(); }).isEmpty());
    QCOMPARE(readFile(target + QStringLiteral("/A.preset")), QByteArray("theirs"));
    QCOMPARE(readFile(target + QStringLiteral("/A_{a}.preset")), readFile(m_presetDir + QStringLiteral("A.preset")));
    QCOMPARE(readFile(target + QStringLiteral("/B.preset")), readFile(m_presetDir + QStringLiteral("B.preset")));
    QCOMPARE(readFile(target + QStringLiteral("/Portra.preset")), readFile(m_presetDir + QStringLiteral("Portra.preset")));
    QVERIFY(dialogs->asked.isEmpty());
    QCOMPARE(exporter.lastFolder(), target);

    // Again: A_{a} exists, so the user is asked once; "skip, remember" keeps
    // it, and B_{b} is new and written without asking.
    QVERIFY(writeFile(target + QStringLiteral("/A_{a}.preset"), "kept"));
    dialogs->overwriteChoice = IPresetFileDialogs::OverwriteSkip;
    dialogs->rememberChoice = true;
    exporter.onExportAllPresets();
    QCOMPARE(dialogs->asked, QStringList({target + QStringLiteral("/A_{a}.preset")}));
    QCOMPARE(readFile(target + QStringLiteral("/A_{a}.preset")), QByteArray("kept"));
    QVERIFY(QFileInfo::exists(target + QStringLiteral("/B_{b}.preset")));

    // Accepting replaces the file.
    dialogs->asked.clear();
    dialogs->overwriteChoice = IPresetFileDialogs::OverwriteAccept;
    dialogs->rememberChoice = false;
    exporter.onExportAllPresets();
    QCOMPARE(dialogs->asked.size(), 3);
    QCOMPARE(readFile(target + QStringLiteral("/A_{a}.preset")), readFile(m_presetDir + QStringLiteral("A.preset")));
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

    dialogs->save = target + QStringLiteral("/Warm Tones.preset");
    QVERIFY(shownDuring([&] { exporter.onExportPreset(QStringLiteral("{user}")); }).isEmpty());
    QVERIFY(dialogs->proposedPath.endsWith(QStringLiteral("/Portra")));
    QDomDocument document;
    document.setContent(readFile(dialogs->save));
    const QDomElement preset = document.elementsByTagName(QStringLiteral("Preset")).at(0).toElement();
    QCOMPARE(preset.attribute(QStringLiteral("name")), QStringLiteral("Warm Tones"));
    QCOMPARE(preset.attribute(QStringLiteral("id")), QStringLiteral("{user}"));
    // The renamed temporary copy is gone.
    QCOMPARE(QDir(QDir::tempPath()).entryList(QDir::Files), QStringList());

    dialogs->save = target + QStringLiteral("/Portra.preset");
    QVERIFY(writeFile(dialogs->save, "older export"));
    exporter.onExportPreset(QStringLiteral("{user}"));
    QCOMPARE(readFile(dialogs->save), readFile(m_presetDir + QStringLiteral("Portra.preset")));
    QCOMPARE(exporter.lastFolder(), target);
}

QOV_TEST_MAIN(TestPresetImportExport)
#include "tst_presetImportExport.moc"
