/*
 * Loads frame packs written as Lua tables through CFramePack and checks what it then answers about
 * each frame name. A handwritten pack covers kept and skipped entries, the generated pack covers
 * real data, and a table of broken contents covers refusal. Each test loads into a pack of its
 * own, so none depends on another's order.
 */
#include <qovTestSupport.h>

#include <qovBuildTree.h>

#include <correctionEngine/framePack.h>

#include <QDir>
#include <QFile>

class CFramePackTest : public QObject
{
    Q_OBJECT
private slots:
    void framePackReadsWhichFramesMayLieOutside();
    void generatedFramePackLoads();
    void framePackRefusesBrokenFiles_data();
    void framePackRefusesBrokenFiles();
};

void CFramePackTest::framePackReadsWhichFramesMayLieOutside()
{
    // Entries of a frame pack answer their own outside flag; entries the engine skips, and unknown names, are false.
    const QString path = QDir::homePath() + QStringLiteral("/Frames.lua");
    QVERIFY(QovTest::writeFile(path, R"(-- frames
FramePackVersion = 1
Frames = {
    ["17"] = { name = "Analog Roll", file = "Framing/17.png", slice = { 52, 286, 52, 286 }, edges = "tile",
        canBeOutside = true, mono = false },
    ["21"] = { name = "Corners", file = "Framing/21.png", slice = { 10, 10, 10, 10 }, canBeOutside = false },
    ["30"] = { name = "No image", slice = { 1, 1, 1, 1 }, canBeOutside = true },
    ["31"] = { name = "Short slice", file = "Framing/31.png", slice = { 1, 1 }, canBeOutside = true },
}
)"));
    CFramePack pack;
    QVERIFY(pack.load(path));
    // Four entries are written, but "30" has no file and "31" has two slice numbers instead of
    // four, leaving "17" and "21".
    QCOMPARE(pack.count(), 2);
    QVERIFY(pack.canBeOutside(QStringLiteral("17")));
    QVERIFY(!pack.canBeOutside(QStringLiteral("21")));
    QVERIFY(pack.contains(QStringLiteral("21")));
    QVERIFY(!pack.contains(QStringLiteral("30")));
    // The file sets this flag to true, so false shows that the entry was dropped.
    QVERIFY(!pack.canBeOutside(QStringLiteral("31")));
    QVERIFY(!pack.canBeOutside(QStringLiteral("99")));
    QVERIFY(!frameCanBeOutside(QString()));
}


void CFramePackTest::generatedFramePackLoads()
{
    // The program's own frame pack parses; its photo corners stay over the picture, its film rolls may lie outside.
    CFramePack pack;
    QVERIFY(pack.load(QovBuildTree::qPath(QOV_GENERATED_FRAMES_LUA)));
    QVERIFY(pack.count() >= 30);
    QVERIFY(pack.canBeOutside(QStringLiteral("17")));
    // Unknown names also answer false, so without this line the next check would pass even if "23"
    // were absent.
    QVERIFY(pack.contains(QStringLiteral("23")));
    QVERIFY(!pack.canBeOutside(QStringLiteral("23")));
}


void CFramePackTest::framePackRefusesBrokenFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    // Empty content makes the test write no file at all.
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("code, not data") << QByteArray("Frames = load(\"x\")\n");
    QTest::newRow("no Frames table") << QByteArray("FramePackVersion = 1\n");
    // The text breaks off inside a key, after a complete file and slice; even so, no entry may be
    // counted.
    QTest::newRow("truncated") << QByteArray("Frames = { [\"17\"] = { file = \"a.png\", slice = {1,1,1,1}, canBe");
}


void CFramePackTest::framePackRefusesBrokenFiles()
{
    // A frame pack that is missing or does not parse loads nothing.
    QFETCH(QByteArray, content);
    const QString path = QDir::homePath() + QStringLiteral("/Broken.lua");
    // All rows share this path, so a file left by an earlier row or run would spoil the "missing"
    // case.
    QFile::remove(path);
    if (!content.isEmpty())
        QVERIFY(QovTest::writeFile(path, content));
    CFramePack pack;
    QVERIFY(!pack.load(path));
    QCOMPARE(pack.count(), 0);
}


QOV_TEST_GUILESS_MAIN(CFramePackTest)
#include "tst_framePack.moc"
