/*
 * Runs the file functions of the library on real files in temporary folders: trash, volumes,
 * renaming, name checks, copying, emptying and stepping through a folder, then the display profile
 * and program versions. main() isolates the environment, builds CFakeApplication as the
 * application object and hands the slots to QTest. The profile lookup reaches the main window
 * through that object, and its messages are read back from the shared log capture.
 */
#include <logCapture.h>
#include <qovTestSupport.h>

#include <interfaces/IApplication.h>
#include <utilsDll/platform/fileManagement.h>
#include <utilsDll/settings/settings.h>
#include <utilsWidgets/widgets/interfaceHooksInstall.h>

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <unistd.h>

using namespace QOV_ztnv7;

namespace {

// The main program's application object, as far as the library sees it.
class CFakeApplication : public QApplication, public IApplication
{
public:
    using QApplication::QApplication;
    // Set only while displayProfileFromSettings() runs. The QPointer turns null by itself when the
    // widget is destroyed, so mainWindow() cannot hand out a dangling window even if that test
    // returns early.
    QPointer<QWidget> window;

    LaunchMode launchMode() const override { return LaunchMode::Standalone; }
    QString launchedInstanceName() const override { return QString(); }
    QOV_ztnv7::PhotoshopClientDataStructure* photoshopData() override { return nullptr; }
    QDateTime startTime() const override { return QDateTime(); }
    QWidget* mainWindow() const override { return window; }
    bool launchedWithFiles() const override { return false; }
    QList<QByteArray> windowStateForPhotoshop() const override { return {}; }
    QString previousSessionState() const override { return QString(); }
    void enableCrashWatcher(bool) override {}
};

} // namespace

class CFileManagementTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_log.start();
        // The screen comes from the widget library's hook, which programs with windows install.
        installInterfaceHooks();
    }

    // A file goes to the user's trash, with its trash record; a missing file is refused.
    void moveToTrash()
    {
        // The unusual name lets the search through the home folder below find this file and no
        // other.
        const QString photo = QovTest::scratchFolder(QStringLiteral("trash"))
                              + QStringLiteral("/unique-photo-4711.jpg");
        QVERIFY(QovTest::writeFile(photo, "jpeg bytes"));
        QCOMPARE(moveFileToTrash(photo), FileManagement::NoError);
        QVERIFY(!QFile::exists(photo));

        QString trashed;
        // The search does not assume where under the home folder the trash lies. QDir::Hidden is
        // needed because the walk would otherwise not enter folders whose name starts with a dot,
        // such as .local.
        QDirIterator it(QDir::homePath(), {QStringLiteral("unique-photo-4711.jpg")}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QStringLiteral("/Trash/files/")))
                trashed = path;
        }
        QVERIFY2(!trashed.isEmpty(), "no copy in the trash");
        QCOMPARE(QovTest::readTextFile(trashed), QStringLiteral("jpeg bytes"));
        // The trash keeps files and records in sibling folders: files/x.jpg belongs to
        // info/x.jpg.trashinfo.
        const QString record =
            QFileInfo(trashed).dir().filePath(QStringLiteral("../info/unique-photo-4711.jpg.trashinfo"));
        QVERIFY(QovTest::readTextFile(record).contains(QStringLiteral("Path=")));

        // The photo has just left this path, so the same call now meets a missing file.
        QCOMPARE(moveFileToTrash(photo), FileManagement::MoveToTrashFailed);
    }

    // A new account has no data folder yet: the trash is made there, never below the working directory.
    void moveToTrashMakesTheDataFolder()
    {
        // Kept so that HOME can be put back for the tests that follow.
        const QByteArray home = qgetenv("HOME");
        QTemporaryDir freshHome;
        QVERIFY(qputenv("HOME", QFile::encodeName(freshHome.path())));
        // Asked for only after HOME has changed, because the location is derived from HOME when
        // XDG_DATA_HOME is not set.
        const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        const QString photo = freshHome.filePath(QStringLiteral("photo.jpg"));
        const bool written = QovTest::writeFile(photo, "jpeg bytes");
        // Has to be read before the move, which creates the folder.
        const bool dataFolderWasMissing = !QFileInfo::exists(dataFolder);
        const FileManagement::ErrorCodes result = moveFileToTrash(photo);
        // HOME is restored before the first check on the results. QVERIFY and QCOMPARE return from
        // the function when they fail, and the later tests would then run with a home folder that
        // has been deleted.
        qputenv("HOME", home);

        QVERIFY(written && dataFolderWasMissing);
        QCOMPARE(result, FileManagement::NoError);
        QCOMPARE(QovTest::readTextFile(dataFolder + QStringLiteral("/Trash/files/photo.jpg")),
                 QStringLiteral("jpeg bytes"));
        // A trash path left empty would turn into the relative "files/photo.jpg" and land in the
        // working directory.
        QVERIFY(!QFileInfo::exists(QDir::current().filePath(QStringLiteral("files/photo.jpg"))));
    }

    // Free space, drive kinds and renaming on the local disk.
    void volumesAndRenaming()
    {
        QTemporaryDir folder;
        QVERIFY(availableDiskSpace(folder.path()) > 0);
        // A path that does not exist reports zero bytes rather than the space of the nearest
        // existing parent.
        QCOMPARE(availableDiskSpace(folder.filePath(QStringLiteral("missing/deeper"))), qint64(0));
        QVERIFY(!isRemoteFileSystem(folder.path()));
        // A path that cannot be found counts as remote, so a true result is no proof of a network
        // drive.
        QVERIFY(isRemoteFileSystem(folder.filePath(QStringLiteral("missing"))));
        QVERIFY(!isRemovableDrive(folder.path()));
        QCOMPARE(getFolderLocalizedDisplayName(folder.path()), QString());

        const QString a = folder.filePath(QStringLiteral("a.jpg"));
        const QString b = folder.filePath(QStringLiteral("b.jpg"));
        QVERIFY(QovTest::writeFile(a, "A"));
        QVERIFY(QovTest::writeFile(b, "B"));
        // An existing target is refused. The system's own rename() would silently replace b.jpg,
        // hence the look at its content afterwards.
        QVERIFY(!renameFile(a, b));
        QCOMPARE(QovTest::readTextFile(b), QStringLiteral("B"));
        QVERIFY(renameFile(a, folder.filePath(QStringLiteral("./c.jpg"))));
        QCOMPARE(QovTest::readTextFile(folder.filePath(QStringLiteral("c.jpg"))), QStringLiteral("A"));
    }

    // Names and paths that are refused, and ones that pass.
    void validateFileName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isPath");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain name") << "Summer look" << false << true;
        // Two dots in a row are refused anywhere in the text, not just as a path element of their
        // own.
        QTest::newRow("two dots") << "Summer..look" << false << false;
        QTest::newRow("leading dots") << "..look" << false << false;
        QTest::newRow("colon in name") << "a:b" << false << false;
        // The same text passes as a path and fails as a name: isPath decides whether a colon is
        // allowed.
        QTest::newRow("colon in path") << "a:b" << true << true;
        QTest::newRow("slash in name") << "a/b" << false << false;
        QTest::newRow("backslash in name") << "a\\b" << false << false;
        QTest::newRow("question mark in path") << "/photos/a?.jpg" << true << false;
        // Device names that Windows reserves are refused here too, in any letter case. COM10
        // passes since the reserved names end at one digit.
        QTest::newRow("aux") << "aux" << false << false;
        QTest::newRow("Com3") << "Com3" << false << false;
        QTest::newRow("COM10") << "COM10" << false << true;
        // In a path the last element is checked against the device names as well, but only as a
        // whole: "nul" fails and "nul.txt" passes.
        QTest::newRow("nul at end of path") << "/home/me/presets/nul" << true << false;
        QTest::newRow("nul.txt in path") << "/home/me/presets/nul.txt" << true << true;
        QTest::newRow("empty") << "" << false << false;
        // The limit is 255 bytes for one name. Each "a" is one byte in UTF-8, so characters and
        // bytes agree in these two rows.
        QTest::newRow("255-byte name") << QString(255, QLatin1Char('a')) << false << true;
        QTest::newRow("256-byte name") << QString(256, QLatin1Char('a')) << false << false;
        // The whole path is 8 + 261 + 6 = 275 bytes, far below the path limit, so it is the length
        // of the single folder name that gets it refused.
        QTest::newRow("long folder in path") << "/photos/" + QString(261, QLatin1Char('f')) + "/a.jpg" << true << false;
        // 1 + 410 * 10 = 4101 characters, enough to cut at 4095 and 4096. Each element is at most
        // 9 characters long, so the limit for names cannot decide these rows.
        const QString longPath = QStringLiteral("/") + QStringLiteral("abcdefghi/").repeated(410);
        QTest::newRow("4095-byte path") << longPath.left(4095) << true << true;
        QTest::newRow("4096-byte path") << longPath.left(4096) << true << false;
    }
    void validateFileName()
    {
        QFETCH(QString, text);
        QFETCH(bool, isPath);
        QFETCH(bool, valid);
        // The namespace has to be spelled out because the slot of the same name hides the
        // function. This also holds for removeDirectoryContent() and copyRecursively() below.
        QCOMPARE(QOV_ztnv7::validateFileName(text, isPath), valid);
    }

    // What each condition compares; names keep their case on this system.
    void compareNames_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // Held as a plain number and cast in the test, so that a value outside the known
        // conditions can be tried: 0 compares full paths, 1 file names, 2 complete base names.
        QTest::addColumn<int>("condition");
        QTest::addColumn<bool>("equal");
        QTest::newRow("full path, dot segments") << "/photos/./a.jpg"
                                                 << "/photos/a.jpg" << 0 << true;
        QTest::newRow("full path, other case") << "/Photos/a.jpg"
                                               << "/photos/a.jpg" << 0 << false;
        QTest::newRow("file name") << "/one/a.tar.gz"
                                   << "/two/a.tar.gz" << 1 << true;
        QTest::newRow("file name differs") << "/one/a.tar.gz"
                                           << "/one/a.tar.zip" << 1 << false;
        // The complete base name runs up to the last dot: both files give "a.tar", although their
        // last suffixes differ.
        QTest::newRow("complete base name") << "/one/a.tar.gz"
                                            << "/two/a.tar.zip" << 2 << true;
        QTest::newRow("complete base name, other case") << "a.tar.gz"
                                                        << "A.tar.zip" << 2 << false;
        // An unknown condition compares nothing and reports equal, even for two different paths.
        QTest::newRow("unknown condition") << "/x"
                                           << "/y" << 7 << true;
    }
    void compareNames()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, condition);
        QFETCH(bool, equal);
        QCOMPARE(isEqualFileOrDirNames(first, second, FileManagement::CompareCondition(condition)), equal);
        // "." is dropped and "x/.." cancels out, without any of the folders having to exist; the
        // letter case stays as given.
        QCOMPARE(normalizedFilePath(QStringLiteral("/Photos/./x/../IMG.JPG")), QStringLiteral("/Photos/IMG.JPG"));
    }

    // Emptying keeps subfolders, removes hidden files, and removes links without touching what they point to.
    void removeDirectoryContent()
    {
        QTemporaryDir root;
        const QString tree = root.filePath(QStringLiteral("tree"));
        const QString outside = root.filePath(QStringLiteral("outside"));
        QVERIFY(QovTest::writeFile(tree + QStringLiteral("/a.jpg"), "data"));
        QVERIFY(QovTest::writeFile(tree + QStringLiteral("/.hidden"), "data"));
        QVERIFY(QovTest::writeFile(tree + QStringLiteral("/sub/b.jpg"), "data"));
        QVERIFY(QDir().mkpath(tree + QStringLiteral("/empty")));
        QVERIFY(QovTest::writeFile(outside + QStringLiteral("/keep.jpg"), "data"));
        // A link to a folder is the critical case: going into it as if it were a subfolder would
        // delete keep.jpg outside the tree.
        QVERIFY(QFile::link(outside, tree + QStringLiteral("/linkToOutside")));
        QVERIFY(QFile::link(outside + QStringLiteral("/keep.jpg"), tree + QStringLiteral("/linkToFile")));

        QVERIFY(QOV_ztnv7::removeDirectoryContent(QDir(tree)));
        // Hidden and System are in the filter so that a leftover dot file or broken link would
        // show up in the list. Both real folders stay, including "sub", which is emptied but not
        // removed.
        QCOMPARE(QDir(tree).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList({QStringLiteral("empty"), QStringLiteral("sub")}));
        QVERIFY(QDir(tree + QStringLiteral("/sub")).isEmpty());
        QVERIFY(QFile::exists(outside + QStringLiteral("/keep.jpg")));

        // A missing folder is a failure, not an empty folder with nothing to do.
        QVERIFY(!QOV_ztnv7::removeDirectoryContent(QDir(root.filePath(QStringLiteral("missing")))));
    }

    // A copied tree holds hidden files; links are copied as links; a folder is not copied into itself.
    void copyRecursively()
    {
        QTemporaryDir root;
        const QString source = root.filePath(QStringLiteral("source"));
        const QString outside = root.filePath(QStringLiteral("outside"));
        QVERIFY(QovTest::writeFile(source + QStringLiteral("/a.jpg"), "A"));
        QVERIFY(QovTest::writeFile(source + QStringLiteral("/.hidden"), "H"));
        QVERIFY(QovTest::writeFile(source + QStringLiteral("/sub/.config/c.ini"), "C"));
        QVERIFY(QovTest::writeFile(outside + QStringLiteral("/big.raw"), "outside data"));
        QVERIFY(QFile::link(outside, source + QStringLiteral("/linkToOutside")));
        // The link text is relative, so it resolves against the folder the link lies in. The copy
        // must therefore lead to a.jpg in the target, whereas the absolute link above keeps
        // pointing to the outside folder.
        QCOMPARE(::symlink("a.jpg", QFile::encodeName(source + QStringLiteral("/relative")).constData()), 0);

        const QString target = root.filePath(QStringLiteral("target"));
        QVERIFY(QOV_ztnv7::copyRecursively(source, target));
        QCOMPARE(QovTest::readTextFile(target + QStringLiteral("/a.jpg")), QStringLiteral("A"));
        QCOMPARE(QovTest::readTextFile(target + QStringLiteral("/.hidden")), QStringLiteral("H"));
        QCOMPARE(QovTest::readTextFile(target + QStringLiteral("/sub/.config/c.ini")), QStringLiteral("C"));
        const QFileInfo link(target + QStringLiteral("/linkToOutside"));
        QVERIFY(link.isSymLink());
        QCOMPARE(link.symLinkTarget(), QFileInfo(outside).absoluteFilePath());
        QCOMPARE(QFileInfo(target + QStringLiteral("/relative")).symLinkTarget(),
                 QFileInfo(target + QStringLiteral("/a.jpg")).absoluteFilePath());

        // A second copy meets existing files and stops.
        QVERIFY(!QOV_ztnv7::copyRecursively(source, target));
        // A target inside the source would add new entries to the tree while it is being copied.
        // The call has to refuse before it creates the folder, which the next line checks.
        QVERIFY(!QOV_ztnv7::copyRecursively(source, source + QStringLiteral("/sub/copy")));
        QVERIFY(!QFileInfo::exists(source + QStringLiteral("/sub/copy")));
    }

    // Stepping through a folder visits files only, by name ignoring case.
    void nextAndPreviousFile()
    {
        QTemporaryDir root;
        // Results are compared as text, so the folder is made canonical first in case the
        // temporary path leads through a link.
        const QString folder = QFileInfo(root.path()).canonicalFilePath();
        for (const char* name : {"b.jpg", "A.jpg", "c.jpg", ".hidden.jpg"})
            QVERIFY(QovTest::writeFile(folder + QLatin1Char('/') + QLatin1String(name), "data"));
        // By name this folder falls between b.jpg and c.jpg, so a step that did not skip folders
        // would stop here.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/bb_folder")));

        QCOMPARE(getNextFilePath(folder + QStringLiteral("/A.jpg")), folder + QStringLiteral("/b.jpg"));
        QCOMPARE(getNextFilePath(folder + QStringLiteral("/b.jpg")), folder + QStringLiteral("/c.jpg"));
        // Stepping does not wrap around: past either end the result is empty. For A.jpg this also
        // shows that .hidden.jpg is passed over.
        QCOMPARE(getNextFilePath(folder + QStringLiteral("/c.jpg")), QString());
        QCOMPARE(getPreviouseFilePath(folder + QStringLiteral("/c.jpg")), folder + QStringLiteral("/b.jpg"));
        QCOMPARE(getPreviouseFilePath(folder + QStringLiteral("/A.jpg")), QString());
        QCOMPARE(getNextFilePath(folder + QStringLiteral("/missing.jpg")), QString());
        QCOMPARE(getNextFilePath(QString()), QString());
    }

    // The display profile comes from the settings; the main window decides the screen.
    void displayProfileFromSettings()
    {
        // The cast is valid because main() below creates the application object as a
        // CFakeApplication.
        auto* app = static_cast<CFakeApplication*>(QCoreApplication::instance());
        QTemporaryDir folder;
        const QString profile = folder.filePath(QStringLiteral("display.icc"));
        QVERIFY(QovTest::writeFile(profile, "icc"));

        // Without a main window the desktop's screen serves; that is said once, not at every lookup.
        qsizetype mark = m_log.mark();
        for (int lookup = 0; lookup < 3; ++lookup)
            QCOMPARE(GetIccProfileFilePathFromSystem(), std::string());
        QCOMPARE(m_log.since(mark).count(QStringLiteral("MainWindow in application is nullptr, return HWND_DESKTOP")),
                 1);

        QWidget window;
        app->window = &window;
        CSettings().setValue(kDisplayIccProfileKey, profile);
        mark = m_log.mark();
        QCOMPARE(QString::fromStdString(GetIccProfileFilePathFromSystem()), profile);
        QVERIFY(!m_log.since(mark).contains(QStringLiteral("return HWND_DESKTOP")));

        // The setting now names a file that does not exist; the lookup returns an empty string
        // instead of a path that cannot be opened.
        CSettings().setValue(kDisplayIccProfileKey, folder.filePath(QStringLiteral("gone.icc")));
        QCOMPARE(GetIccProfileFilePathFromSystem(), std::string());
        app->window = nullptr;
    }

    // Version texts, and the versions of running programs.
    void versions_data()
    {
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QString>("text");
        // Four zeros mean no version and give an empty text, while a single number above zero
        // brings out all four parts.
        QTest::newRow("zero") << QList<int>({0, 0, 0, 0}) << QString();
        QTest::newRow("product") << QList<int>({7, 11, 0, 566}) << "7.11.0.566";
        QTest::newRow("build only") << QList<int>({0, 0, 0, 1}) << "0.0.0.1";
    }
    void versions()
    {
        QFETCH(QList<int>, numbers);
        QFETCH(QString, text);
        UtilsDll::BinaryVersion version(numbers[0], numbers[1], numbers[2], numbers[3]);
        QCOMPARE(version.toString(), text);
        QCOMPARE(version.m_text, text);

        QCOMPARE(UtilsDll::currentProcessName(), QStringLiteral("tst_fileManagement"));
        QCOMPARE(UtilsDll::binaryFileVersionByProcessName(QStringLiteral("no-such-program-4711")).toString(),
                 QString());
        QCOMPARE(UtilsDll::binaryFileVersionByProcessName(QString()).toString(), QString());
        // The test looks itself up among the running programs, so the expected version is the one
        // this executable was built with. A name that is not running, or an empty one, gives the
        // empty version.
        QCOMPARE(UtilsDll::binaryFileVersionByProcessName(QStringLiteral("tst_fileManagement")).toString(),
                 QStringLiteral(QOV_PRODUCT_VERSION));
    }

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_fileManagement")};
};

// Written out because the library expects the application object to be an IApplication as well,
// which a plain QApplication is not. The environment is isolated first, so that the application
// object is already created inside it.
int main(int argc, char* argv[])
{
    QovTest::isolateEnvironment();
    CFakeApplication app(argc, argv);
    CFileManagementTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fileManagement.moc"
