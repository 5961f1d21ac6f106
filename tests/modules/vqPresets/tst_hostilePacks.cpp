#include <handMadeZip.h>
#include <processUsage.h>
#include <qovTestSupport.h>

#include "presetTestFiles.h"

#include <vqPresets/presetPack.h>
#include <vqPresets/presetPackManager.h>

#include <storageLocation/storageLocation.h>

#include <QDir>
#include <QFile>

using namespace PresetTestFiles;
using Entries = QList<QovTest::CHandEntry>;

namespace {

// What installing one pack may cost at most: the pack itself and its
// extracted presets, never what a hostile entry unpacks to.
constexpr quint64 kBytesWrittenBound = quint64(32) << 20;
#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps freed blocks in a quarantine of up to 256 MiB and
// pads every block with red zones (small blocks double), so the process's
// peak grows by up to that much more than the program's own use: 20,000
// presets measured 490-555 MiB there against 108 MiB without it.
constexpr quint64 kMemoryGrowthBound = (quint64(256) << 20) * 3;
#else
constexpr quint64 kMemoryGrowthBound = quint64(256) << 20;
#endif
// Large enough that holding it once (to disk or memory) passes both bounds.
constexpr quint64 kBombSize = kMemoryGrowthBound + (quint64(64) << 20);

QovTest::CHandEntry preset(const QString& id)
{
    return QovTest::deflatedEntry(
        id.toUtf8() + ".preset",
        presetXml(id, QStringLiteral("Preset ") + id, 6, param(QStringLiteral("Exposure"), QStringLiteral("0.5"))));
}

QovTest::CHandEntry info(const QString& packId)
{
    return QovTest::deflatedEntry("Info.xml", infoXml(packId));
}

} // namespace

class TestHostilePacks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void hostilePacks_data();
    void hostilePacks();

private:
    static Entries packEntries(const QString& pack);

    QString m_home;
    QString m_storage;
    QString m_userPack;
    QByteArray m_userPackBytes;
};

void TestHostilePacks::initTestCase()
{
    m_home = QDir::homePath();
    // The pack reader's temporary folders land below HOME, where the test
    // sees everything left behind.
    QDir().mkpath(m_home + QStringLiteral("/tmp"));
    qputenv("TMPDIR", QFile::encodeName(m_home + QStringLiteral("/tmp")));
    QOV_ztnv7::CStorageLocation::setDataDirectory(m_home + QStringLiteral("/data"));
    m_storage = QOV_ztnv7::CStorageLocation::packUserStoragePath();
    m_userPack = QStringLiteral("Mine.presetpack");
    m_userPackBytes = QovTest::handMadeZip([] {
        Entries entries{info(QStringLiteral("mine")), preset(QStringLiteral("mine1"))};
        for (QovTest::CHandEntry& entry : entries)
            entry.password = PresetPack::password().toUtf8();
        return entries;
    }());
}

void TestHostilePacks::init()
{
    // The user's own installed pack, the same before every case.
    QDir(m_storage).removeRecursively();
    QVERIFY(QovTest::writeFile(m_storage + m_userPack, m_userPackBytes));
}

void TestHostilePacks::hostilePacks_data()
{
    // The packs are made in the test itself, one at a time, so the memory
    // that making one takes is not counted against another.
    QTest::addColumn<QString>("pack");
    QTest::addColumn<bool>("encrypted");
    // Presets the pack installs; 0: it is refused.
    QTest::addColumn<int>("installed");

    QTest::newRow("empty entry name") << "empty name" << true << 0;
    QTest::newRow("huge entry") << "huge" << true << 0;
    QTest::newRow("size that lies") << "liar" << false << 0;
    QTest::newRow("encrypted bomb") << "liar" << true << 0;
    QTest::newRow("fails half-way") << "damaged" << true << 0;
    QTest::newRow("more entries than a pack holds") << "crowd" << false << 0;
    QTest::newRow("20,000 presets") << "many" << true << 20000;
}

Entries TestHostilePacks::packEntries(const QString& pack)
{
    if (pack == QLatin1String("empty name"))
        return {info(QStringLiteral("e")), QovTest::storedEntry("", "x")};
    if (pack == QLatin1String("huge"))
        return {info(QStringLiteral("h")), preset(QStringLiteral("h1")), QovTest::zeroBomb("big.preset", kBombSize)};
    if (pack == QLatin1String("liar")) {
        QovTest::CHandEntry liar = QovTest::zeroBomb("liar.preset", kBombSize);
        liar.declaredSize = 100;
        return {info(QStringLiteral("l")), preset(QStringLiteral("l1")), liar};
    }
    if (pack == QLatin1String("damaged")) {
        QovTest::CHandEntry damaged = preset(QStringLiteral("f2"));
        damaged.wrongCrc = true;
        return {info(QStringLiteral("f")), preset(QStringLiteral("f1")), damaged, preset(QStringLiteral("f3"))};
    }
    Entries entries{info(pack)};
    if (pack == QLatin1String("crowd")) {
        for (quint64 i = 0; i < PresetPack::extractLimits().maxEntries; ++i)
            entries << QovTest::storedEntry(QByteArray::number(i) + ".txt", "x");
    } else {
        for (int i = 0; i < 20000; ++i)
            entries << preset(QStringLiteral("m%1").arg(i));
    }
    return entries;
}

void TestHostilePacks::hostilePacks()
{
    // A hostile or damaged pack never crashes the import, stays within
    // bounded memory and disk, and leaves nothing installed and nothing
    // behind, while the user's installed pack stays as it was; a large honest
    // pack installs whole.
    QFETCH(QString, pack);
    QFETCH(bool, encrypted);
    QFETCH(int, installed);
    Entries entries = packEntries(pack);
    if (encrypted) {
        for (QovTest::CHandEntry& entry : entries)
            entry.password = PresetPack::password().toUtf8();
    }
    const QString source = QovTest::scratchFolder(QStringLiteral("sources")) + QStringLiteral("/Hostile.presetpack");
    QVERIFY(QovTest::writeFile(source, QovTest::handMadeZip(entries)));
    entries.clear();

    PresetPackManager manager;
    QCOMPARE(manager.loadPresetPacks(nullptr), QStringList());
    const quint64 writtenBefore = QovTest::bytesWrittenSoFar();
    const quint64 memoryBefore = QovTest::peakResidentBytes();

    const PresetImportResult result = manager.installPack(source, nullptr);

    const quint64 written = QovTest::bytesWrittenSoFar() - writtenBefore;
    const quint64 memoryGrowth = QovTest::peakResidentBytes() - memoryBefore;
    qInfo("written %llu bytes, peak memory grew by %llu bytes", written, memoryGrowth);
    QVERIFY2(written < kBytesWrittenBound, qPrintable(QString::number(written)));
    QVERIFY2(memoryGrowth < kMemoryGrowthBound, qPrintable(QString::number(memoryGrowth)));

    QStringList stored{m_userPack};
    if (installed > 0) {
        QCOMPARE(result.importedCount, installed);
        QVERIFY(result.failedFiles.isEmpty());
        QVERIFY(manager.containsPreset(QStringLiteral("m%1").arg(installed - 1)));
        stored.prepend(QStringLiteral("Hostile.presetpack"));
    } else {
        QCOMPARE(result.importedCount, 0);
        QCOMPARE(result.failedFiles, QStringList({source}));
        QCOMPARE(manager.packs().size(), 1);
    }
    QCOMPARE(QovTest::filesBelow(m_storage), stored);
    QCOMPARE(QDir(m_storage).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), stored);
    QCOMPARE(QovTest::readFile(m_storage + m_userPack), m_userPackBytes);
    QVERIFY(manager.containsPreset(QStringLiteral("mine1")));
    QCOMPARE(QovTest::filesBelow(m_home + QStringLiteral("/tmp")), QStringList());
}

QOV_TEST_GUILESS_MAIN(TestHostilePacks)
#include "tst_hostilePacks.moc"
