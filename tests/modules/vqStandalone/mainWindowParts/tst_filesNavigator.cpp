/*
 * Drives next/previous stepping of CMainWindowFilesNavigator over copies of real photos in
 * temporary folders. A typical test fills a CTestFolder, gives the navigator a folder listing and
 * a plain sidebar, records the opened path, and calls step(), which turns the navigator's signals
 * into a comparable SStep. Tests that need exact rows or an unfinished listing use
 * CScriptedListing; the others use CFolderFileListing. Settings live in a store that outlasts a
 * single test, so init() removes the keys used here before each row. The engine is started once
 * for the whole run and released at the end.
 */
#include <modalAnswerer.h>
#include <qovTestSupport.h>

#include <qovBuildTree.h>

#include <mainWindow/FilesNavigator.h>
#include <mainWindow/FolderFileListing.h>
#include <mainWindow/IFolderListing.h>
#include <mainWindow/IMainWindowSidebar.h>

#include <correctionEngine/CEEngine.h>
#include <processEngine/ProcessEngine.h>
#include <vqPresets/presetUtils.h>
#include <keys/settingsKeys.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/settings/settings.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>


namespace {

// File names in the photos directory of the test data. create() copies them under the name a test
// asks for, so the extension of a copy is set by the test entry and need not match the source.
constexpr char kJpeg[] = "canon_eos_6d_adobergb_small.jpg";
constexpr char kTiff[] = "flower_rgb16_small.tif";
constexpr char kRaw[] = "canon_eos_6d_linear.dng";

// The selected path is compared as text, so the expected one needs the same spelling: cleaned
// first, then with the platform's separators. On Windows C:/t/./a.jpg becomes C:\t\a.jpg; where
// the separator is already a slash only the cleaning has an effect.
QString native(const QString& path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

// A folder of test files: photos copied under other names, and files the
// engine cannot load (text, and text named like a photo).
class CTestFolder
{
public:
    // QVERIFY expands to a plain return on failure, which a constructor and a void function allow.
    // A helper that returns a value cannot use it.
    CTestFolder() { QVERIFY(m_dir.isValid()); }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Cleaned so that it can be compared directly with the folders reported by the listing and the
    // navigator.
    QString folder() const { return QDir::cleanPath(m_dir.path()); }

    // name:photo pairs ("a.jpg:jpeg"); a name alone is an unsupported file.
    void create(const QStringList& entries)
    {
        for (const QString& entry : entries) {
            // "a.jpg:jpeg" splits into the name a.jpg and the kind jpeg. "e.jpg" has no colon, so
            // its kind is empty and it becomes a text file in spite of its extension.
            const QString name = entry.section(QLatin1Char(':'), 0, 0);
            const QString kind = entry.section(QLatin1Char(':'), 1);
            if (kind.isEmpty()) {
                QFile file(path(name));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("not an image");
                continue;
            }
            // Only tiff and raw are told apart; any other kind that is not empty gives the JPEG.
            const char* source = kind == QLatin1String("tiff") ? kTiff : (kind == QLatin1String("raw") ? kRaw : kJpeg);
            // QFile::copy neither overwrites a file nor creates directories. Later calls may add
            // new names but not repeat one, and a subfolder in a name must exist beforehand.
            QVERIFY(
                QFile::copy(QovTest::testDataDir() + QStringLiteral("/photos/") + QLatin1String(source), path(name)));
        }
    }

private:
    // Deletes the directory with its contents when the object goes, so a test must keep its
    // CTestFolder alive for as long as paths in it are used.
    QTemporaryDir m_dir;
};

// The file browser's model as the navigator sees it: chosen rows, and a
// listing that finishes, is aborted or never ends.
class CScriptedListing final : public IFolderListing
{
public:
    // What showFolder() does once it has taken over the folder: emit the finished signal, emit the
    // aborted signal, or stay silent.
    enum class Ending
    {
        Finishes,
        Aborted,
        NeverEnds,
    };

    QString currentFolder() const override { return m_folder; }
    QString lastFolder() const override { return QString(); }
    // The signal goes out before this call returns, so a caller that connects only afterwards
    // would miss it. The second argument has no effect here.
    void showFolder(const QString& folder, bool) override
    {
        ++shown;
        // The folder changes whatever the ending is. After an aborted or silent listing
        // currentFolder() already names the new folder, although nothing has finished.
        m_folder = folder;
        if (ending == Ending::Finishes)
            emit listingFinished();
        else if (ending == Ending::Aborted)
            emit listingAborted();
    }
    int count() const override { return static_cast<int>(rows.size()); }
    // QStringList::value() gives an empty string for a row out of range instead of asserting, so a
    // step past either end does not crash the test.
    QString filePath(int row) const override { return rows.value(row); }
    QString displayName(int row) const override { return QFileInfo(rows.value(row)).fileName(); }

    // Sets the starting folder without a signal and without counting in shown, so that shown holds
    // only the requests made through the interface.
    void showWithoutListing(const QString& folder) { m_folder = folder; }

    // Full paths in display order. They are not tied to m_folder: the same rows are reported
    // whichever folder is current.
    QStringList rows;
    Ending ending = Ending::Finishes;
    int shown = 0;

private:
    QString m_folder;
};

// Hands out whatever the test wrote into its public fields. The fields are read at each call, so a
// test may still change them after the navigator is built.
class CSidebar final : public IMainWindowSidebar
{
public:
    QString selectedPresetId() const override { return presetId; }
    StringsMap currentSettings() const override { return settings; }
    IProcessEngine* processEngine() const override { return engine; }
    bool isPresetInfoVisible() const override { return presetInfoVisible; }

    QString presetId;
    StringsMap settings;
    bool presetInfoVisible = false;
    // Not owned. It stays null unless a test puts its own engine here, and that engine must then
    // outlive the steps made with it.
    IProcessEngine* engine = nullptr;
};

// What one step asked and chose.
struct SStep
{
    int saveQuestions = 0;
    int closes = 0;
    // A list and not a single path, so that a step which selects twice shows up as a wrong result.
    // The info field keeps only the last selection and stays default-built when there was none.
    QStringList selected;
    OpenFileExInfo info;
};

// Makes one step and records what the navigator emitted during it. The connections hang on the
// local context object and end with it, so the same navigator can be stepped again with a fresh
// result. The result is read as soon as onOpenPrevNextFile() returns, so a selection made later
// would not be counted.
SStep step(CMainWindowFilesNavigator& navigator, bool previous, bool cancelSave = false)
{
    SStep result;
    QObject context;
    QObject::connect(&navigator, &CMainWindowFilesNavigator::savePictureDuringOpeningNewImage, &context,
                     [&result, cancelSave](bool& canceled) {
                         ++result.saveQuestions;
                         // The answer travels back through the reference. That works because the
                         // slot runs directly inside the emit, while the navigator waits for it;
                         // true means that the user cancelled.
                         canceled = cancelSave;
                     });
    QObject::connect(&navigator, &CMainWindowFilesNavigator::closeCurrentImage, &context,
                     [&result] { ++result.closes; });
    QObject::connect(&navigator, &CMainWindowFilesNavigator::fileSelected, &context,
                     [&result](const QString& path, const QPixmap&, const QSize&, const OpenFileExInfo& info) {
                         result.selected << path;
                         result.info = info;
                     });
    navigator.onOpenPrevNextFile(previous);
    return result;
}

void setSeparateJpeg(bool separate)
{
    QOV_ztnv7::CSettings().setValue(QString::fromLatin1(CommonSettingsKeys::kSeparateJpeg), separate);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data supplies
// the rows for its namesake, and init() runs before each row, not just before each function.
class CFilesNavigatorTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void walkSkipsUnsupportedAndWraps_data();
    void walkSkipsUnsupportedAndWraps();
    void onlySupportedFileIsTheOpenedOne();
    void rawTwinStandsForTheOpenedJpeg_data();
    void rawTwinStandsForTheOpenedJpeg();
    void sameFileOrRawPair_data();
    void sameFileOrRawPair();
    void deletedFileStepsThroughTheRememberedList_data();
    void deletedFileStepsThroughTheRememberedList();
    void deletedFileWithNothingRememberedDoesNothing();
    void listingThatDoesNotEndEndsTheStep_data();
    void listingThatDoesNotEndEndsTheStep();
    void imageFolderIsShownFirst_data();
    void imageFolderIsShownFirst();
    void goneFolderWarnsAndClosesTheImage();
    void cancelledSaveQuestionKeepsTheImage();
    void carriedSettings_data();
    void carriedSettings();
    void settingsThatChangeNothingAreNotCarried_data();
    void settingsThatChangeNothingAreNotCarried();
    void previousFolderOutlivesTheNavigator();
};

void CFilesNavigatorTest::initTestCase()
{
    QOV_ztnv7::CStorageLocation::setDataDirectory(QDir::homePath() + QStringLiteral("/data"));
    // A failure here makes Qt Test skip the test functions altogether, so they can count on a
    // running engine.
    QVERIFY(CeUtils::initializeQovEngine(CeUtils::engineResourcePathsIn(QovBuildTree::qPath(QOV_ENGINE_BIN))));
}

void CFilesNavigatorTest::cleanupTestCase()
{
    CeUtils::releaseQovEngine();
}

// The keys are removed rather than set to a value, so a test that writes none of them sees the
// program's defaults. Without this the image path stored by one test would show up as the previous
// folder in the next one.
void CFilesNavigatorTest::init()
{
    QOV_ztnv7::CSettings settings;
    for (const char* key : {CommonSettingsKeys::kSeparateJpeg, CommonSettingsKeys::kKeepImageSettingsWhenNavigating,
                            MainWindowSettingsKeys::kPreviousOpenedImagePath})
        settings.remove(QString::fromLatin1(key));
}

void CFilesNavigatorTest::walkSkipsUnsupportedAndWraps_data()
{
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<QString>("expected");
    // Listed by name: a.jpg, b.txt, c.jpg, D.tif, e.jpg (text), f.txt
    QTest::newRow("next skips a text file") << "a.jpg" << false << "c.jpg";
    // Going back from a.jpg wraps to f.txt, passes it and e.jpg, and stops at D.tif.
    QTest::newRow("previous from the first wraps to the last") << "a.jpg" << true << "D.tif";
    // Going forward from D.tif passes e.jpg and f.txt before it wraps to a.jpg, so skipping and
    // wrapping have to work together.
    QTest::newRow("next from the last wraps to the first") << "D.tif" << false << "a.jpg";
    QTest::newRow("previous skips a text file") << "c.jpg" << true << "a.jpg";
    QTest::newRow("next") << "c.jpg" << false << "D.tif";
}

void CFilesNavigatorTest::walkSkipsUnsupportedAndWraps()
{
    QFETCH(QString, opened);
    QFETCH(bool, previous);
    QFETCH(QString, expected);
    CTestFolder folder;
    // The text in e.jpg makes the extension insufficient: a walk that judged files by name alone
    // would stop there.
    folder.create({"a.jpg:jpeg", "b.txt", "c.jpg:jpeg", "D.tif:tiff", "e.jpg", "f.txt"});
    CFolderFileListing listing;
    CSidebar sidebar;
    CMainWindowFilesNavigator navigator(&listing, &sidebar);
    // The listing has not been given a folder yet, so the step itself has to bring up the folder
    // of this path before it can walk.
    navigator.setOpenedImagePath(folder.path(opened));

    const SStep result = step(navigator, previous);
    QCOMPARE(result.selected, QStringList{native(folder.path(expected))});
    // One question for the whole step, not one for each file that was passed over.
    QCOMPARE(result.saveQuestions, 1);
    QCOMPARE(result.closes, 0);
}

// The walk comes round to the opened file without meeting another loadable one. It has to stop
// there, and it must not ask about saving, because no picture is going to be replaced.
void CFilesNavigatorTest::onlySupportedFileIsTheOpenedOne()
{
    CTestFolder folder;
    folder.create({"a.txt", "only.jpg:jpeg", "z.jpg"});
    CFolderFileListing listing;
    CSidebar sidebar;
    CMainWindowFilesNavigator navigator(&listing, &sidebar);
    navigator.setOpenedImagePath(folder.path(QStringLiteral("only.jpg")));
    // Both directions use the same navigator, so the first fruitless step must leave it able to
    // make the second.
    for (const bool previous : {false, true}) {
        const SStep result = step(navigator, previous);
        QVERIFY(result.selected.isEmpty());
        QCOMPARE(result.saveQuestions, 0);
    }
}

void CFilesNavigatorTest::rawTwinStandsForTheOpenedJpeg_data()
{
    QTest::addColumn<bool>("separateJpeg");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<QString>("expected");
    QTest::newRow("next through the twin") << false << false << "z.jpg";
    QTest::newRow("previous through the twin") << false << true << "a.jpg";
    // With JPEG and raw kept apart m.dng no longer stands for m.jpg, and m.jpg is not among the
    // rows. The navigator has no position to step from, so nothing is selected.
    QTest::newRow("kept apart: not found") << true << false << "";
}

void CFilesNavigatorTest::rawTwinStandsForTheOpenedJpeg()
{
    QFETCH(bool, separateJpeg);
    QFETCH(bool, previous);
    QFETCH(QString, expected);
    // Written before the navigator is built, so the setting is in force from its first moment.
    setSeparateJpeg(separateJpeg);
    CTestFolder folder;
    folder.create({"a.jpg:jpeg", "m.dng:raw", "m.jpg:jpeg", "z.jpg:jpeg"});
    // The file browser shows a pair once, as its raw.
    CScriptedListing listing;
    // m.jpg exists on disk but has no row. Its place is that of m.dng, row 1, which makes z.jpg in
    // row 2 the next file and a.jpg in row 0 the previous one.
    listing.rows = QStringList{folder.path("a.jpg"), folder.path("m.dng"), folder.path("z.jpg")};
    listing.showWithoutListing(folder.folder());
    CSidebar sidebar;
    CMainWindowFilesNavigator navigator(&listing, &sidebar);
    navigator.setOpenedImagePath(folder.path(QStringLiteral("m.jpg")));

    const SStep result = step(navigator, previous);
    QCOMPARE(result.selected, expected.isEmpty() ? QStringList() : QStringList{native(folder.path(expected))});
}

// The paths do not exist, so the answer has to come from the names alone. The relation is
// one-sided: an opened JPEG matches a raw candidate, but an opened raw does not match a JPEG, as
// the last row shows.
void CFilesNavigatorTest::sameFileOrRawPair_data()
{
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<bool>("separateJpeg");
    QTest::addColumn<bool>("pair");
    // The two spellings are equal once the path is cleaned. The row keeps JPEGs separate to show
    // that the setting does not affect a file's match with itself.
    QTest::newRow("same file") << "/p/a.jpg"
                               << "/p/./a.jpg" << true << true;
    // The upper-case extension checks that the raw type is recognised whatever its case.
    QTest::newRow("raw twin") << "/p/a.jpg"
                              << "/p/a.CR2" << false << true;
    QTest::newRow("dng twin") << "/p/a.jpg"
                              << "/p/a.dng" << false << true;
    QTest::newRow("twin kept apart") << "/p/a.jpg"
                                     << "/p/a.cr2" << true << false;
    QTest::newRow("twin in another folder") << "/p/a.jpg"
                                            << "/q/a.cr2" << false << false;
    QTest::newRow("other base name") << "/p/a.jpg"
                                     << "/p/b.cr2" << false << false;
    QTest::newRow("tiff is no twin") << "/p/a.jpg"
                                     << "/p/a.tif" << false << false;
    QTest::newRow("opened raw, jpeg candidate") << "/p/a.cr2"
                                                << "/p/a.jpg" << false << false;
}

void CFilesNavigatorTest::sameFileOrRawPair()
{
    QFETCH(QString, opened);
    QFETCH(QString, candidate);
    QFETCH(bool, separateJpeg);
    QFETCH(bool, pair);
    QCOMPARE(isSameFileOrRawPair(opened, candidate, separateJpeg), pair);
}

void CFilesNavigatorTest::deletedFileStepsThroughTheRememberedList_data()
{
    QTest::addColumn<QStringList>("deleted");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<QString>("expected");
    QTest::newRow("next") << QStringList{"b.jpg"} << false << "c.jpg";
    QTest::newRow("previous") << QStringList{"b.jpg"} << true << "a.jpg";
    // From b.jpg the next remembered name is c.jpg, which is gone too, so the walk wraps to a.jpg.
    QTest::newRow("next wraps past a deleted neighbour") << QStringList{"b.jpg", "c.jpg"} << false << "a.jpg";
    // new.jpg is in the folder by then, but it was never in the remembered list, so it must not be
    // offered as a substitute.
    QTest::newRow("nothing remembered is shown") << QStringList{"a.jpg", "b.jpg", "c.jpg"} << false << "";
}

void CFilesNavigatorTest::deletedFileStepsThroughTheRememberedList()
{
    QFETCH(QStringList, deleted);
    QFETCH(bool, previous);
    QFETCH(QString, expected);
    CTestFolder folder;
    folder.create({"a.jpg:jpeg", "b.jpg:jpeg", "c.jpg:jpeg"});
    CFolderFileListing listing;
    // The folder has to be listed before the path is set, because the list to remember comes from
    // what the listing shows at that moment. The next test reverses this order and gets no list.
    listing.showFolder(folder.folder(), false);
    CSidebar sidebar;
    CMainWindowFilesNavigator navigator(&listing, &sidebar);
    navigator.setOpenedImagePath(folder.path(QStringLiteral("b.jpg")));
    for (const QString& name : deleted)
        QVERIFY(QFile::remove(folder.path(name)));
    folder.create({"new.jpg:jpeg"});            // the folder is not empty
    listing.showFolder(folder.folder(), false); // the browser noticed

    const SStep result = step(navigator, previous);
    QCOMPARE(result.selected, expected.isEmpty() ? QStringList() : QStringList{native(folder.path(expected))});
    // The folder itself still exists, so the image stays open even in the row where no neighbour
    // is left.
    QCOMPARE(result.closes, 0);
}

void CFilesNavigatorTest::deletedFileWithNothingRememberedDoesNothing()
{
    CTestFolder folder;
    folder.create({"a.jpg:jpeg", "b.jpg:jpeg"});
    // Opened while the listing showed nothing: no list to remember.
    CFolderFileListing listing;
    CSidebar sidebar;
    CMainWindowFilesNavigator navigator(&listing, &sidebar);
    navigator.setOpenedImagePath(folder.path(QStringLiteral("b.jpg")));
    QVERIFY(QFile::remove(folder.path(QStringLiteral("b.jpg"))));
    listing.showFolder(folder.folder(), false);

    // An empty string means that there is no neighbour. a.jpg is on disk and listed by now, yet it
    // is not used, since the place of b.jpg among the files is unknown.
    QCOMPARE(navigator.getPrevNextFileHelperForDeletedFile(false), QString());
    QCOMPARE(navigator.getPrevNextFileHelperForDeletedFile(true), QString());
    for (const bool previous : {false, true}) {
        const SStep result = step(navigator, previous);
        QVERIFY(result.selected.isEmpty());
        QCOMPARE(result.saveQuestions, 0);
    }
}

void CFilesNavigatorTest::listingThatDoesNotEndEndsTheStep_data()
{
    QTest::addColumn<CScriptedListing::Ending>("ending");
    QTest::addColumn<int>("timeout");
    // An aborted listing ends the wait by itself, without a time-out.
    QTest::newRow("aborted") << CScriptedListing::Ending::Aborted << -1;
    // This ending emits nothing, so the step can return only through its timeout; the small value
    // keeps the run short.
    QTest::newRow("never ends") << CScriptedListing::Ending::NeverEnds << 50;
}

void CFilesNavigatorTest::listingThatDoesNotEndEndsTheStep()
{
    QFETCH(CScriptedListing::Ending, ending);
    QFETCH(int, timeout);
    CTestFolder folder;
    folder.create({"a.jpg:jpeg", "b.jpg:jpeg"});
    CScriptedListing listing;
    // b.jpg is a valid next file and its row can be read from the start. The empty selection below
    // therefore shows that rows are not used before their listing has finished.
    listing.rows = QStringList{folder.path("a.jpg"), folder.path("b.jpg")};
    listing.showWithoutListing(QDir::tempPath()); // another folder
    listing.ending = ending;
    CSidebar sidebar;
    CMainWindowFilesNavigator navigator(&listing, &sidebar);
    navigator.setListingTimeout(timeout);
    navigator.setOpenedImagePath(folder.path(QStringLiteral("a.jpg")));

    const SStep result = step(navigator, false);
    // Exactly one request: the step neither skips the listing nor tries again after it failed.
    QCOMPARE(listing.shown, 1);
    QVERIFY(result.selected.isEmpty());
    QCOMPARE(result.saveQuestions, 0);
    QCOMPARE(result.closes, 0);
}

void CFilesNavigatorTest::imageFolderIsShownFirst_data()
{
    QTest::addColumn<bool>("anotherFolderShown");
    QTest::addColumn<bool>("storedAsLast");
    QTest::newRow("another folder shown: stored as the last") << true << true;
    QTest::newRow("no folder shown yet: not stored") << false << false;
}

void CFilesNavigatorTest::imageFolderIsShownFirst()
{
    QFETCH(bool, anotherFolderShown);
    QFETCH(bool, storedAsLast);
    CTestFolder folder;
    folder.create({"a.jpg:jpeg", "b.jpg:jpeg"});
    CTestFolder other;
    other.create({"x.jpg:jpeg"});
    CFolderFileListing listing;
    if (anotherFolderShown)
        listing.showFolder(other.folder(), true);
    CSidebar sidebar;
    CMainWindowFilesNavigator navigator(&listing, &sidebar);
    navigator.setOpenedImagePath(folder.path(QStringLiteral("a.jpg")));

    const SStep result = step(navigator, false);
    QCOMPARE(result.selected, QStringList{native(folder.path(QStringLiteral("b.jpg")))});
    QCOMPARE(listing.currentFolder(), folder.folder());
    // Compares the equality itself with the expected flag, so the second row also checks that the
    // image's folder was not stored as the last one.
    QCOMPARE(listing.lastFolder() == folder.folder(), storedAsLast);
}

void CFilesNavigatorTest::goneFolderWarnsAndClosesTheImage()
{
    CTestFolder folder;
    // create() cannot make directories, so the subfolder comes first. It also lets the test delete
    // the photo folder while the temporary directory around it remains.
    QVERIFY(QDir(folder.folder()).mkdir(QStringLiteral("shoot")));
    folder.create({"shoot/a.jpg:jpeg", "shoot/b.jpg:jpeg"});
    CFolderFileListing listing;
    listing.showFolder(folder.path(QStringLiteral("shoot")), false);
    CSidebar sidebar;
    CMainWindowFilesNavigator navigator(&listing, &sidebar);
    navigator.setOpenedImagePath(folder.path(QStringLiteral("shoot/a.jpg")));
    QVERIFY(QDir(folder.path(QStringLiteral("shoot"))).removeRecursively());

    QovTest::CModalAnswerer answerer;
    // Prepared before the step, because a modal box runs its own event loop inside step() and
    // would wait there with nobody to press the button.
    answerer.press(QMessageBox::Ok, CMainWindowFilesNavigator::folderUnreachableText());
    const SStep result = step(navigator, false);
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QCOMPARE(result.closes, 1);
    QVERIFY(result.selected.isEmpty());
}

void CFilesNavigatorTest::cancelledSaveQuestionKeepsTheImage()
{
    CTestFolder folder;
    folder.create({"a.jpg:jpeg", "b.jpg:jpeg"});
    CFolderFileListing listing;
    CSidebar sidebar;
    CMainWindowFilesNavigator navigator(&listing, &sidebar);
    navigator.setOpenedImagePath(folder.path(QStringLiteral("a.jpg")));
    // The last argument makes the slot in step() report a cancel. A next file does exist, so only
    // that answer can keep it from being selected.
    const SStep result = step(navigator, false, true);
    QCOMPARE(result.saveQuestions, 1);
    QVERIFY(result.selected.isEmpty());
    QCOMPARE(navigator.openedImagePath(), folder.path(QStringLiteral("a.jpg")));
}

void CFilesNavigatorTest::carriedSettings_data()
{
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QString>("selectedPreset");
    QTest::addColumn<bool>("infoVisible");
    QTest::addColumn<QString>("presetId");
    QTest::addColumn<bool>("carriesSettings");
    QTest::newRow("selected preset") << true << "{PRESET-1}" << false << "{PRESET-1}" << false;
    QTest::newRow("no preset: the settings") << true << "" << false << "" << true;
    QTest::newRow("information panel open") << true << "{PRESET-1}" << true << "{PRESET-1}" << false;
    // Nothing is carried although a preset is selected, yet the visible panel is still reported:
    // keepPresetInfo follows the panel and not the keep setting.
    QTest::newRow("not kept") << false << "{PRESET-1}" << true << "" << false;
}

void CFilesNavigatorTest::carriedSettings()
{
    QFETCH(bool, keep);
    QFETCH(QString, selectedPreset);
    QFETCH(bool, infoVisible);
    QFETCH(QString, presetId);
    QFETCH(bool, carriesSettings);
    QOV_ztnv7::CSettings().setValue(QString::fromLatin1(CommonSettingsKeys::kKeepImageSettingsWhenNavigating), keep);
    CTestFolder folder;
    folder.create({"a.jpg:jpeg", "b.jpg:jpeg"});
    CFolderFileListing listing;
    CSidebar sidebar;
    sidebar.presetId = selectedPreset;
    // Filled in for every row, so the rows with a selected preset also show that the id is carried
    // alone, without these parameters.
    sidebar.settings = StringsMap{{QStringLiteral("Exposure"), QStringLiteral("0.7")}};
    sidebar.presetInfoVisible = infoVisible;
    CMainWindowFilesNavigator navigator(&listing, &sidebar);
    navigator.setOpenedImagePath(folder.path(QStringLiteral("a.jpg")));

    const SStep result = step(navigator, false);
    QCOMPARE(result.selected.size(), 1);
    QCOMPARE(result.info.presetId, presetId);
    // The sidebar has no engine in this test, and the settings are then expected unchanged. The
    // comparison with the image's defaults is covered by the next test.
    QCOMPARE(result.info.presetParams, carriesSettings ? sidebar.settings : StringsMap());
    QCOMPARE(result.info.keepPresetInfo, infoVisible);
}

void CFilesNavigatorTest::settingsThatChangeNothingAreNotCarried_data()
{
    QTest::addColumn<StringsMap>("changes");
    QTest::addColumn<bool>("carried");
    QTest::newRow("the base preset") << StringsMap() << false;
    QTest::newRow("automatic crop") << StringsMap{{QStringLiteral("CropAuto"), QStringLiteral("true")}} << false;
    QTest::newRow("brighter") << StringsMap{{QStringLiteral("ExposureBias"), QStringLiteral("1.5")}} << true;
    // The white balance stays with each photo, so it is never carried: the
    // panel's raw white balance on a JPEG must not count as a change.
    QTest::newRow("white balance only") << StringsMap{{QStringLiteral("WhiteBalanceRawPreset"), QString()},
                                                      {QStringLiteral("WhiteBalanceRawTemperature"),
                                                       QStringLiteral("2000")},
                                                      {QStringLiteral("WhiteBalanceRawTint"), QStringLiteral("0")}}
                                        << false;
}

void CFilesNavigatorTest::settingsThatChangeNothingAreNotCarried()
{
    QFETCH(StringsMap, changes);
    QFETCH(bool, carried);
    CTestFolder folder;
    folder.create({"a.jpg:jpeg", "b.jpg:jpeg"});
    // The engine with the opened image decides what is a default for it.
    CPresetUtils::installPresetLibraryLookup();
    // Declared before the sidebar and the navigator, so it is destroyed after both, and the
    // sidebar's pointer to it stays valid throughout.
    CProcessEngine engine;
    engine.resetBeforeOpen();
    // The spy is in place before the file is opened, so a signal sent during openFile() is caught
    // as well.
    QSignalSpy rendered(&engine, &CProcessEngine::loResImagesRendered);
    QString error;
    QVERIFY2(engine.openFile(folder.path(QStringLiteral("a.jpg")), false, Qov::Dictionary(), &error),
             qPrintable(error));
    // A successful openFile() is not yet a rendered image. The wait makes sure that the engine has
    // processed the picture before the navigator consults it; the limit is one minute.
    QVERIFY(rendered.wait(60000));

    StringsMap settings;
    // Starts from the complete default preset and lays the row's changes over it, replacing keys
    // already present. With no changes the panel holds exactly the defaults, and nothing may be
    // carried.
    QVERIFY(CPresetUtils::findPresetParams(QStringLiteral("default"), settings));
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        settings.insert(it.key(), it.value());
    CFolderFileListing listing;
    CSidebar sidebar;
    sidebar.settings = settings;
    sidebar.engine = &engine;
    CMainWindowFilesNavigator navigator(&listing, &sidebar);
    navigator.setOpenedImagePath(folder.path(QStringLiteral("a.jpg")));

    const SStep result = step(navigator, false);
    QCOMPARE(result.selected.size(), 1);
    QCOMPARE(result.info.presetParams.isEmpty(), !carried);
    engine.waitUntilProcessingIsActive();
}

void CFilesNavigatorTest::previousFolderOutlivesTheNavigator()
{
    CTestFolder first;
    CTestFolder second;
    first.create({"a.jpg:jpeg"});
    second.create({"b.jpg:jpeg"});
    CFolderFileListing listing;
    CSidebar sidebar;
    {
        CMainWindowFilesNavigator navigator(&listing, &sidebar);
        // Holds only because init() removed the stored image path.
        QCOMPARE(navigator.previousFolder(), QString());
        navigator.setOpenedImagePath(first.path(QStringLiteral("a.jpg")));
        // The second path pushes the first one back: the previous folder is now that of a.jpg, and
        // the opened folder that of b.jpg.
        navigator.setOpenedImagePath(second.path(QStringLiteral("b.jpg")));
        QCOMPARE(navigator.previousFolder(), first.folder());
        QCOMPARE(navigator.openedImageFolder(), second.folder());
    }
    // No path was ever set on this navigator, so the folder it reports can come only from what the
    // first one stored. The last opened folder of the old navigator is the previous folder of the
    // new one.
    CMainWindowFilesNavigator next(&listing, &sidebar);
    QCOMPARE(next.previousFolder(), second.folder());
}

// The test class is defined in a .cpp file, so the moc output has to be included here, after the
// class.
QOV_TEST_MAIN(CFilesNavigatorTest)
#include "tst_filesNavigator.moc"
