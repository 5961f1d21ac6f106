/*
 * Tests packing and unpacking of zip archives against files in a temporary folder. Archives come
 * from the writer under test, from an installed zip tool, or from hand-made bytes when a name,
 * size or checksum has to be one the writer would not produce. The results are checked by two
 * independent routes: listEntries parses the central directory itself, and the extracted files are
 * read back from disk. Failure cases check the return value and also that the destination holds no
 * files. The test functions share only the temporary folder, which is replaced after each run.
 */
#include <handMadeZip.h>
#include <qovTestSupport.h>

#include <utilsDll/zip/compressDir.h>
#include <utilsDll/zip/unZipMod.h>
#include <utilsDll/zip/zipMod.h>

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <zlib.h>

using namespace QOV_ztnv7;

// The data tables of limits and hostileEntries store these types in columns, so Qt's meta-type
// system must know them. The macro specialises a Qt template and therefore has to stand at global
// scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(QovTest::CHandEntry)
Q_DECLARE_METATYPE(UnZipMod::CExtractLimits)

namespace {

struct CEntryInfo
{
    QString name;
    // General purpose bits of the zip format. The tests look at bit 0 (encrypted), bit 3 (0x8,
    // sizes and checksum follow the data) and bit 11 (0x800, the name is UTF-8).
    quint16 flags = 0;
};

// Entries of an archive as its central directory lists them.
QList<CEntryInfo> listEntries(const QString& archive)
{
    QFile file(archive);
    // An unreadable file and one without an end record both give an empty list, the same as an
    // archive without entries. Tests that expect an empty list therefore also check what the
    // writer or the extraction returned.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // The end record is searched from the back because it closes the archive, and the same four
    // bytes could also occur earlier, inside the data of an entry.
    const qsizetype end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return {};
    QDataStream eocd(bytes.mid(end));
    // Zip numbers are little-endian while QDataStream reads big-endian by default. Without this an
    // entry count of 7 would be read as 1792.
    eocd.setByteOrder(QDataStream::LittleEndian);
    quint32 signature, size, offset;
    quint16 disk, diskStart, here, total;
    eocd >> signature >> disk >> diskStart >> here >> total >> size >> offset;
    QList<CEntryInfo> entries;
    qsizetype pos = offset;
    for (int i = 0; i < total; ++i) {
        // The fixed part of a central header is 46 bytes, and the fields below are read in exactly
        // their order on disk. Leaving one out would shift every later value, among them the three
        // lengths that lead to the next header.
        QDataStream central(bytes.mid(pos, 46));
        central.setByteOrder(QDataStream::LittleEndian);
        quint32 sig, crc, csize, usize, external, local;
        quint16 made, need, flags, method, time, date, nameLength, extraLength, commentLength, startDisk, internal;
        central >> sig >> made >> need >> flags >> method >> time >> date >> crc >> csize >> usize >> nameLength
            >> extraLength >> commentLength >> startDisk >> internal >> external >> local;
        entries.append({QString::fromUtf8(bytes.mid(pos + 46, nameLength)), flags});
        // The name, extra field and comment follow the fixed part, so a header with the 5-byte
        // name "A.txt" and nothing else moves the position by 51.
        pos += 46 + nameLength + extraLength + commentLength;
    }
    return entries;
}

QStringList entryNames(const QString& archive)
{
    QStringList names;
    for (const CEntryInfo& entry : listEntries(archive))
        names << entry.name;
    return names;
}

// A stored (uncompressed) archive written by hand, for names our writer never makes.
struct CStoredEntry
{
    QByteArray name;
    QByteArray data;
    // Asks for a checksum that does not match the data, so the entry is listed normally and only
    // fails when it is read.
    bool wrongCrc = false;
};

QByteArray storedArchive(const QList<CStoredEntry>& entries, quint32 dosDateTime)
{
    QList<QovTest::CHandEntry> handEntries;
    for (const CStoredEntry& entry : entries) {
        handEntries << QovTest::storedEntry(entry.name, entry.data);
        // The flag is set on the copy already in the list, since storedEntry takes only the name
        // and the data.
        handEntries.last().wrongCrc = entry.wrongCrc;
    }
    return QovTest::handMadeZip(handEntries, dosDateTime);
}

QByteArray binaryContent()
{
    QByteArray data;
    // Gives the same bytes at each call, so tests can compare with a fresh copy. The values start
    // 0, 138, 25 and stay within 0 to 250. They include zero bytes, and the pattern repeats every
    // 251 bytes, so the data also compresses. The largest product, 99999 * 7919, still fits an
    // int.
    for (int i = 0; i < 100000; ++i)
        data.append(char((i * 7919) % 251));
    return data;
}

// The fixture tree: mixed-case names, nested folders, hidden files, an empty file, a UTF-8 name.
bool writeFixtureTree(const QString& root)
{
    // The hidden files have content of their own, so that a packer which wrongly picked them up
    // would show in the entry names and in the extracted files.
    return QovTest::makeTree(root, {{"b.txt", "bee"},
                                    {"A.txt", "a"},
                                    {"empty.txt", ""},
                                    {QString::fromUtf8("d\xc3\xa9j\xc3\xa0.txt"), "utf"},
                                    {"sub/c.txt", "sea"},
                                    {"sub/deeper/d.bin", binaryContent()},
                                    {"Zed/e.txt", "e"},
                                    {".hidden", "secret"},
                                    {"sub/.hidden2", "secret"}});
}

// Limits no fixture here comes near.
const UnZipMod::CExtractLimits kRoomy{100, 1u << 20, 4u << 20, 100};

// The order matters: entryNames is compared with this list as it stands. Ignoring case puts "Zed"
// after "sub", while a plain comparison would put it before "b.txt". The hidden files are absent,
// and folders have no entries of their own. passwordRoundTrip also hands this list to the writer
// as the files to pack.
const QStringList kTreeEntries = {"A.txt",     "b.txt",     QString::fromUtf8("d\xc3\xa9j\xc3\xa0.txt"),
                                  "empty.txt", "sub/c.txt", "sub/deeper/d.bin",
                                  "Zed/e.txt"};

} // namespace

class CZipArchiveTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { QVERIFY(m_dir.isValid()); }
    // Qt Test calls this after each test function and after each row of a data table, so every row
    // starts with an empty folder and may reuse names such as "dest". Once removed, the old object
    // has no folder behind it, hence the new one.
    void cleanup()
    {
        m_dir.remove();
        m_dir = QTemporaryDir();
    }

    // A folder tree packs depth first in case-insensitive order, without hidden files, and extracts back.
    void folderRoundTrip()
    {
        const QString source = m_dir.filePath("source");
        QVERIFY(writeFixtureTree(source));
        const QString archive = m_dir.filePath("out.zip");
        QVERIFY(CompressDir(QDir(source), QFileInfo(archive)));
        QCOMPARE(entryNames(archive), kTreeEntries);
        for (const CEntryInfo& entry : listEntries(archive)) {
            QVERIFY2(entry.flags & 0x800, qPrintable(entry.name)); // names flagged UTF-8
            QVERIFY(!(entry.flags & 1));
        }

        const QString target = m_dir.filePath("target");
        QVERIFY(DecompressFiles(QFileInfo(archive), QDir(target), QString(), kRoomy));
        // filesBelow returns names in plain case-sensitive order, not in archive order. Sorting
        // the copy moves "Zed/e.txt" from the last place to the second, right after "A.txt".
        QStringList sortedEntries = kTreeEntries;
        sortedEntries.sort();
        QCOMPARE(QovTest::filesBelow(target), sortedEntries);
        for (const QString& name : kTreeEntries)
            QCOMPARE(QovTest::readFile(target + "/" + name), QovTest::readFile(source + "/" + name));
    }

    // Encrypted archives open with their password only; a wrong one leaves no file and no folder.
    void passwordRoundTrip()
    {
        const QString source = m_dir.filePath("source");
        QVERIFY(writeFixtureTree(source));
        const QString archive = m_dir.filePath("locked.zip");
        // The writer takes the password as raw bytes, here in UTF-8. DecompressFiles below gets it
        // as a QString, so the round trip succeeds only if that text is turned into the same UTF-8
        // bytes.
        QVERIFY(ZipMod::addToZipFile(archive, 0, source, kTreeEntries, 9, "pa55 w\xc3\xb6rd"));
        for (const CEntryInfo& entry : listEntries(archive))
            QVERIFY2(entry.flags & 1, qPrintable(entry.name));

        const QString wrong = m_dir.filePath("wrong");
        // Three failures share one destination: a wrong password, none at all, and a wrong one for
        // a single nested entry. The password check of the traditional encryption is only a byte
        // or two long, so a wrong password can pass it by chance and then has to fail on the data.
        QVERIFY(!UnZipMod::extractZipArchive(wrong, archive, QString(), "pa55 word", kRoomy));
        QVERIFY(!UnZipMod::extractZipArchive(wrong, archive, QString(), QByteArray(), kRoomy));
        QVERIFY(!UnZipMod::extractZipArchive(wrong, archive, QStringLiteral("sub/deeper/d.bin"), "nope", kRoomy));
        // filesBelow lists files only, so a folder left behind empty would go unnoticed without
        // this separate check.
        QVERIFY(!QFileInfo::exists(wrong + "/sub"));
        QCOMPARE(QovTest::filesBelow(wrong), QStringList());

        const QString right = m_dir.filePath("right");
        QVERIFY(DecompressFiles(QFileInfo(archive), QDir(right), QString::fromUtf8("pa55 w\xc3\xb6rd"), kRoomy));
        for (const QString& name : kTreeEntries)
            QCOMPARE(QovTest::readFile(right + "/" + name), QovTest::readFile(source + "/" + name));
    }

    // Another zip reader decrypts our traditional encryption (when python3 is installed).
    void passwordReadableElsewhere()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 not installed");
        const QString source = m_dir.filePath("source");
        QVERIFY(writeFixtureTree(source));
        const QString archive = m_dir.filePath("locked.zip");
        QVERIFY(ZipMod::addToZipFile(archive, 0, source, {"sub/deeper/d.bin"}, 9, "secret"));
        QProcess process;
        // The script prints a checksum rather than the content, which keeps binary data out of a
        // text stream. If decryption fails, Python ends with an uncaught exception and the exit
        // code is no longer 0.
        process.start(python, {"-c",
                               "import sys,zipfile,zlib; z=zipfile.ZipFile(sys.argv[1]);"
                               "print(zlib.crc32(z.read('sub/deeper/d.bin', pwd=b'secret')))",
                               archive});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        const QByteArray data = binaryContent();
        // Python prints the checksum as an unsigned decimal number. The cast to quint32 gives the
        // same form where zlib's own result type is 64 bits wide, and trimmed drops the line end.
        QCOMPARE(
            process.readAllStandardOutput().trimmed(),
            QByteArray::number(quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())))));
    }

    // Encrypted archives made by the Info-ZIP tool extract (when it is installed), also streamed
    // ones whose password check uses the entry time.
    void foreignEncryptedArchives()
    {
        const QString zipTool = QStandardPaths::findExecutable(QStringLiteral("zip"));
        if (zipTool.isEmpty())
            QSKIP("zip not installed");
        const QString source = m_dir.filePath("source");
        QVERIFY(writeFixtureTree(source));

        QProcess plain;
        // The tool stores names as they are given, so running it inside the source folder yields
        // "sub/deeper/d.bin" without a leading path.
        plain.setWorkingDirectory(source);
        plain.start(zipTool, {"-q", "-P", "secret", m_dir.filePath("plain.zip"), "sub/deeper/d.bin", "A.txt"});
        QVERIFY(plain.waitForFinished(30000));
        QCOMPARE(plain.exitCode(), 0);
        QVERIFY(
            UnZipMod::extractZipArchive(m_dir.filePath("p"), m_dir.filePath("plain.zip"), QString(), "secret", kRoomy));
        QCOMPARE(QovTest::readFile(m_dir.filePath("p/sub/deeper/d.bin")), binaryContent());
        // The password differs only in the case of its first letter, so it must be compared
        // exactly, unlike entry names.
        QVERIFY(!UnZipMod::extractZipArchive(m_dir.filePath("q"), m_dir.filePath("plain.zip"), QString(), "Secret",
                                             kRoomy));
        QCOMPARE(QovTest::filesBelow(m_dir.filePath("q")), QStringList());

        QProcess streamed;
        // The "-" makes the tool read standard input, and the entry itself is then named "-". The
        // checksum is not known when the entry header is written, so the password check relies on
        // the entry time instead.
        streamed.start(zipTool, {"-q", "-P", "secret", m_dir.filePath("streamed.zip"), "-"});
        QVERIFY(streamed.waitForStarted(30000));
        streamed.write(binaryContent());
        // Closing the channel signals the end of input. Without it the tool would keep waiting for
        // data and waitForFinished would time out.
        streamed.closeWriteChannel();
        QVERIFY(streamed.waitForFinished(30000));
        QCOMPARE(streamed.exitCode(), 0);
        // Makes sure the archive really is of the streamed kind. If the list is empty, value(0)
        // gives a default entry with flags 0, so the check fails instead of reading out of range.
        QVERIFY(listEntries(m_dir.filePath("streamed.zip")).value(0).flags & 0x8);
        QVERIFY(UnZipMod::extractZipArchive(m_dir.filePath("s"), m_dir.filePath("streamed.zip"), QString(), "secret",
                                            kRoomy));
        QCOMPARE(QovTest::readFile(m_dir.filePath("s/-")), binaryContent());
    }

    // Writer edge cases: empty list, leading separators, a missing source ending the work.
    void writerEdgeCases()
    {
        const QString source = m_dir.filePath("source");
        QVERIFY(writeFixtureTree(source));
        const QString empty = m_dir.filePath("empty.zip");
        // An empty list is no error: it gives a valid archive without entries, which the reader in
        // turn extracts successfully.
        QVERIFY(ZipMod::addToZipFile(empty, 0, source, {}, 9, QByteArray()));
        QCOMPARE(entryNames(empty), QStringList());
        QVERIFY(UnZipMod::extractZipArchive(m_dir.filePath("fromEmpty"), empty, QString(), QByteArray(), kRoomy));

        const QString slashes = m_dir.filePath("slashes.zip");
        QVERIFY(ZipMod::addToZipFile(slashes, 0, source, {"/A.txt", "//b.txt"}, 9, QByteArray()));
        QCOMPARE(entryNames(slashes), QStringList({"A.txt", "b.txt"}));

        const QString partial = m_dir.filePath("partial.zip");
        // The entry for "missing.txt" is already in the archive when its source turns out to be
        // absent, and "b.txt" is never reached. The file stays on disk and is readable, so a
        // caller has to go by the return value, not by whether the archive exists.
        QVERIFY(!ZipMod::addToZipFile(partial, 0, source, {"A.txt", "missing.txt", "b.txt"}, 9, QByteArray()));
        QCOMPARE(entryNames(partial), QStringList({"A.txt", "missing.txt"}));
    }

    // Entries that would leave the destination are skipped; the rest extracts.
    void zipSlipEntries()
    {
        const QString outside = m_dir.filePath("outside");
        QDir().mkpath(outside);
        const QString archive = m_dir.filePath("hostile.zip");
        // The first four names lead out by a parent step, an absolute path, a parent step hidden
        // behind a folder, and a backslash. "good/../fine.txt" also contains a parent step but
        // resolves to "fine.txt" inside the destination, so it has to extract. What counts is
        // where a path ends, not whether it contains "..".
        QVERIFY(QovTest::writeFile(archive, storedArchive({{"../evil1.txt", "x"},
                                                           {QFile::encodeName(outside + "/evil2.txt"), "x"},
                                                           {"a/../../evil3.txt", "x"},
                                                           {"..\\evil4.txt", "x"},
                                                           {"good/../fine.txt", "ok"},
                                                           {"good/inner/file.txt", "ok"}},
                                                          0x52a63a85)));
        // The destination lies two levels down, so a file that escapes by one level lands in
        // "dest", where the second listing below would show it.
        const QString destination = m_dir.filePath("dest/inside");
        QVERIFY(UnZipMod::extractZipArchive(destination, archive, QString(), QByteArray(), kRoomy));
        QCOMPARE(QovTest::filesBelow(destination), QStringList({"fine.txt", "good/inner/file.txt"}));
        QCOMPARE(QovTest::filesBelow(m_dir.filePath("dest")),
                 QStringList({"inside/fine.txt", "inside/good/inner/file.txt"}));
        QCOMPARE(QovTest::filesBelow(outside), QStringList());
        QVERIFY(!QFileInfo::exists(m_dir.filePath("evil1.txt")));
        QVERIFY(!QFileInfo::exists(m_dir.filePath("evil3.txt")));
    }

    // Nested files without folder entries, folder entries, overwriting and the stored date.
    void extractionDetails()
    {
        // Dos times count seconds in steps of two. An even value such as 10 is stored as 5 and
        // comes back as 10, while 11 would come back as 10 and break the exact comparison below.
        const quint32 dos = ZipMod::toDosDateTime(QDateTime(QDate(2021, 5, 6), QTime(7, 8, 10)));
        const QString archive = m_dir.filePath("nested.zip");
        QVERIFY(QovTest::writeFile(archive,
                                   storedArchive({{"x/y/z/deep.txt", "deep"}, {"dir/", ""}, {"dir/g.txt", "g"}}, dos)));
        const QString destination = m_dir.filePath("dest");
        // The old content is longer than the new one, so a file that was overwritten without being
        // shortened would hold more than "g" and fail the check.
        QVERIFY(QovTest::writeFile(destination + "/dir/g.txt", "old content that is longer"));
        QVERIFY(UnZipMod::extractZipArchive(destination, archive, QString(), QByteArray(), kRoomy));
        QCOMPARE(QovTest::readFile(destination + "/x/y/z/deep.txt"), QByteArray("deep"));
        QCOMPARE(QovTest::readFile(destination + "/dir/g.txt"), QByteArray("g"));
        QCOMPARE(QFileInfo(destination + "/x/y/z/deep.txt").lastModified(),
                 QDateTime(QDate(2021, 5, 6), QTime(7, 8, 10)));
        QCOMPARE(QovTest::filesBelow(destination), QStringList({"dir/g.txt", "x/y/z/deep.txt"}));
    }

    // One entry by name, ignoring ASCII case; an absent name fails.
    void singleEntry()
    {
        const QString source = m_dir.filePath("source");
        QVERIFY(writeFixtureTree(source));
        const QString archive = m_dir.filePath("out.zip");
        QVERIFY(CompressDir(QDir(source), QFileInfo(archive)));
        const QString destination = m_dir.filePath("one");
        QVERIFY(UnZipMod::extractZipArchive(destination, archive, QStringLiteral("SUB/C.TXT"), QByteArray(), kRoomy));
        // The file gets the spelling stored in the archive, not the one asked for.
        QCOMPARE(QovTest::filesBelow(destination), QStringList({"sub/c.txt"}));
        QVERIFY(
            !UnZipMod::extractZipArchive(destination, archive, QStringLiteral("nothere.txt"), QByteArray(), kRoomy));
    }

    // Damaged data and files that are no archive fail without leaving files, also none that
    // extracted well before the damaged one.
    void damagedArchives()
    {
        const QString archive = m_dir.filePath("bad.zip");
        // The intact entry comes first, so it has been read in full when the second one fails. The
        // empty destination then shows that an extraction delivers everything or nothing.
        QVERIFY(QovTest::writeFile(archive,
                                   storedArchive({{"good.txt", "fine"}, {"bad.txt", "broken", true}}, 0x52a63a85)));
        const QString destination = m_dir.filePath("dest");
        QVERIFY(!UnZipMod::extractZipArchive(destination, archive, QString(), QByteArray(), kRoomy));
        QCOMPARE(QovTest::filesBelow(destination), QStringList());

        QVERIFY(QovTest::writeFile(m_dir.filePath("text.zip"), "this is not an archive"));
        QVERIFY(!DecompressFiles(QFileInfo(m_dir.filePath("text.zip")), QDir(m_dir.filePath("t")), QString(), kRoomy));
        QVERIFY(
            !DecompressFiles(QFileInfo(m_dir.filePath("missing.zip")), QDir(m_dir.filePath("t")), QString(), kRoomy));
    }

    // Each limit refuses an archive that passes it before anything is written; one within every
    // limit extracts. Entries up to the ratio-free size are not held to the ratio.
    void limits_data()
    {
        QTest::addColumn<QList<QovTest::CHandEntry>>("entries");
        QTest::addColumn<UnZipMod::CExtractLimits>("limits");
        QTest::addColumn<bool>("extracts");

        // Two entries of 100 bytes make 200 together, so the first row meets the count, size and
        // total limits exactly, and the next three each lower one of them by one. The ratio limit
        // of 1 does not stop the well-compressed "a.txt", because it is smaller than the
        // ratio-free size.
        const QByteArray hundred(100, 'x');
        const QList<QovTest::CHandEntry> two{QovTest::deflatedEntry("a.txt", hundred),
                                             QovTest::storedEntry("sub/b.txt", hundred)};
        const quint64 free = UnZipMod::CExtractLimits::kRatioFreeSize;
        QTest::newRow("within every limit") << two << UnZipMod::CExtractLimits{2, 100, 200, 1} << true;
        QTest::newRow("one entry too many") << two << UnZipMod::CExtractLimits{1, 100, 200, 1} << false;
        QTest::newRow("an entry too large") << two << UnZipMod::CExtractLimits{2, 99, 200, 1} << false;
        QTest::newRow("together too large") << two << UnZipMod::CExtractLimits{2, 100, 199, 1} << false;
        // A run of zeros shrinks to far less than a hundredth of its size. The size limits are set
        // to twice the entry, so only the ratio can refuse it. One byte over the ratio-free size
        // fails, and exactly that size passes.
        QTest::newRow("expands too far") << QList<QovTest::CHandEntry>{QovTest::zeroBomb("z.bin", free + 1)}
                                         << UnZipMod::CExtractLimits{1, free * 2, free * 2, 100} << false;
        QTest::newRow("expands far, but small") << QList<QovTest::CHandEntry>{QovTest::zeroBomb("z.bin", free)}
                                                << UnZipMod::CExtractLimits{1, free * 2, free * 2, 100} << true;
    }

    void limits()
    {
        QFETCH(QList<QovTest::CHandEntry>, entries);
        QFETCH(UnZipMod::CExtractLimits, limits);
        QFETCH(bool, extracts);
        const QString archive = m_dir.filePath("limits.zip");
        QVERIFY(QovTest::writeFile(archive, QovTest::handMadeZip(entries)));
        const QString destination = m_dir.filePath("dest");
        QCOMPARE(UnZipMod::extractZipArchive(destination, archive, QString(), QByteArray(), limits), extracts);
        QCOMPARE(QovTest::filesBelow(destination).size(), extracts ? entries.size() : 0);
        // The rows with two entries contain "sub/b.txt". A missing "sub" folder shows that the
        // limits were checked before any folder was made.
        if (!extracts)
            QVERIFY(!QFileInfo::exists(destination + "/sub"));
    }

    // Entries that lie or have no usable name: an empty name is skipped (minizip once wrote its
    // terminator into a shared empty buffer); data past the declared size is never written,
    // plain or encrypted, and fails the whole extraction.
    void hostileEntries_data()
    {
        QTest::addColumn<QList<QovTest::CHandEntry>>("entries");
        QTest::addColumn<QStringList>("files");

        const QovTest::CHandEntry good = QovTest::storedEntry("good.txt", "fine");
        QTest::newRow("empty name") << QList<QovTest::CHandEntry>{QovTest::storedEntry("", "x"), good}
                                    << QStringList({"good.txt"});
        // The explicit length of 3 keeps the zero and the "b" in the name. Without it the name
        // would end after "a" and be an ordinary one.
        QTest::newRow("name with a zero")
            << QList<QovTest::CHandEntry>{QovTest::storedEntry(QByteArray("a\0b", 3), "x"), good}
            << QStringList({"good.txt"});
        // Holds 64 MiB of zeros but claims 100 bytes, so it passes a check of declared sizes and
        // is caught only while unpacking. The good entry stands before it and must disappear
        // again.
        QovTest::CHandEntry liar = QovTest::zeroBomb("liar.bin", quint64(64) << 20);
        liar.declaredSize = 100;
        QTest::newRow("plain entry larger than declared") << QList<QovTest::CHandEntry>{good, liar} << QStringList();
        // Rows hold copies, so the password set here affects only the next row and leaves the
        // plain one above unchanged.
        liar.password = "secret";
        QTest::newRow("encrypted entry larger than declared")
            << QList<QovTest::CHandEntry>{good, liar} << QStringList();
        QovTest::CHandEntry shortOne = QovTest::deflatedEntry("short.txt", "only this");
        shortOne.declaredSize = 1000;
        QTest::newRow("entry shorter than declared") << QList<QovTest::CHandEntry>{good, shortOne} << QStringList();
    }

    void hostileEntries()
    {
        QFETCH(QList<QovTest::CHandEntry>, entries);
        QFETCH(QStringList, files);
        const QString archive = m_dir.filePath("hostile.zip");
        QVERIFY(QovTest::writeFile(archive, QovTest::handMadeZip(entries)));
        const QString destination = m_dir.filePath("dest");
        // Wide enough that no limit refuses these archives, so a failure must come from the
        // entries themselves.
        const UnZipMod::CExtractLimits roomy{10, 1u << 30, 1u << 30, 1u << 30};
        // An empty list of expected files also means that the extraction has to fail, so a row
        // that should succeed must name at least one file. The password is passed for each row,
        // and plain entries extract in spite of it.
        QCOMPARE(UnZipMod::extractZipArchive(destination, archive, QString(), "secret", roomy), !files.isEmpty());
        QCOMPARE(QovTest::filesBelow(destination), files);
    }

    // Packing and clearing keeps folders and hidden files; nothing to pack writes nothing.
    void compressAndClear()
    {
        const QString source = m_dir.filePath("source");
        QVERIFY(writeFixtureTree(source));
        const QString archive = m_dir.filePath("out.zip");
        // These bytes are not a zip archive, so the listing below is right only if the old file
        // was replaced rather than added to.
        QVERIFY(QovTest::writeFile(archive, "an older archive"));
        QVERIFY(CompressDirAndClearContent(QDir(source), QFileInfo(archive)));
        QCOMPARE(entryNames(archive), kTreeEntries);
        QCOMPARE(QovTest::filesBelow(source), QStringList({".hidden", "sub/.hidden2"}));
        QVERIFY(QFileInfo(source + "/sub/deeper").isDir());
        QVERIFY(QFileInfo(source + "/Zed").isDir());

        const QString onlyFolders = m_dir.filePath("onlyFolders");
        QDir().mkpath(onlyFolders + "/empty");
        const QString none = m_dir.filePath("none.zip");
        QVERIFY(!CompressDir(QDir(onlyFolders), QFileInfo(none)));
        // The call above has already cleared this folder, and only hidden files are left. That
        // counts as nothing to pack, just like a tree of empty folders.
        QVERIFY(!CompressDirAndClearContent(QDir(source), QFileInfo(none)));
        QVERIFY(!QFileInfo::exists(none));
    }

private:
    QTemporaryDir m_dir;
};

QOV_TEST_GUILESS_MAIN(CZipArchiveTest)
#include "tst_zipArchive.moc"
