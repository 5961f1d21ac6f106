// Raw files and their JPEG companions: which files pair, where a companion
// goes when its raw file is renamed, and the "separateJPEG" setting.

#include <qovTestSupport.h>
#include <testFiles.h>

#include <fileBrowser/CompanionFiles.h>
#include <fileBrowser/ThumbnailData.h>

#include <keys/settingsKeys.h>
#include <utilsDll/settings/settings.h>

#include <QDir>
#include <QtTest>

using namespace FileBrowser;

namespace {

// Does no check of its own: initTestCase() refuses empty bytes, and Qt Test runs no further tests
// once that function has failed.
QByteArray photoBytes(const char* name)
{
    return QovTest::readFile(QovTest::testDataDir() + QStringLiteral("/photos/") + QLatin1String(name));
}

// The value outlives the test that wrote it, so init() puts it back to false before the next one.
void setSeparateJpeg(bool separate)
{
    QOV_ztnv7::CSettings().setValue(CommonSettingsKeys::kSeparateJpeg, separate);
}

} // namespace

// The tests share one folder, filled once by initTestCase(), and ask questions about the names in
// it. Data rows hold bare names, which the test bodies resolve against m_folder. A test that wants
// to write files needs a scratch folder of its own, as recordFollowsItsFile() has, or it would
// change what the others find.
class TestCompanionFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_folder = QovTest::scratchFolder("companions");
        // The same raw bytes are stored below as .NEF, .cr2 and .tif, so a raw file can be told
        // from a plain TIFF by its content even where the extension is the same.
        const QByteArray raw = photoBytes("canon_eos_d30.crw");
        const QByteArray jpeg = photoBytes("canon_eos_6d_adobergb_small.jpg");
        const QByteArray tiff = photoBytes("olympus_c7070wz_rgb8.tif");
        QVERIFY(!raw.isEmpty() && !jpeg.isEmpty() && !tiff.isEmpty());
        // "alone.NEF" and "alone2.jpg" share a beginning but not a whole base name, so neither may
        // count as the other's companion.
        QVERIFY(QovTest::makeTree(m_folder, {{"a.NEF", raw},
                                             {"a.JPG", jpeg},
                                             {"a.b.cr2", raw},
                                             {"a.b.jpg", jpeg},
                                             {"rawNamedTif.tif", raw},
                                             {"rawNamedTif.jpg", jpeg},
                                             {"plain.tif", tiff},
                                             {"plain.jpg", jpeg},
                                             {"alone.NEF", raw},
                                             {"alone2.jpg", jpeg}}));
    }
    // Qt Test calls this before each data row too, so a row of pairedImages() that separates JPEGs
    // does not affect the next.
    void init() { setSeparateJpeg(false); }

    void companionsOnDisk_data()
    {
        QTest::addColumn<QString>("baseName");
        QTest::addColumn<bool>("hasJpeg");
        QTest::addColumn<bool>("hasRaw");
        QTest::newRow("a.NEF + a.JPG") << "a" << true << true;
        QTest::newRow("a.b.cr2 + a.b.jpg") << "a.b" << true << true;
        QTest::newRow("raw file named .tif") << "rawNamedTif" << true << true;
        // The counterpart of the row above: the same extension, but the content is no raw file, so
        // the JPEG beside it has no raw companion.
        QTest::newRow("plain TIFF") << "plain" << true << false;
        QTest::newRow("raw alone") << "alone" << false << true;
        // The files are a.NEF and a.JPG. Asking for "A" must find both, also on a file system that
        // tells letter case apart.
        QTest::newRow("letter case ignored") << "A" << true << true;
        QTest::newRow("nothing") << "missing" << false << false;
    }
    void companionsOnDisk()
    {
        QFETCH(QString, baseName);
        QTEST(hasJpegCompanion(m_folder, baseName), "hasJpeg");
        QTEST(hasRawCompanion(m_folder, baseName), "hasRaw");
    }

    void jpegCompanionsOfAFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("pairing");
        QTest::addColumn<QStringList>("companions");
        QTest::newRow("raw") << "a.NEF" << true << QStringList({"a.JPG"});
        QTest::newRow("whole name before the last dot") << "a.b.cr2" << true << QStringList({"a.b.jpg"});
        QTest::newRow("pairing not wanted") << "a.NEF" << false << QStringList();
        QTest::newRow("a JPEG has none") << "a.JPG" << true << QStringList();
        QTest::newRow("a TIFF has none") << "plain.tif" << true << QStringList();
        QTest::newRow("raw alone") << "alone.NEF" << true << QStringList();
    }
    void jpegCompanionsOfAFile()
    {
        QFETCH(QString, file);
        QFETCH(bool, pairing);
        QFETCH(QStringList, companions);
        QStringList expected;
        for (const QString& name : companions)
            expected.append(QDir(m_folder).absoluteFilePath(name));
        // The companion comes back as an absolute path with the letter case it has on disk, here
        // "a.JPG" for "a.NEF".
        QCOMPARE(jpegCompanions(QDir(m_folder).absoluteFilePath(file), pairing), expected);
    }

    void pairedImages_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("separate");
        QTest::addColumn<bool>("paired");
        QTest::newRow("JPEG and its raw") << "a.JPG"
                                          << "a.NEF" << false << true;
        QTest::newRow("JPEGs separated") << "a.JPG"
                                         << "a.NEF" << true << false;
        // The relation has a direction: a current JPEG is paired with its raw file, but a current
        // raw file is not paired with its JPEG.
        QTest::newRow("raw as current") << "a.NEF"
                                        << "a.JPG" << false << false;
        // One and the same file matches whatever the setting says, hence the row with JPEGs
        // separated.
        QTest::newRow("same file") << "a.NEF"
                                   << "a.NEF" << true << true;
        QTest::newRow("dotted names") << "a.b.jpg"
                                      << "a.b.cr2" << false << true;
        // Cutting at the first dot would turn "a.b.cr2" into "a" and pair it with "a.JPG"; the
        // base name ends at the last dot.
        QTest::newRow("only the part before the first dot") << "a.JPG"
                                                            << "a.b.cr2" << false << false;
    }
    void pairedImages()
    {
        QFETCH(QString, current);
        QFETCH(QString, other);
        QFETCH(bool, separate);
        setSeparateJpeg(separate);
        QTEST(
            isSameOrPairedImage(QDir(m_folder).absoluteFilePath(current), QDir(m_folder).absoluteFilePath(other), true),
            "paired");
    }

    void companionFollowsItsRawFile()
    {
        const QDir dir(m_folder);
        // The first path is the raw file's new one, the second the companion's present one. The
        // result joins the raw file's base name to the companion's own extension, so "a.b.cr2" and
        // "x.jpeg" give "a.b.jpeg" below.
        QCOMPARE(companionPathFor(dir.absoluteFilePath("a.NEF"), dir.absoluteFilePath("a.JPG"), true),
                 dir.absoluteFilePath("a.JPG"));
        // The new raw name must exist to be read as raw: a rename moves the
        // raw file first.
        QCOMPARE(companionPathFor(dir.absoluteFilePath("a.b.cr2"), dir.absoluteFilePath("x.jpeg"), true),
                 dir.absoluteFilePath("a.b.jpeg"));
        // An empty path means that nothing has to follow: here the first file is not raw, in the
        // next line pairing is switched off.
        QVERIFY(companionPathFor(dir.absoluteFilePath("a.JPG"), dir.absoluteFilePath("a.NEF"), true).isEmpty());
        QVERIFY(companionPathFor(dir.absoluteFilePath("a.NEF"), dir.absoluteFilePath("a.JPG"), false).isEmpty());
    }

    void recordFollowsItsFile()
    {
        const QDir dir(m_folder);
        CFileBrowserThumbnailData record(QFileInfo(dir.absoluteFilePath("a.JPG")), 0);
        QVERIFY(!record.isShootDateRead());
        record.setShootDate(QDateTime::fromSecsSinceEpoch(1000));
        record.setErrorText("kept");
        const QString other = QovTest::scratchFolder("moved");
        // The one byte written here holds no shoot date, so the date checked at the end can come
        // from nowhere but the record itself.
        QVERIFY(QovTest::writeFile(other + "/a.JPG", "x"));
        record.moveToDirectory(QDir(other));
        QCOMPARE(QFileInfo(record.filePath()).absolutePath(), QDir(other).absolutePath());
        // The time is that of the file in the new folder, while the shoot date and error text are
        // carried over.
        QCOMPARE(record.lastModified(), QFileInfo(other + "/a.JPG").lastModified());
        QCOMPARE(*record.shootDate(), QDateTime::fromSecsSinceEpoch(1000));
        QCOMPARE(record.errorText(), QStringLiteral("kept"));
    }

private:
    QString m_folder;
};

QOV_TEST_MAIN(TestCompanionFiles)
#include "tst_companionFiles.moc"
