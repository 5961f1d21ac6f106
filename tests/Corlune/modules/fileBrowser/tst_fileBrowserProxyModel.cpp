// The browser's sorting proxy: each order with its ties, type ranks, hidden
// JPEG companions, the stored order, and sorting again once per burst of
// changes (never for a new thumbnail).

#include <qovTestSupport.h>

#include <fileBrowser/FileBrowserProxyModel.h>
#include <fileBrowser/FileBrowserTypes.h>

#include <keys/settingsKeys.h>
#include <utilsDll/settings/settings.h>

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

using namespace FileBrowser;

namespace {

struct Row
{
    const char* name;
    int format;
    qint64 shot; // seconds
    qint64 modified;
    bool hiddenCompanion = false;
};

void fill(QStandardItemModel& model, const QList<Row>& rows)
{
    for (const Row& row : rows) {
        auto* item = new QStandardItem(QString::fromLatin1(row.name));
        item->setData(row.format, FileFormatRole);
        item->setData(QDateTime::fromSecsSinceEpoch(row.shot), ShootDateRole);
        item->setData(QDateTime::fromSecsSinceEpoch(row.modified), ModificationDateRole);
        item->setData(row.hiddenCompanion, HiddenCompanionRole);
        model.appendRow(item);
    }
}

QStringList namesOf(const QAbstractItemModel& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.index(row, 0).data().toString());
    return names;
}

const QList<Row> kRows = {
    {"cherry", 1, 300, 10},  // TIFF
    {"apple", 0, 100, 30},   // JPEG
    {"Banana", 2, 200, 20},  // raw
    {"date", 1000, 200, 40}, // raw with JPEG
    {"Elder", -1, 50, 20},   // unknown, ranks as raw
};

} // namespace

class TestFileBrowserProxyModel : public QObject
{
    Q_OBJECT
private slots:
    void init() { QOV_ztnv7::CSettings().setValue(CommonSettingsKeys::kSeparateJpeg, false); }

    void ordersWithTheirTies_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("name ascending (20)") << 20 << QStringList({"apple", "Banana", "cherry", "date", "Elder"});
        QTest::newRow("name descending (36)") << 36 << QStringList({"Elder", "date", "cherry", "Banana", "apple"});
        QTest::newRow("name, no direction (4)") << 4 << QStringList({"Elder", "date", "cherry", "Banana", "apple"});
        // Banana and date share a shoot date: by name, ascending, both ways.
        QTest::newRow("shoot date ascending") << 17 << QStringList({"Elder", "apple", "Banana", "date", "cherry"});
        QTest::newRow("shoot date descending") << 33 << QStringList({"cherry", "Banana", "date", "apple", "Elder"});
        QTest::newRow("both dates: shoot date wins")
            << 19 << QStringList({"Elder", "apple", "Banana", "date", "cherry"});
        QTest::newRow("modified ascending") << 18 << QStringList({"cherry", "Banana", "Elder", "apple", "date"});
        // Raw and unknown share a rank but are different codes: kept in
        // source order between themselves.
        QTest::newRow("type ascending") << 24 << QStringList({"apple", "Banana", "Elder", "date", "cherry"});
        QTest::newRow("type descending") << 40 << QStringList({"cherry", "date", "Banana", "Elder", "apple"});
    }
    void ordersWithTheirTies()
    {
        QFETCH(int, order);
        QStandardItemModel source;
        fill(source, kRows);
        CFileBrowserProxyModel proxy;
        proxy.setSortOrder(order);
        proxy.setSourceModel(&source);
        proxy.sort(0, Qt::AscendingOrder);
        QTEST(namesOf(proxy), "names");
    }

    void typeRanks_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("rank");
        QTest::newRow("JPEG") << 0 << 0;
        QTest::newRow("raw") << 2 << 1;
        QTest::newRow("DNG") << 3 << 1;
        QTest::newRow("unknown") << -1 << 1;
        QTest::newRow("raw with JPEG") << 1000 << 2;
        QTest::newRow("TIFF") << 1 << 3;
    }
    void typeRanks()
    {
        QFETCH(int, format);
        QTEST(CFileBrowserProxyModel::typeRank(format), "rank");
    }

    void jpegCompanionIsHiddenUnlessSeparated()
    {
        QStandardItemModel source;
        fill(source, {{"a", 2, 0, 0}, {"a", 0, 0, 0, true}, {"b", 0, 0, 0, false}});
        CFileBrowserProxyModel proxy;
        proxy.setSourceModel(&source);
        QCOMPARE(proxy.rowCount(), 2);
        QOV_ztnv7::CSettings().setValue(CommonSettingsKeys::kSeparateJpeg, true);
        proxy.invalidate();
        QCOMPARE(proxy.rowCount(), 3);
    }

    void changesAreSortedOnceForABurst()
    {
        QStandardItemModel source;
        fill(source, kRows);
        CFileBrowserProxyModel proxy;
        proxy.setSortOrder(20); // names, ascending
        proxy.setSourceModel(&source);
        proxy.sort(0, Qt::AscendingOrder);
        QSignalSpy sorted(&proxy, &QAbstractItemModel::layoutChanged);

        // A thousand new thumbnails: nothing the rows are ordered by.
        for (int i = 0; i < 1000; ++i)
            source.item(i % source.rowCount())->setData(QPixmap(1 + i % 3, 1), Qt::DecorationRole);
        QTest::qWait(3 * CFileBrowserProxyModel::kResortDelayMs);
        QCOMPARE(sorted.size(), 0);

        // Renames in a burst: sorted again once, after the burst.
        source.item(1)->setText("zebra");    // apple
        source.item(0)->setText("aardvark"); // cherry
        source.item(2)->setText("yak");      // Banana
        // Not yet: the rows keep their places until the burst is over.
        QCOMPARE(namesOf(proxy), (QStringList{"zebra", "yak", "aardvark", "date", "Elder"}));
        QTRY_COMPARE(namesOf(proxy), (QStringList{"aardvark", "date", "Elder", "yak", "zebra"}));
        QTest::qWait(2 * CFileBrowserProxyModel::kResortDelayMs);
        QCOMPARE(sorted.size(), 1);

        // A hidden companion's change reaches the filter the same way.
        source.item(3)->setData(true, HiddenCompanionRole);
        source.item(3)->setData(int(JpegFormat), FileFormatRole);
        QTRY_COMPARE(proxy.rowCount(), int(kRows.size()) - 1);
    }

    void orderIsStoredAndAnnounced()
    {
        CFileBrowserProxyModel proxy;
        QSignalSpy changed(&proxy, &CFileBrowserProxyModel::sortOrderChanged);
        proxy.setSortOrder(proxy.sortOrder());
        QVERIFY(changed.isEmpty());
        const int other = proxy.sortOrder() == 40 ? 24 : 40;
        proxy.setSortOrder(other);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(CFileBrowserProxyModel().sortOrder(), other);
    }
};

QOV_TEST_MAIN(TestFileBrowserProxyModel)
#include "tst_fileBrowserProxyModel.moc"
