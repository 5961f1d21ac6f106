/*
 * Checks the helper functions of vqUtils.h: the file name expression and its validator, the suffix
 * reader, the move of the old documents folder, the 16-bit TIFF option and the sorting of dropped
 * content. Most checks are table driven: Qt Test calls the function ending in _data first, then
 * runs its partner once for each row, which reads the columns with QFETCH. The two folder move
 * tests share state on disk and in the settings, the old folder and the stored "moved" flag, so
 * the second depends on what the first left behind. The other tests build their own input or read
 * sample photos.
 */
#include <qovTestSupport.h>

#include <shellServices/vqUtils.h>

#include <keys/settingsKeys.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/settings/settings.h>

#include <QDir>
#include <QFile>
#include <QRegularExpressionValidator>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The path has no slash at its end, so callers append parts that begin with one.
QString oldFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Qov Tintora 7");
}

// A flag that was never stored reads as false, which counts as "not moved yet".
bool movedFlag()
{
    return QOV_ztnv7::CSettings()
        .value(QString::fromLatin1(ApplicationSettingsKeys::kDocumentsFolderFilesMoved), false)
        .toBool();
}

} // namespace

// Qt Test runs the private slots in the order they are declared.
// documentsFolderMoveKeepsWhatWasNotCopied() must stay ahead of
// documentsFolderMoveRunsOnceAfterSuccess(), which starts by requiring the flag the former leaves
// set.
class CVqUtilsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fileNameExpression_data();
    void fileNameExpression();
    void validatorAllowsTenCharacters();
    void fileSuffix_data();
    void fileSuffix();
    void documentsFolderMoveKeepsWhatWasNotCopied();
    void documentsFolderMoveRunsOnceAfterSuccess();
    void sixteenBitTiffOption_data();
    void sixteenBitTiffOption();
    void filteredUrls_data();
    void filteredUrls();
    void filteredUrlsSkipsWhatIsNotLocal();
};

void CVqUtilsTest::initTestCase()
{
    // Done before any test asks CStorageLocation for the preset or crash file folders.
    QOV_ztnv7::CStorageLocation::initializeFromPreferencesFile(
        QOV_ztnv7::CStorageLocation::getDefaultPreferencesFilePath());
}

void CVqUtilsTest::fileNameExpression_data()
{
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    // An empty name matches, so a caller that needs a name has to check for emptiness separately.
    QTest::newRow("empty") << 10 << "" << true;
    QTest::newRow("three letters") << 10 << "abc" << true;
    QTest::newRow("ten characters") << 10 << "abcdefghij" << true;
    QTest::newRow("eleven characters") << 10 << "abcdefghijk" << false;
    // At three characters against a limit of 10, this name can only be refused for its colon, not
    // for its length.
    QTest::newRow("colon") << 10 << "a:b" << false;
    QTest::newRow("tab") << 10 << "a\tb" << false;
    QTest::newRow("slash") << 100 << "a/b" << false;
    QTest::newRow("backslash") << 100 << "a\\b" << false;
    QTest::newRow("star") << 100 << "a*b" << false;
    QTest::newRow("question mark") << 100 << "a?" << false;
    QTest::newRow("quote") << 100 << "a\"b" << false;
    QTest::newRow("angle brackets") << 100 << "<a>" << false;
    QTest::newRow("bar") << 100 << "a|b" << false;
    QTest::newRow("line feed") << 100 << "a\nb" << false;
    QTest::newRow("carriage return") << 100 << "a\rb" << false;
    QTest::newRow("vertical tab") << 100 << "a\vb" << false;
    QTest::newRow("bell") << 100 << "a\ab" << false;
    // The accents are spelled as UTF-8 bytes and decoded by fromUtf8(). The letter t is no hex
    // digit, so it ends the escape before it.
    QTest::newRow("blanks, dots and accents") << 100 << QString::fromUtf8("My film v2.0 \xc3\xa9t\xc3\xa9") << true;
    QTest::newRow("200 characters at 200") << 200 << QString(200, QLatin1Char('x')) << true;
    QTest::newRow("201 characters at 200") << 200 << QString(201, QLatin1Char('x')) << false;
}

void CVqUtilsTest::fileNameExpression()
{
    // Names of up to the maximum length without path or control characters match as a whole.
    QFETCH(int, maxLength);
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    const QRegularExpression expression = fileNameRegularExpression(static_cast<unsigned>(maxLength));
    // An invalid expression matches nothing, so without this check every row that expects a
    // refusal would pass for the wrong reason.
    QVERIFY(expression.isValid());
    // hasMatch() is also true for a match on part of the text, so the expression has to be
    // anchored at both ends. Without anchors "abcdefghijk" would be accepted at limit 10 through
    // its first ten characters.
    QCOMPARE(expression.match(name).hasMatch(), accepted);
}

void CVqUtilsTest::validatorAllowsTenCharacters()
{
    // The validator belongs to its parent and refuses an eleventh character.
    QObject parent;
    QRegularExpressionValidator* validator = fileNameValidator(&parent);
    // Ownership matters here: the parent deletes the validator when it leaves scope, and the test
    // never deletes it itself.
    QCOMPARE(validator->parent(), &parent);
    QString text = QStringLiteral("abcdefghij");
    int position = 0;
    QCOMPARE(validator->validate(text, position), QValidator::Acceptable);
    text += QLatin1Char('k');
    // Intermediate and Invalid both count as a refusal.
    QVERIFY(validator->validate(text, position) != QValidator::Acceptable);
}

void CVqUtilsTest::fileSuffix_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("withDot");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("with dot") << "/pics/photo.tif" << true << ".tif";
    QTest::newRow("without dot") << "/pics/photo.tif" << false << "tif";
    // Asking for the dot adds none when there is no suffix: the result is empty, not ".".
    QTest::newRow("no suffix, dot asked") << "/pics/photo" << true << "";
    QTest::newRow("no suffix") << "/pics/photo" << false << "";
    QTest::newRow("empty") << "" << true << "";
    QTest::newRow("last suffix only") << "a.b.nef" << true << ".nef";
}

void CVqUtilsTest::fileSuffix()
{
    // The last suffix of the name, with a leading dot when asked.
    QFETCH(QString, path);
    QFETCH(bool, withDot);
    QFETCH(QString, suffix);
    // The leading :: is needed because inside the class the plain name means this test slot, which
    // hides the function under test.
    QCOMPARE(::fileSuffix(path, withDot), suffix);
}

void CVqUtilsTest::documentsFolderMoveKeepsWhatWasNotCopied()
{
    // A preset that already exists at the target stops the copy: the old folder stays whole and the move is retried.
    const QString presetDir = QOV_ztnv7::CStorageLocation::getPresetDir();
    QVERIFY(QovTest::writeFile(oldFolder() + QStringLiteral("/presets/mine.preset"), "old"));
    QVERIFY(QovTest::writeFile(oldFolder() + QStringLiteral("/CrashReports/a.dmp"), "crash"));
    // The name is appended without a slash, so getPresetDir() has to return a path that ends with
    // one. The file has the same name as the preset in the old folder, and this makes the
    // conflict.
    QVERIFY(QovTest::writeFile(presetDir + QStringLiteral("mine.preset"), "already there"));

    QVERIFY(!moveDocumentsProductFolderToStorageLocation());
    QVERIFY(!movedFlag());
    QVERIFY(QFile::exists(oldFolder() + QStringLiteral("/presets/mine.preset")));
    // The crash file has no conflict of its own, yet it must also still be in the old folder.
    QVERIFY(QFile::exists(oldFolder() + QStringLiteral("/CrashReports/a.dmp")));

    // Once the conflict is gone the next start moves everything and removes the old folder.
    QVERIFY(QFile::remove(presetDir + QStringLiteral("mine.preset")));
    QVERIFY(moveDocumentsProductFolderToStorageLocation());
    QVERIFY(movedFlag());
    // The folder can go entirely because it held nothing but the presets and CrashReports entries.
    QVERIFY(!QFileInfo::exists(oldFolder()));
    QVERIFY(QFile::exists(presetDir + QStringLiteral("mine.preset")));
    QVERIFY(QFile::exists(QOV_ztnv7::CStorageLocation::crashFilesPath() + QStringLiteral("a.dmp")));
}

void CVqUtilsTest::documentsFolderMoveRunsOnceAfterSuccess()
{
    // After a successful move a new old folder is left alone; files of the user's own stay in place.
    QVERIFY(movedFlag());
    QVERIFY(QovTest::writeFile(oldFolder() + QStringLiteral("/presets/late.preset"), "late"));
    // False also means "nothing to do" here, while in the test above it meant a stopped copy. Only
    // the stored flag tells the two apart.
    QVERIFY(!moveDocumentsProductFolderToStorageLocation());
    QVERIFY(QFile::exists(oldFolder() + QStringLiteral("/presets/late.preset")));

    // Clearing the flag allows another move, with late.preset still waiting in the old folder.
    QOV_ztnv7::CSettings().setValue(QString::fromLatin1(ApplicationSettingsKeys::kDocumentsFolderFilesMoved), false);
    QVERIFY(QovTest::writeFile(oldFolder() + QStringLiteral("/notes.txt"), "mine"));
    // A file the move does not handle is no failure: the result is true although notes.txt keeps
    // the old folder alive.
    QVERIFY(moveDocumentsProductFolderToStorageLocation());
    QVERIFY(QFile::exists(oldFolder() + QStringLiteral("/notes.txt")));
    QVERIFY(!QFileInfo::exists(oldFolder() + QStringLiteral("/presets")));
}

namespace {

QString photo(const QString& name)
{
    return qEnvironmentVariable("QOV_TEST_DATA_DIR") + QStringLiteral("/photos/") + name;
}

} // namespace

void CVqUtilsTest::sixteenBitTiffOption_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("supported");
    QTest::newRow("16-bit tiff") << photo("flower_rgb16_small.tif") << true;
    QTest::newRow("8-bit tiff") << photo("olympus_c7070wz_rgb8.tif") << false;
    QTest::newRow("jpeg") << photo("canon_eos_6d_adobergb_small.jpg") << false;
    QTest::newRow("raw") << photo("canon_eos_6d_linear.dng") << true;
    QTest::newRow("missing") << photo("missing.tif") << false;
    // The empty path is a marker: the test replaces it with a text file it writes itself.
    QTest::newRow("unknown") << QString() << false;
}

void CVqUtilsTest::sixteenBitTiffOption()
{
    // 16-bit TIFF is offered for TIFFs of 16 bits per sample and for raw files only.
    QFETCH(QString, path);
    QFETCH(bool, supported);
    QString file = path;
    if (path.isEmpty()) {
        // A file whose name tells no image format.
        file = QDir::homePath() + QStringLiteral("/notes.txt");
        QVERIFY(QovTest::writeFile(file, "text"));
    }
    QCOMPARE(is16BitTiffSaveOptionSupported(file), supported);
}

void CVqUtilsTest::filteredUrls_data()
{
    // Names of entries made in a scratch folder: "dir:" a folder, "image:" a copy of a JPEG, else a file.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("hasImages");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::newRow("images") << QStringList{"image:a.jpg", "image:b.jpg"} << true << true
                            << QStringList{"a.jpg", "b.jpg"} << QStringList{};
    // With a folder present hasImages is false, although a.jpg is still listed among the files.
    QTest::newRow("folder wins over images")
        << QStringList{"image:a.jpg", "dir:shots"} << true << false << QStringList{"a.jpg"} << QStringList{"shots"};
    // The suffix is compared without regard to case, as Y.PRESET shows.
    QTest::newRow("preset files and packs") << QStringList{"x.preset", "Y.PRESET", "z.presetpack"} << true << false
                                            << QStringList{"x.preset", "Y.PRESET", "z.presetpack"} << QStringList{};
    // Once an image is present the preset is left out of the files: x.preset and a.jpg give a.jpg
    // alone.
    QTest::newRow("preset with an image")
        << QStringList{"x.preset", "image:a.jpg"} << true << true << QStringList{"a.jpg"} << QStringList{};
    QTest::newRow("unsupported file") << QStringList{"notes.txt"} << false << false << QStringList{} << QStringList{};
    // The content decides, not the suffix: fake.jpg holds plain text and is refused.
    QTest::newRow("text named like an image")
        << QStringList{"fake.jpg"} << false << false << QStringList{} << QStringList{};
}

void CVqUtilsTest::filteredUrls()
{
    // Dropped content and given paths are sorted the same way into images, folders and preset files.
    QFETCH(QStringList, entries);
    QFETCH(bool, accepted);
    QFETCH(bool, hasImages);
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    // QFile::copy() fails when its target exists and several rows create a.jpg, so each row needs
    // an empty folder.
    const QDir dir(QovTest::scratchFolder(QStringLiteral("drop")));
    QStringList paths;
    for (const QString& entry : std::as_const(entries)) {
        // Takes what follows the last colon: "image:a.jpg" gives "a.jpg", and "notes.txt" without
        // a colon stays whole.
        const QString name = entry.section(QLatin1Char(':'), -1);
        const QString path = dir.filePath(name);
        if (entry.startsWith(QLatin1String("dir:")))
            QVERIFY(dir.mkdir(name));
        else if (entry.startsWith(QLatin1String("image:")))
            QVERIFY(QFile::copy(photo("canon_eos_6d_adobergb_small.jpg"), path));
        else
            QVERIFY(QovTest::writeFile(path, "not an image"));
        paths.append(path);
    }
    // Expected paths are built on the canonical folder, so a symbolic link on the way to the
    // scratch folder does not make equal paths differ as text.
    const auto inScratch = [&dir](const QStringList& names) {
        QStringList result;
        for (const QString& name : names)
            result.append(QDir::toNativeSeparators(QDir(dir.canonicalPath()).filePath(name)));
        return result;
    };
    QList<QUrl> urls;
    for (const QString& path : std::as_const(paths))
        urls.append(QUrl::fromLocalFile(path));
    // Both constructors get the same entries and must give the same result, in the same order.
    for (const CFilteredURLs& filtered : {CFilteredURLs(urls), CFilteredURLs(paths)}) {
        QCOMPARE(filtered.m_accepted, accepted);
        QCOMPARE(filtered.m_hasImages, hasImages);
        QStringList canonicalFiles;
        for (const QString& file : filtered.m_files)
            canonicalFiles.append(QDir::toNativeSeparators(QFileInfo(file).canonicalFilePath()));
        QCOMPARE(canonicalFiles, inScratch(files));
        // Unlike the files, the folders are compared as they come, so m_folders must already hold
        // canonical paths with native separators.
        QCOMPARE(filtered.m_folders, inScratch(folders));
    }
}

void CVqUtilsTest::filteredUrlsSkipsWhatIsNotLocal()
{
    // Web addresses and missing paths give nothing to accept.
    const CFilteredURLs filtered(
        QList<QUrl>{QUrl(QStringLiteral("https://example.org/a.jpg")),
                    QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/gone.preset.jpg"))});
    // Both addresses end in .jpg, so the suffix alone must not be enough for acceptance.
    QVERIFY(!filtered.m_accepted);
    QVERIFY(!filtered.m_hasImages);
    QVERIFY(filtered.m_files.isEmpty());
    QVERIFY(filtered.m_folders.isEmpty());
}

QOV_TEST_GUILESS_MAIN(CVqUtilsTest)
#include "tst_vqUtils.moc"
