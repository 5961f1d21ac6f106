// The folder tree's scanner on a temporary tree: what it sends for a folder,
// in which batches, and that it sends nothing once its node is gone.

#include <dirView/models/FolderScanner.h>
#include <logCapture.h>
#include <qovTestSupport.h>

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// What one scan sent, in order: "batch <n>" per batch, then "finished <0|1>".
struct SScanRecord
{
    // The tests compare this list whole, so a missing, extra or reordered signal shows up as a
    // difference.
    QStringList events;
    QStringList folders;
};

// Runs one scan on the calling thread and returns what it sent. The handlers write into a local
// record by reference, so the signals have to arrive before the return; the direct connections see
// to that. The node parameter refers to the caller's pointer, which keeps the node alive for the
// whole scan.
SScanRecord scan(const std::shared_ptr<SFolderNode>& node, std::shared_ptr<std::atomic_bool> stop = nullptr)
{
    SScanRecord record;
    auto* scanner = new CFolderScanner(node, std::move(stop));
    QObject::connect(
        scanner, &CFolderScanner::batchFound, scanner,
        [&](const SFolderBatch& batch) {
            record.events << "batch " + QString::number(batch.folders.size());
            // On a mismatch QVERIFY returns from this lambda only: the scan goes on, and the names
            // of this batch are missing from the record.
            QVERIFY(batch.node.lock() == node);
            for (const QFileInfo& info : batch.folders)
                record.folders << info.fileName();
        },
        Qt::DirectConnection);
    QObject::connect(
        scanner, &CFolderScanner::finished, scanner,
        [&](const std::weak_ptr<SFolderNode>&, bool foundAny) {
            record.events << QStringLiteral("finished %1").arg(foundAny ? 1 : 0);
        },
        Qt::DirectConnection);
    scanner->run(); // on this thread: the signals arrive at once
    // No event loop turns between two scans, so pending deferred deletions are delivered here by
    // naming their event type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return record;
}

// Builds a node without a parent, whose name is the full path to scan. The returned pointer has to
// be its only owner: removedNodeIsNeverTouched ends the node's life by resetting it.
std::shared_ptr<SFolderNode> volumeNode(const QString& path)
{
    auto node = std::make_shared<SFolderNode>();
    node->self = node;
    node->kind = SFolderNode::EKind::SystemVolume;
    node->name = path;
    return node;
}

// Numbers are padded to three digits, so 250 folders are f000 to f249 and sort alike by text and
// by number. A count of 0 makes nothing and succeeds.
bool makeFolders(const QString& root, const QString& prefix, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!QDir(root).mkpath(QStringLiteral("%1%2").arg(prefix).arg(i, 3, 10, QChar('0'))))
            return false;
    }
    return true;
}

bool makeFiles(const QString& root, int count)
{
    // Opening for writing is enough to create an empty file, and the QFile closes it when it goes
    // out of scope.
    for (int i = 0; i < count; ++i) {
        QFile file(QStringLiteral("%1/file%2.jpg").arg(root).arg(i));
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

} // namespace

class CFolderScannerTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_log.start(); }
    void sendsWhatTheFolderHolds_data();
    void sendsWhatTheFolderHolds();
    void foldersArriveOnceEach();
    void linkedFoldersShowLoopsDoNot_data();
    void linkedFoldersShowLoopsDoNot();
    void rootListsNoSystemFolders();
    void removedNodeIsNeverTouched();
    void stoppedScanSendsNothing();

private:
    // One capture serves all the tests, so it also holds lines of earlier scans. A test that
    // counts lines first has to read away the old ones.
    QovTest::CLogCapture m_log{QStringLiteral("tst_folderScanner")};
};

void CFolderScannerTest::sendsWhatTheFolderHolds_data()
{
    QTest::addColumn<int>("folders");
    QTest::addColumn<int>("files");
    QTest::addColumn<QStringList>("events");

    // The counts sit around the batch size of 100: 250 gives two full batches and a rest of 50,
    // while exactly 100 must not be followed by an empty batch.
    QTest::newRow("250 folders") << 250 << 0 << QStringList{"batch 100", "batch 100", "batch 50", "finished 1"};
    QTest::newRow("exactly one batch") << 100 << 0 << QStringList{"batch 100", "finished 1"};
    QTest::newRow("one past a batch") << 101 << 0 << QStringList{"batch 100", "batch 1", "finished 1"};
    // Only folders fill a batch. If the 150 files counted too, the 5 folders could be spread over
    // more than one batch.
    QTest::newRow("files around 5 folders") << 5 << 150 << QStringList{"batch 5", "finished 1"};
    QTest::newRow("files only") << 0 << 20 << QStringList{"finished 0"};
    QTest::newRow("empty") << 0 << 0 << QStringList{"finished 0"};
}

void CFolderScannerTest::sendsWhatTheFolderHolds()
{
    QFETCH(int, folders);
    QFETCH(int, files);
    QFETCH(QStringList, events);
    // Each row scans a folder of this name, and its exact counts hold only if the folder starts
    // out empty.
    const QString root = QovTest::scratchFolder("scan");
    QVERIFY(makeFolders(root, "f", folders));
    QVERIFY(makeFiles(root, files));

    QCOMPARE(scan(volumeNode(root)).events, events);
}

void CFolderScannerTest::foldersArriveOnceEach()
{
    const QString root = QovTest::scratchFolder("scan");
    QVERIFY(makeFolders(root, "f", 250));

    QStringList found = scan(volumeNode(root)).folders;

    // The order within a scan is not part of what is tested, so both sides are compared sorted.
    found.sort();
    QStringList expected = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Checked first so that two empty lists cannot pass as equal. A folder sent twice would then
    // make the found list longer than 250.
    QCOMPARE(expected.size(), 250);
    QCOMPARE(found, expected);
}

// Under a scratch folder:
//   root/Photos, root/.cache, root/file.jpg
//   root/linkToElsewhere -> elsewhere   root/linkToPhotos -> root/Photos
//   root/self -> root   root/broken -> root/nothere   root/linkToFile -> root/file.jpg
//   root/Photos/up -> root   elsewhere/Trip   elsewhere/back -> root
void CFolderScannerTest::linkedFoldersShowLoopsDoNot_data()
{
    QTest::addColumn<QString>("folder"); // scanned, below the scratch root ("@" is elsewhere)
    QTest::addColumn<QStringList>("folders");

    // The folder .cache is left out of the expected names because it is hidden. The names stand in
    // case-insensitive order, as the test sorts what it found.
    QTest::newRow("links to folders, not to itself, a file or nothing")
        << "" << QStringList{"linkToElsewhere", "linkToPhotos", "Photos"};
    QTest::newRow("a link to the folder above") << "/Photos" << QStringList{};
    // The scanned path is root/linkToPhotos, and "up" in it points to root, which lies above that
    // path as well.
    QTest::newRow("the same link seen through a link") << "/linkToPhotos" << QStringList{};
    // This row and the next scan the same folder by two paths. Reached through
    // root/linkToElsewhere, "back" leads to a folder above and is dropped; reached by its own
    // path, root is not above it and "back" is listed.
    QTest::newRow("a link back up behind a link") << "/linkToElsewhere" << QStringList{"Trip"};
    QTest::newRow("the same link where it lies") << "@" << QStringList{"back", "Trip"};
}

void CFolderScannerTest::linkedFoldersShowLoopsDoNot()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, folders);
    const QString root = QovTest::scratchFolder("scan");
    const QString elsewhere = QovTest::scratchFolder("scanElsewhere");
    QVERIFY(QDir(root).mkpath("Photos"));
    QVERIFY(QDir(root).mkpath(".cache"));
    QVERIFY(QDir(elsewhere).mkpath("Trip"));
    QVERIFY(QFile(root + "/file.jpg").open(QIODevice::WriteOnly));
    QVERIFY(QFile::link(elsewhere, root + "/linkToElsewhere"));
    QVERIFY(QFile::link(root + "/Photos", root + "/linkToPhotos"));
    QVERIFY(QFile::link(root, root + "/self"));
    // A symbolic link can be made without its target existing, which gives the broken link.
    QVERIFY(QFile::link(root + "/nothere", root + "/broken"));
    QVERIFY(QFile::link(root + "/file.jpg", root + "/linkToFile"));
    QVERIFY(QFile::link(root, root + "/Photos/up"));
    QVERIFY(QFile::link(root, elsewhere + "/back"));

    SScanRecord record = scan(volumeNode(folder == "@" ? elsewhere : root + folder));

    // A case-sensitive sort would put "Photos" before "linkToPhotos" and no longer match the rows.
    record.folders.sort(Qt::CaseInsensitive);
    QCOMPARE(record.folders, folders);
    const QString batch = QStringLiteral("batch %1").arg(folders.size());
    // The parentheses around the second list keep its comma from splitting the macro's arguments.
    QCOMPARE(record.events, folders.isEmpty() ? QStringList{"finished 0"} : (QStringList{batch, "finished 1"}));
    // The test itself: a link is a folder, a loop a link that leads up.
    QVERIFY(CFolderScanner::leadsBackUp(QFileInfo(root + "/Photos/up"), root + "/linkToPhotos"));
    QVERIFY(!CFolderScanner::leadsBackUp(QFileInfo(elsewhere + "/back"), elsewhere));
    QVERIFY(!CFolderScanner::leadsBackUp(QFileInfo(root + "/Photos"), root));
}

// Reads the real root of the machine running the test, and so expects it to have /usr and /tmp.
void CFolderScannerTest::rootListsNoSystemFolders()
{
    // The kernel's and the session's folders hold no pictures: the tree's
    // root lists the others only.
    const QStringList found = scan(volumeNode(QStringLiteral("/"))).folders;
    for (const char* system : {"proc", "sys", "dev", "run"})
        QVERIFY2(!found.contains(QLatin1String(system)), system);
    // Without this check an empty listing would pass the loop above.
    QVERIFY2(found.contains(QStringLiteral("usr")) && found.contains(QStringLiteral("tmp")),
             qPrintable(found.join(QLatin1Char(' '))));
}

void CFolderScannerTest::removedNodeIsNeverTouched()
{
    const QString root = QovTest::scratchFolder("scan");
    QVERIFY(makeFolders(root, "f", 250));

    // Gone before the scan ran: nothing at all.
    std::shared_ptr<SFolderNode> node = volumeNode(root);
    // Set up by hand instead of through scan(), whose caller would have to keep the node alive
    // while it runs.
    auto* early = new CFolderScanner(node, nullptr);
    int earlySignals = 0;
    connect(
        early, &CFolderScanner::batchFound, early, [&] { ++earlySignals; }, Qt::DirectConnection);
    connect(
        early, &CFolderScanner::finished, early, [&] { ++earlySignals; }, Qt::DirectConnection);
    // Drops the last owner, so the scanner can find out only from its own reference that the node
    // is gone.
    node.reset();
    early->run();
    QCOMPARE(earlySignals, 0);

    // Gone while the first batch is handed over: no second batch, no end.
    node = volumeNode(root);
    auto* late = new CFolderScanner(node, nullptr);
    QStringList events;
    connect(
        late, &CFolderScanner::batchFound, late,
        [&](const SFolderBatch& batch) {
            events << "batch " + QString::number(batch.folders.size());
            // The direct connection makes this happen inside the scan, between the first batch and
            // the second.
            node.reset();
        },
        Qt::DirectConnection);
    connect(
        late, &CFolderScanner::finished, late, [&] { events << "finished"; }, Qt::DirectConnection);
    late->run();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // With the node alive, 250 folders would go on with "batch 100", "batch 50" and "finished 1".
    QCOMPARE(events, QStringList{"batch 100"});
}

void CFolderScannerTest::stoppedScanSendsNothing()
{
    const QString root = QovTest::scratchFolder("scan");
    QVERIFY(makeFolders(root, "f", 20));
    const std::shared_ptr<SFolderNode> node = volumeNode(root);

    // Reads away the lines of earlier tests, so that the count below covers this scan only.
    m_log.newLines();
    // The flag is already set when the scan starts, and not even the finished signal may come.
    QCOMPARE(scan(node, std::make_shared<std::atomic_bool>(true)).events, QStringList{});
    // Said once, as a warning; a scan that runs to its end says nothing.
    const QStringList said = m_log.newLines().filter(QStringLiteral("CFolderScanner::shouldStop: Scanning interrupted"));
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.at(0).contains(QStringLiteral(" WARN ")), qPrintable(said.at(0)));
    // The same node and folder with the flag unset give a full scan, which shows that the flag
    // alone made the difference.
    QCOMPARE(scan(node, std::make_shared<std::atomic_bool>(false)).events, (QStringList{"batch 20", "finished 1"}));
    QCOMPARE(m_log.countNew(QStringLiteral("Scanning interrupted")), 0);
}

QOV_TEST_GUILESS_MAIN(CFolderScannerTest)
#include "tst_folderScanner.moc"
