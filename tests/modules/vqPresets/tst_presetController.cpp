/*
 * Drives the preset controller through adding, updating, deleting, renaming, card editing,
 * importing and re-announcing, then checks what each leaves behind. The controller and the undo
 * controller are singletons shared by the tests, so the fakes are plugged in once at the start and
 * their contents reset before each test. A test typically puts a preset file on disk, spies on the
 * controller's signals, makes the call, and compares the file's XML or bytes, the signals, the
 * recorded messages and information changes, and the undo stack. Disk failures are produced by a
 * file size limit that holds for one block.
 */
#include <fileSizeLimit.h>
#include <qovTestSupport.h>

#include "presetTestFiles.h"
#include "presetTestMessages.h"
#include "undoTestFakes.h"

#include <vqPresets/presetController.h>
#include <vqPresets/presetEnvironment.h>
#include <vqPresets/presetUtils.h>

#include <storageLocation/storageLocation.h>
#include <undo/CustomUndoCommands.h>
#include <undo/UndoController.h>

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QWidget>

#include <algorithm>

using namespace PresetTestFiles;
using namespace UndoTest;

namespace {

// Each call gives the same controller, so whatever a test sets on it, such as a null main window,
// stays until init() sets it again.
CPresetController& presets()
{
    return CPresetController::instance();
}

CUndoController& undoController()
{
    return Singleton<CUndoController>::instance();
}

// The main window's side: a tab choice and the settings panel's values.
class CFakeMainWindow : public QObject, public IPresetSettingsSource
{
public:
    bool isColorTab() const override { return colorTab; }
    // Gives back the same settings for either kind and notes which kind was asked for, so a test
    // can check both the number of requests and the tab they were made for.
    QHash<QString, QVariant> getSettingsParams(bool isColor) const override
    {
        askedColor.append(isColor);
        return settings;
    }

    bool colorTab = true;
    QHash<QString, QVariant> settings;
    // Mutable because the interface's getter is const, yet the request has to be recorded.
    mutable QList<bool> askedColor;
};

// The on-canvas tools; they see the settings after "KeystoningHorizon" went.
class CFakeCorrectionHost : public ICorrectionParamsSource
{
public:
    // Looks for the key before adding its own value, so the flag tells what the caller had already
    // taken out. The inserted true is expected in the file as the text "true".
    void appendCorrectionParams(QHash<QString, QVariant>& params) const override
    {
        sawKeystoningHorizon = params.contains(QStringLiteral("KeystoningHorizon"));
        params.insert(QStringLiteral("CropActive"), true);
    }
    // Each call overwrites this, so it tells about the latest call and not about the whole run.
    mutable bool sawKeystoningHorizon = false;
};

// Supplies the name expected on the card after an update: a file whose card says Ann must say Bob
// afterwards. An added preset keeps the creator of the card passed in.
class CFakeCreator : public IPresetCreatorSource
{
public:
    QString savedCreatorName() const override { return name; }
    QString name = QStringLiteral("Bob");
};

// Records the preset information handed on. The preset readers also report
// every card they meet as an addition, so tests look for their entries.
class CInfoRecorder : public PresetEnvironment::IPresetInfoReceiver
{
public:
    // Writes one line per call, for example "add {id} Portra Ann 1". The three strings are filled
    // in together and the flag by a second arg() call, which turns true into 1 and false into 0.
    void addPresetInfo(const QString& id, const QString& name, const PresetIdCard& card, bool custom) override
    {
        calls << QStringLiteral("add %1 %2 %3 %4").arg(id, name, card.creator).arg(custom);
    }
    void updatePresetInfo(const QString& id, const QString& name, const PresetIdCard& card) override
    {
        calls << QStringLiteral("update %1 %2 %3").arg(id, name, card.creator);
    }
    void removePresetInfo(const QString& id) override { calls << QStringLiteral("remove ") + id; }
    // The updates and removals, in order.
    QStringList changes() const
    {
        // Leaves out the additions, because reading a preset can report them at moments a test
        // does not control. What remains can be compared as a whole list.
        QStringList result;
        for (const QString& call : calls) {
            if (!call.startsWith(QLatin1String("add ")))
                result << call;
        }
        return result;
    }
    QStringList calls;
};

// The single Preset element of a file and its Param values.
struct ParsedPreset
{
    // The elements are handles into the document's tree and not copies, which is why parsePreset()
    // fills a document that its caller keeps.
    QDomElement preset;
    StringsMap params;
    QStringList tags;
    QDomElement card;
};

// Reads the first Preset element of the file into its parts. If the content cannot be parsed, the
// elements stay null and their attributes read as empty text, so the caller's comparisons fail
// without a crash.
ParsedPreset parsePreset(const QString& path, QDomDocument& document)
{
    ParsedPreset parsed;
    if (!document.setContent(QovTest::readFile(path)))
        return parsed;
    parsed.preset = document.elementsByTagName(QStringLiteral("Preset")).at(0).toElement();
    const QDomNodeList params = parsed.preset.elementsByTagName(QStringLiteral("Param"));
    for (int i = 0; i < params.count(); ++i) {
        const QDomElement param = params.at(i).toElement();
        parsed.params.insert(param.attribute(QStringLiteral("name")), param.attribute(QStringLiteral("value")));
    }
    const QDomNodeList tags = parsed.preset.elementsByTagName(QStringLiteral("Tag"));
    for (int i = 0; i < tags.count(); ++i)
        parsed.tags << tags.at(i).toElement().attribute(QStringLiteral("name"));
    // Takes the first card directly below the preset. A second card would go unnoticed here, so
    // the card edit test counts the cards itself.
    parsed.card = parsed.preset.firstChildElement(QStringLiteral("IDCard"));
    return parsed;
}

// Builds a card with every field used here filled in. The description and the 2020 date are fixed,
// so tests can look for the description and need to choose only the creator.
PresetIdCard completeCard(const QString& creator)
{
    PresetIdCard card;
    card.creator = creator;
    card.description = QStringLiteral("Warm evening light");
    card.date = QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
    return card;
}

// The card that written user presets start with. Its values differ from what an update puts there:
// Ann must become Bob and the 2020 date a later year, while the text "Soft light" must survive.
const char kOldCard[] = "<IDCard date=\"2020-01-02T03:04:05Z\" creator=\"Ann\"><![CDATA[Soft light]]></IDCard>\n";

} // namespace

// Qt Test runs initTestCase() once, init() before each test and each data row, and
// cleanupTestCase() at the end. The fakes are members because the singletons are given pointers to
// them and use them across tests.
class TestPresetController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void addWritesThePresetFromTheSettings_data();
    void addWritesThePresetFromTheSettings();
    void addedPresetIsUndoneAndRedone();
    void addUsesAFreeFileNameAndKeepsTheName();
    void addRefusesNamesThatAreNoFileNames_data();
    void addRefusesNamesThatAreNoFileNames();
    void addFailsWithoutWritablePresetFolder();
    void updateRewritesKeepingIdentifierAndName();
    void failedUpdateKeepsTheOldFile();
    void deleteWithoutAskingEmitsInOrderAndUndoes();
    void deleteAsksTheUser();
    void updateAsksTheUser();
    void reannouncedItemIsReadFromItsSource();
    void deleteThatCannotRemoveChangesNothing();
    void renameEmitsOnlyOnSuccess();
    void cardEditRewritesOnlyTheCard();
    void packsAndImportsAreReannounced();

private:
    // A user preset file with a card of Ann, dated 1700000000000.
    QString writeUserPreset(const QString& id, const QString& name);

    // Ends in a separator, since file names are appended to it directly. Code that needs the
    // folder's own name as a file path has to clean it first.
    QString m_presetDir;
    CFakeEngine m_engine;
    CFakeHolder m_panel{QStringLiteral("panel")};
    CFakeMainWindow m_mainWindow;
    CFakeCorrectionHost m_correctionHost;
    CFakeCreator m_creator;
    CInfoRecorder m_info;
    // Holds the texts shown to the user and the answers prepared for questions. Tests queue an
    // answer before the call that asks and fetch the texts afterwards.
    CRecordedPresetMessages m_messages;
    // Stands in for the window that dialogs belong to. As a real widget it needs the application
    // object to exist before this test object is constructed.
    QWidget m_parentWidget;
};

// The data directory is set before the preset folder's path is read and kept in m_presetDir, so
// the tests work below the home folder's "data".
void TestPresetController::initTestCase()
{
    QOV_ztnv7::CStorageLocation::setDataDirectory(QDir::homePath() + QStringLiteral("/data"));
    m_presetDir = QOV_ztnv7::CStorageLocation::getPresetDir();
    undoController().setProcessEngine(&m_engine);
    undoController().addSerializableInterface(&m_panel);
    PresetEnvironment::setPresetInfoReceiver(&m_info);
    presets().setCorrectionParamsSource(&m_correctionHost);
    presets().setCreatorNameSource(&m_creator);
    presets().setParentWidget(&m_parentWidget);
}

// The controller can outlive this object, so the pointers to members cleared here must not stay
// behind in it.
void TestPresetController::cleanupTestCase()
{
    PresetEnvironment::setPresetInfoReceiver(nullptr);
    presets().setCorrectionParamsSource(nullptr);
    presets().setCreatorNameSource(nullptr);
    presets().setParentWidget(nullptr);
}

// Brings files, settings, records and undo stack back to one starting point. Without the emptied
// folder, a Portra.preset left by one test would push the next Portra to another file name.
void TestPresetController::init()
{
    QDir(m_presetDir).removeRecursively();
    QVERIFY(QDir().mkpath(m_presetDir));
    // One data row takes the main window away, so it has to be set again for the tests that
    // follow.
    presets().setMainWindow(&m_mainWindow);
    m_mainWindow.colorTab = true;
    // One setting for each outcome: Exposure must reach the file, the empty value must be left
    // out, and KeystoningHorizon must be gone before the on-canvas tools see the settings.
    m_mainWindow.settings = {{QStringLiteral("Exposure"), 0.5},
                             {QStringLiteral("Empty"), QString()},
                             {QStringLiteral("KeystoningHorizon"), 3}};
    m_mainWindow.askedColor.clear();
    m_info.calls.clear();
    // After the reset, an opening step forms the base that later steps build on. The tests expect
    // count() to be 0 at this point and 1 after one added preset.
    undoController().resetUndoStack();
    undoController().createUndoCommand(QStringLiteral("Image is opened"));
    m_panel.state = "p0";
    m_messages.take();
    // An answer left over from an earlier test would otherwise reply to the next test's question.
    m_messages.yesNoAnswers.clear();
}

// Writes the file directly, without the controller, so no signal or undo step comes from it. Name
// "Ektar" gives Ektar.preset in the preset folder. The result is the path, or an empty string if
// writing failed, which some callers check.
QString TestPresetController::writeUserPreset(const QString& id, const QString& name)
{
    const QString path = m_presetDir + name + QStringLiteral(".preset");
    const QByteArray xml =
        presetXml(id, name, 6, QString::fromLatin1(kOldCard) + param(QStringLiteral("Exposure"), QStringLiteral("1")),
                  QStringLiteral("type=\"Custom\" date=\"1700000000000\""));
    return QovTest::writeFile(path, xml) ? path : QString();
}

// With the main window on its colour tab the type is ColorPreset and Exposure comes along. Without
// one, no settings can be asked for: BWPreset and the tools' CropActive are all that is expected.
void TestPresetController::addWritesThePresetFromTheSettings_data()
{
    QTest::addColumn<bool>("withMainWindow");
    QTest::addColumn<StringsMap>("params");
    QTest::newRow("main window") << true
                                 << StringsMap{
                                        {"PresetType", "ColorPreset"}, {"Exposure", "0.5"}, {"CropActive", "true"}};
    QTest::newRow("no main window") << false << StringsMap{{"PresetType", "BWPreset"}, {"CropActive", "true"}};
}

void TestPresetController::addWritesThePresetFromTheSettings()
{
    // A preset added from the settings holds the tab's type, the non-empty settings and the tools' parameters.
    QFETCH(bool, withMainWindow);
    QFETCH(StringsMap, params);
    presets().setMainWindow(withMainWindow ? &m_mainWindow : nullptr);
    QSignalSpy appended(&presets(), &CPresetController::customPresetAppend);

    // Starts with a wrong value, so the checks below can pass only if the call really writes the
    // new identifier.
    QString id = QStringLiteral("stale");
    QCOMPARE(presets().doAddPreset(QStringLiteral("Portra"), completeCard(QStringLiteral("Ann")), &id), 1);
    QVERIFY(!QUuid::fromString(id).isNull());
    QVERIFY(id.startsWith(QLatin1Char('{')));

    const QString path = m_presetDir + QStringLiteral("Portra.preset");
    QVERIFY(QovTest::readFile(path).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><!DOCTYPE Qov_Preset>"));
    QDomDocument document;
    const ParsedPreset parsed = parsePreset(path, document);
    QCOMPARE(parsed.preset.attribute(QStringLiteral("id")), id);
    QCOMPARE(parsed.preset.attribute(QStringLiteral("name")), QStringLiteral("Portra"));
    QCOMPARE(parsed.preset.attribute(QStringLiteral("type")), QStringLiteral("Custom"));
    QCOMPARE(parsed.preset.attribute(QStringLiteral("version")), QStringLiteral("6"));
    // Compares the whole map and not single keys, so a stray Empty or KeystoningHorizon parameter
    // fails the test too.
    QCOMPARE(parsed.params, params);
    QCOMPARE(parsed.tags, QStringList{QStringLiteral("Custom")});
    QCOMPARE(parsed.card.attribute(QStringLiteral("creator")), QStringLiteral("Ann"));
    QVERIFY(!m_correctionHost.sawKeystoningHorizon);
    // Exactly one request, made for the colour kind. Without a main window nothing asks the fake,
    // so there is nothing to compare.
    if (withMainWindow)
        QCOMPARE(m_mainWindow.askedColor, QList<bool>{true});

    QCOMPARE(appended.count(), 1);
    const auto item = appended.at(0).at(0).value<FilmItem>();
    QCOMPARE(item.type, int(FilmItem::Custom));
    QCOMPARE(item.id, id);
    QCOMPARE(item.path, path);
    // The announced item must carry the date written in the file, not one taken at a second
    // moment.
    QCOMPARE(item.attributes.value(QStringLiteral("date")), parsed.preset.attribute(QStringLiteral("date")));
    // The second argument is false for a preset added from the settings; the import test at the
    // end expects true for an imported one.
    QCOMPARE(appended.at(0).at(1).toBool(), false);
    QVERIFY(m_info.calls.contains(QStringLiteral("add %1 Portra Ann 1").arg(id)));
    // The preset is found by the lookup like any user preset.
    QCOMPARE(CPresetUtils::customPresetNameById(id), QStringLiteral("Portra"));
    QCOMPARE(undoController().count(), 1);
    QCOMPARE(undoController().lastActionText(), QStringLiteral("Add preset ") + id);
}

void TestPresetController::addedPresetIsUndoneAndRedone()
{
    // Undo of an added preset removes its file and says so; redo writes the same file back.
    QCOMPARE(CustomUndo::presetFileAnnouncer(), static_cast<IPresetFileAnnouncer*>(&presets()));
    // Undo and redo announce file changes through the controller, so spies on its own signals see
    // them as well.
    QSignalSpy deleted(&presets(), &CPresetController::customPresetDeleted);
    QSignalSpy appended(&presets(), &CPresetController::customPresetAppend);
    QString id;
    QCOMPARE(presets().doAddPreset(QStringLiteral("Velvia"), PresetIdCard(), &id), 1);
    const QString path = m_presetDir + QStringLiteral("Velvia.preset");
    // Keeps the exact bytes, because redo has to restore this text. Building the preset anew could
    // give it another identifier or date.
    const QByteArray written = QovTest::readFile(path);
    // A card without creator is not announced.
    QVERIFY(std::none_of(m_info.calls.cbegin(), m_info.calls.cend(),
                         [&id](const QString& call) { return call.contains(id); }));

    undoController().undo();
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(deleted.at(0).at(0).toString(), id);

    undoController().redo();
    QCOMPARE(QovTest::readFile(path), written);
    // One announcement comes from the add itself and one from the redo.
    QCOMPARE(appended.count(), 2);
    QCOMPARE(appended.at(1).at(0).value<FilmItem>().id, id);
}

void TestPresetController::addUsesAFreeFileNameAndKeepsTheName()
{
    // A second preset named Portra goes to "Portra (1).preset" and is still called Portra.
    QVERIFY(!writeUserPreset(QStringLiteral("{first}"), QStringLiteral("Portra")).isEmpty());
    QString id;
    QCOMPARE(presets().doAddPreset(QStringLiteral("Portra"), PresetIdCard(), &id), 1);
    // The name is read from inside the file, so it stays Portra although the file is called
    // "Portra (1)".
    QCOMPARE(CPresetUtils::presetNameFromFile(m_presetDir + QStringLiteral("Portra (1).preset")),
             QStringLiteral("Portra"));
    // The lookup by identifier has to lead to the second file, not to the one that took the name
    // first.
    QCOMPARE(CPresetUtils::getCustomPresetFilePath(id), m_presetDir + QStringLiteral("Portra (1).preset"));
}

void TestPresetController::addRefusesNamesThatAreNoFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("separator") << QStringLiteral("a/b") << QStringLiteral("a/b");
    QTest::newRow("parent folder") << QStringLiteral("..") << QStringLiteral("..");
    // 149 letters and a colon make 150 characters. The warning is expected to show the first 100
    // and three dots, so the colon does not appear in it.
    const QString longName = QString(149, QLatin1Char('x')) + QLatin1Char(':');
    QTest::newRow("150 characters") << longName << QString(100, QLatin1Char('x')) + QStringLiteral("...");
    // An empty expected text tells the test that no warning may appear at all.
    QTest::newRow("empty") << QString() << QString();
}

void TestPresetController::addRefusesNamesThatAreNoFileNames()
{
    // A name that cannot be a file name writes nothing and shows the warning with the (shortened) name.
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QSignalSpy appended(&presets(), &CPresetController::customPresetAppend);
    QString id = QStringLiteral("stale");
    // This entry point warns the user, while doAddPreset() further down reports the same refusal
    // by returning 0 and emptying the identifier. Both are tried with the same name.
    presets().onAddPreset(name, PresetIdCard(), &id);
    if (shown.isEmpty()) {
        QCOMPARE(m_messages.take(), QStringList());
    } else {
        QCOMPARE(m_messages.parents, QList<QWidget*>{&m_parentWidget});
        QCOMPARE(m_messages.take(),
                 QStringList{
                     QStringLiteral("warning: Can't create file with name %1. Try to use another name.").arg(shown)});
    }
    QCOMPARE(presets().doAddPreset(name, PresetIdCard(), &id), 0);
    QVERIFY(id.isEmpty());
    QCOMPARE(appended.count(), 0);
    QCOMPARE(CPresetUtils::presetFilesInDir(m_presetDir, false), QStringList());
    // Looks one folder up as well, since a name like ".." must not let a file land outside the
    // preset folder. The preset folder itself is not listed, because only files are asked for.
    QDir parent(m_presetDir);
    parent.cdUp();
    QCOMPARE(parent.entryList(QDir::Files), QStringList());
    QCOMPARE(undoController().count(), 0);
}

void TestPresetController::addFailsWithoutWritablePresetFolder()
{
    // A preset folder that is no folder, or a file that cannot be written, gives -1 and no trace.
    QSignalSpy appended(&presets(), &CPresetController::customPresetAppend);
    // Puts a plain file where the folder was, so nothing can be created below it. cleanPath()
    // drops the closing separator, without which the path can name a file.
    QDir(m_presetDir).removeRecursively();
    QVERIFY(QovTest::writeFile(QDir::cleanPath(m_presetDir), "not a folder"));
    QCOMPARE(presets().doAddPreset(QStringLiteral("Portra"), PresetIdCard()), -1);
    QCOMPARE(m_messages.take(), QStringList());
    // The file has to go first, as mkpath() cannot make a folder where a file has the same name.
    QVERIFY(QFile::remove(QDir::cleanPath(m_presetDir)));
    QVERIFY(QDir().mkpath(m_presetDir));

    {
        // The expected XML header alone takes 60 of the 64 bytes, so the preset element cannot fit
        // and the write fails part-way. The check below makes sure the limit is in force, and the
        // block ends it before the folder is inspected.
        const QovTest::CFileSizeLimit fullDisk(64);
        QVERIFY(fullDisk.isActive());
        QCOMPARE(presets().doAddPreset(QStringLiteral("Portra"), PresetIdCard()), -1);
    }
    // Hidden files are listed too, so a partly written temporary file left in the folder would be
    // noticed.
    QCOMPARE(QDir(m_presetDir).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(appended.count(), 0);
    QCOMPARE(undoController().count(), 0);
}

void TestPresetController::updateRewritesKeepingIdentifierAndName()
{
    // Updating writes the current settings under the same identifier and name, renews date and card,
    // and its undo step restores either file text.
    const QString path = writeUserPreset(QStringLiteral("{u}"), QStringLiteral("Ektar"));
    const QByteArray oldText = QovTest::readFile(path);
    QSignalSpy updated(&presets(), &CPresetController::customPresetUpdated);
    // The tab is switched so that the update has to write BWPreset, which shows that the type
    // comes from the current tab.
    m_mainWindow.colorTab = false;

    QVERIFY(presets().doUpdatePreset(QStringLiteral("{u}")));
    const QByteArray newText = QovTest::readFile(path);
    QDomDocument document;
    const ParsedPreset parsed = parsePreset(path, document);
    QCOMPARE(parsed.preset.attribute(QStringLiteral("id")), QStringLiteral("{u}"));
    QCOMPARE(parsed.preset.attribute(QStringLiteral("name")), QStringLiteral("Ektar"));
    // The file started with exactly this date, so anything greater proves that it was renewed.
    QVERIFY(parsed.preset.attribute(QStringLiteral("date")).toLongLong() > 1700000000000LL);
    QCOMPARE(parsed.params.value(QStringLiteral("PresetType")), QStringLiteral("BWPreset"));
    QCOMPARE(parsed.params.value(QStringLiteral("Exposure")), QStringLiteral("0.5"));
    QCOMPARE(parsed.card.attribute(QStringLiteral("creator")), QStringLiteral("Bob"));
    // Creator and date of the card are renewed, but the user's description is carried over from
    // the old file.
    QCOMPARE(parsed.card.text(), QStringLiteral("Soft light"));
    QVERIFY(QDateTime::fromString(parsed.card.attribute(QStringLiteral("date")), Qt::ISODate).date().year() > 2020);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(m_info.changes(), QStringList{QStringLiteral("update {u} Ektar Bob")});
    QCOMPARE(undoController().lastActionText(), QStringLiteral("Update preset {u}"));

    undoController().undo();
    QCOMPARE(QovTest::readFile(path), oldText);
    undoController().redo();
    QCOMPARE(QovTest::readFile(path), newText);
    // The update, its undo and its redo each announce the preset once.
    QCOMPARE(updated.count(), 3);

    // Not a user preset: nothing to update.
    QVERIFY(!presets().doUpdatePreset(QStringLiteral("{nowhere}")));
    QVERIFY(!presets().doUpdatePreset(QString()));
}

void TestPresetController::failedUpdateKeepsTheOldFile()
{
    // A save that fails leaves the old preset whole, reports failure and records nothing.
    const QString path = writeUserPreset(QStringLiteral("{f}"), QStringLiteral("Gold"));
    const QByteArray oldText = QovTest::readFile(path);
    QSignalSpy updated(&presets(), &CPresetController::customPresetUpdated);
    // Starts as true, so the check after the block can pass only if the call itself returned
    // false.
    bool done = true;
    {
        // Half of the old size, for instance 200 bytes for a file of 400, leaves too little room
        // for the new text. The old file must survive the attempt byte for byte.
        const QovTest::CFileSizeLimit fullDisk(oldText.size() / 2);
        QVERIFY(fullDisk.isActive());
        done = presets().doUpdatePreset(QStringLiteral("{f}"));
    }
    QVERIFY(!done);
    QCOMPARE(QovTest::readFile(path), oldText);
    QCOMPARE(updated.count(), 0);
    QCOMPARE(undoController().count(), 0);
    QVERIFY(m_info.changes().isEmpty());
}

void TestPresetController::deleteWithoutAskingEmitsInOrderAndUndoes()
{
    // Deleting without asking removes the file at once; undo brings it back as a favourite.
    const QString path = writeUserPreset(QStringLiteral("{d}"), QStringLiteral("Tri-X"));
    const QByteArray text = QovTest::readFile(path);
    // One list fed by four signals shows their order relative to each other, which separate spies
    // would not.
    QStringList events;
    CPresetController& controller = presets();
    // The connections end with this scope, also when a check fails.
    QObject scope;
    // The lambdas write to the local event list by reference. The scope object is declared after
    // that list and so destroyed before it, which cuts the connections while the list still
    // exists.
    connect(&controller, &CPresetController::customPresetAboutToBeDeleted, &scope,
            [&](const QString& id) { events << QStringLiteral("about ") + id; });
    connect(&controller, &CPresetController::customPresetDeleted, &scope,
            [&](const QString& id, const QString& file) { events << QStringLiteral("deleted %1 %2").arg(id, file); });
    connect(&controller, &CPresetController::customPresetAppend, &scope,
            [&](const FilmItem& item, bool) { events << QStringLiteral("append ") + item.id; });
    connect(&controller, &CPresetController::customPresetMarkFavorite, &scope,
            [&](const QString& id, bool on) { events << QStringLiteral("favorite %1 %2").arg(id).arg(on); });

    // The last argument switches the question off. The argument before it is true here, and undo
    // is expected to mark the restored preset as a favourite.
    controller.onDeletePreset(QStringLiteral("{d}"), true, false);
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(events, (QStringList{QStringLiteral("about {d}"), QStringLiteral("deleted {d} ") + path}));
    QCOMPARE(m_info.changes(), QStringList{QStringLiteral("remove {d}")});
    QCOMPARE(undoController().lastActionText(), QStringLiteral("Delete preset {d}"));

    events.clear();
    undoController().undo();
    QCOMPARE(QovTest::readFile(path), text);
    // The item must be announced before it is marked, so that listeners already know the preset
    // when the mark arrives.
    QCOMPARE(events, (QStringList{QStringLiteral("append {d}"), QStringLiteral("favorite {d} 1")}));
    undoController().redo();
    QVERIFY(!QFileInfo::exists(path));
}

void TestPresetController::deleteAsksTheUser()
{
    // Asking first: No keeps the preset, Yes deletes it; not asking deletes at once.
    const QString path = writeUserPreset(QStringLiteral("{a}"), QStringLiteral("HP5"));
    const QString question = QStringLiteral("question: Do you want to delete the selected preset?");
    QSignalSpy deleted(&presets(), &CPresetController::customPresetDeleted);
    // The answer is queued before the call, because the question is asked and answered while the
    // call runs.
    m_messages.yesNoAnswers = {false};
    presets().onDeletePreset(QStringLiteral("{a}"), false);
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(deleted.count(), 0);
    QCOMPARE(m_messages.parents, QList<QWidget*>{&m_parentWidget});
    QCOMPARE(m_messages.take(), QStringList{question});

    m_messages.yesNoAnswers = {true};
    presets().onDeletePreset(QStringLiteral("{a}"), false);
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(m_messages.take(), QStringList{question});

    // The name HP5 can be used again, since the earlier file was deleted just before.
    QVERIFY(!writeUserPreset(QStringLiteral("{b}"), QStringLiteral("HP5")).isEmpty());
    // With the third argument false no question may appear; in the calls above it is left out and
    // the user is asked.
    presets().onDeletePreset(QStringLiteral("{b}"), false, false);
    QCOMPARE(deleted.count(), 2);
    QCOMPARE(m_messages.take(), QStringList());
}

void TestPresetController::updateAsksTheUser()
{
    // Asking first: No leaves the preset as it was, Yes overwrites it.
    const QString path = writeUserPreset(QStringLiteral("{q}"), QStringLiteral("Acros"));
    const QString question =
        QStringLiteral("question: Do you want to update the settings of this preset with the current settings?");
    const QByteArray before = QovTest::readFile(path);
    QSignalSpy updated(&presets(), &CPresetController::customPresetUpdated);
    // After a No, the bytes must be unchanged and no signal sent. The same call is then repeated
    // with a Yes, so the answer is the only difference between the two.
    m_messages.yesNoAnswers = {false};
    presets().onUpdatePreset(QStringLiteral("{q}"));
    QCOMPARE(QovTest::readFile(path), before);
    QCOMPARE(updated.count(), 0);
    QCOMPARE(m_messages.parents, QList<QWidget*>{&m_parentWidget});
    QCOMPARE(m_messages.take(), QStringList{question});

    m_messages.yesNoAnswers = {true};
    presets().onUpdatePreset(QStringLiteral("{q}"));
    QVERIFY(QovTest::readFile(path) != before);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(m_messages.take(), QStringList{question});
}

void TestPresetController::reannouncedItemIsReadFromItsSource()
{
    // Re-announcing reads the item from the given file, or from the catalogue without a path; an unknown one is not announced.
    const QString path = writeUserPreset(QStringLiteral("{e}"), QStringLiteral("Ilford"));
    QSignalSpy appended(&presets(), &CPresetController::customPresetAppend);
    presets().emitPresetAppendSignal(QStringLiteral("{e}"), path);
    presets().emitPresetAppendSignal(QStringLiteral("1856 - Salt Print"), QString());
    // The file exists but holds {e} and not this identifier. Hence two announcements are expected
    // from three calls.
    presets().emitPresetAppendSignal(QStringLiteral("{missing}"), path);
    QCOMPARE(appended.count(), 2);
    const auto custom = appended.at(0).at(0).value<FilmItem>();
    QCOMPARE(custom.type, int(FilmItem::Custom));
    QCOMPARE(custom.name, QStringLiteral("Ilford"));
    QCOMPARE(custom.path, path);
    const auto builtIn = appended.at(1).at(0).value<FilmItem>();
    // Either kind is accepted, because what matters is that the item comes from the catalogue and
    // not from a user file.
    QVERIFY(builtIn.type == FilmItem::BuiltIn || builtIn.type == FilmItem::Designer);
    QCOMPARE(builtIn.id, QStringLiteral("1856 - Salt Print"));
}

void TestPresetController::deleteThatCannotRemoveChangesNothing()
{
    // A file that cannot be removed (here a folder of that name), or no identifier, changes nothing.
    const QString folder = m_presetDir + QStringLiteral("Stuck.preset");
    QVERIFY(QDir().mkpath(folder));
    // Even the signal sent ahead of a deletion must stay silent, or listeners would prepare to
    // drop a preset that is still there.
    QSignalSpy about(&presets(), &CPresetController::customPresetAboutToBeDeleted);
    QSignalSpy deleted(&presets(), &CPresetController::customPresetDeleted);
    QVERIFY(!presets().doDeletePreset(QStringLiteral("{s}"), folder, false));
    // The other two calls leave out the identifier and then the path; either one missing must be
    // enough to refuse.
    QVERIFY(!presets().doDeletePreset(QString(), folder, false));
    QVERIFY(!presets().doDeletePreset(QStringLiteral("{s}"), QString(), false));
    QVERIFY(QFileInfo(folder).isDir());
    // Neither count can be negative, so a sum of 0 means that both signals stayed silent.
    QCOMPARE(about.count() + deleted.count(), 0);
    QCOMPARE(undoController().count(), 0);
    QVERIFY(m_info.changes().isEmpty());
}

void TestPresetController::renameEmitsOnlyOnSuccess()
{
    // A rename that the storage carries out is announced; one it refuses is not.
    writeUserPreset(QStringLiteral("{r}"), QStringLiteral("Old"));
    QSignalSpy renamed(&presets(), &CPresetController::customPresetRenamed);
    QVERIFY(presets().renamePreset(QStringLiteral("{r}"), "New"));
    QCOMPARE(m_messages.take(), QStringList());
    QCOMPARE(renamed.count(), 1);
    QCOMPARE(renamed.at(0), (QVariantList{QStringLiteral("{r}"), QStringLiteral("New")}));
    QCOMPARE(CPresetUtils::presetNameFromFile(m_presetDir + QStringLiteral("New.preset")), QStringLiteral("New"));
    QVERIFY(!QFileInfo::exists(m_presetDir + QStringLiteral("Old.preset")));

    // New.preset is on disk by now, so asking for that name again is refused with a warning, and
    // the signal count stays at 1.
    QVERIFY(!presets().renamePreset(QStringLiteral("{r}"), "New", "New"));
    QCOMPARE(m_messages.take(),
             QStringList{QStringLiteral("warning: Can't create file with name New. Try to use another name.")});
    QCOMPARE(renamed.count(), 1);
    // Neither the successful rename nor the refused one adds an undo step.
    QCOMPARE(undoController().count(), 0);
}

void TestPresetController::cardEditRewritesOnlyTheCard()
{
    // Editing the card replaces it in the file and tells the information panel; nothing is undoable.
    const QString path = writeUserPreset(QStringLiteral("{c}"), QStringLiteral("Pan F"));
    QSignalSpy updated(&presets(), &CPresetController::customPresetUpdated);
    presets().onModifyPresetCard(QStringLiteral("{c}"), QStringLiteral("Pan F"), completeCard(QStringLiteral("Cy")));
    QDomDocument document;
    const ParsedPreset parsed = parsePreset(path, document);
    QCOMPARE(parsed.card.attribute(QStringLiteral("creator")), QStringLiteral("Cy"));
    QCOMPARE(parsed.card.text(), QStringLiteral("Warm evening light"));
    // A single card shows that the old one was replaced and not joined by a second.
    QCOMPARE(parsed.preset.elementsByTagName(QStringLiteral("IDCard")).count(), 1);
    // Exposure is still the file's 1 and not the 0.5 of the current settings, so the edit did not
    // save the settings along with the card.
    QCOMPARE(parsed.params, (StringsMap{{"Exposure", "1"}}));
    QCOMPARE(parsed.preset.attribute(QStringLiteral("date")), QStringLiteral("1700000000000"));
    QCOMPARE(m_info.changes(), QStringList{QStringLiteral("update {c} Pan F Cy")});
    // A card edit reaches the information receiver but does not count as an update of the preset,
    // so this signal stays silent.
    QCOMPARE(updated.count(), 0);
    QCOMPARE(undoController().count(), 0);

    // A failed write keeps the file; an unknown preset is left alone.
    const QByteArray before = QovTest::readFile(path);
    {
        const QovTest::CFileSizeLimit fullDisk(before.size() / 2);
        QVERIFY(fullDisk.isActive());
        presets().onModifyPresetCard(QStringLiteral("{c}"), QStringLiteral("Pan F"), completeCard("Dee"));
    }
    QCOMPARE(QovTest::readFile(path), before);
    presets().onModifyPresetCard(QStringLiteral("{none}"), QStringLiteral("X"), completeCard("Dee"));
    // Still the one change from the successful edit: neither the failed write nor the unknown
    // identifier may be reported.
    QCOMPARE(m_info.changes().size(), 1);
}

void TestPresetController::packsAndImportsAreReannounced()
{
    // A pack loaded by the owned pack manager and a preset imported by the owned import are announced by the controller.
    QSignalSpy packs(&presets(), &CPresetController::presetPackAdded);
    // Emits the manager's signal directly, so no pack has to exist at that path; what is tested is
    // that the controller passes the signal on.
    emit presets().packManager().presetPackLoaded(PresetPack(QStringLiteral("/x/Pack.presetpack")));
    QCOMPARE(packs.count(), 1);

    const QString source = QDir::homePath() + QStringLiteral("/sources/Imported.preset");
    QVERIFY(QovTest::writeFile(source, presetXml("{src}", "Imported", 6, param("Exposure", "0.3"), "type=\"Custom\"")));
    QSignalSpy appended(&presets(), &CPresetController::customPresetAppend);
    QSignalSpy counted(&presets(), &CPresetController::customPresetCountChanged);
    QVERIFY(presets().doImportPresets({source}));
    QCOMPARE(m_messages.parents, QList<QWidget*>{&m_parentWidget});
    QCOMPARE(m_messages.take(), QStringList{QStringLiteral("information: 1 preset was successfully imported.")});
    QCOMPARE(appended.count(), 1);
    // True marks the preset as imported, in contrast to the false sent for one added from the
    // settings.
    QCOMPARE(appended.at(0).at(1).toBool(), true);
    QCOMPARE(appended.at(0).at(0).value<FilmItem>().name, QStringLiteral("Imported"));
    QCOMPARE(counted.count(), 1);
    // The import also has to remember the folder its source came from.
    QCOMPARE(presets().lastFolder(), QFileInfo(source).absolutePath());
}

QOV_TEST_MAIN(TestPresetController)
#include "tst_presetController.moc"
