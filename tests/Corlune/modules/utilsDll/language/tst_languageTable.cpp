/*
 * Checks CLanguageTable, the item model of text cells that holds one row per language, without any
 * translation files. Rows go in through setRows() as a whole and are read back both by index, as a
 * view would, and by plain row and column through text().
 */
#include <qovTestSupport.h>

#include <utilsDll/language/languageTable.h>

#include <QSignalSpy>
#include <QTest>

using namespace QOV_ztnv7;

class CLanguageTableTest : public QObject
{
    Q_OBJECT
private slots:
    // An unfilled table has no columns; filled, every cell reads back through the item model's view of it.
    void filledRowsReadBack()
    {
        CLanguageTable table;
        QCOMPARE(table.columnCount(), 0);
        QVERIFY(!table.isFilled());
        // The spy is attached before the rows go in. One reset for the whole list tells views to
        // drop their old indexes once.
        QSignalSpy reset(&table, &QAbstractItemModel::modelReset);
        const QList<QStringList> rows{{"Deutsch", "1031", ":/translations/qov_de.qm", "de"},
                                      {"English", "1033", ":/translations/qov_en.qm", "en"}};
        QVERIFY(table.setRows(rows));
        QCOMPARE(reset.count(), 1);
        QVERIFY(table.isFilled());
        QCOMPARE(table.rowCount(), 2);
        QCOMPARE(table.columnCount(), CLanguageTable::kColumnCount);
        for (int row = 0; row < rows.size(); ++row) {
            for (int column = 0; column < CLanguageTable::kColumnCount; ++column) {
                const QModelIndex index = table.index(row, column);
                QCOMPARE(table.data(index).toString(), rows[row][column]);
                QCOMPARE(table.data(index, Qt::EditRole).toString(), rows[row][column]);
                QCOMPARE(table.text(row, column), rows[row][column]);
                QCOMPARE(table.flags(index), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            }
        }
        // Only text roles carry a value; any view asking for an icon has to get an invalid
        // QVariant.
        QVERIFY(!table.data(table.index(0, 0), Qt::DecorationRole).isValid());
        // A table of rows has no children.
        QCOMPARE(table.rowCount(table.index(0, 0)), 0);
        QCOMPARE(table.columnCount(table.index(0, 0)), 0);
    }

    // Cells outside the table read empty; a row with the wrong count of cells is refused and changes nothing.
    void badCellsAndRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("row before") << -1 << 0;
        // The table gets a single row, number 0, so 1 is the first row past the end. In the same
        // way kColumnCount is the first column past the end.
        QTest::newRow("row after") << 1 << 0;
        QTest::newRow("column before") << 0 << -1;
        QTest::newRow("column after") << 0 << CLanguageTable::kColumnCount;
    }
    void badCellsAndRows()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        CLanguageTable table;
        QVERIFY(table.setRows({{"English", "1033", ":/translations/qov_en.qm", "en"}}));
        // text() takes bare numbers with no index in between, so it has to cope with bad ones
        // itself, -1 included.
        QCOMPARE(table.text(row, column), QString());
        QVERIFY(!table.data(table.index(row, column)).isValid());
        QCOMPARE(table.flags(table.index(row, column)), Qt::NoItemFlags);

        // The first row is well formed and only the second, with two cells, is wrong. The whole
        // list must be refused: storing row by row until the bad one would leave "Deutsch" where
        // "English" is expected.
        QVERIFY(!table.setRows({{"Deutsch", "1031", ":/translations/qov_de.qm", "de"}, {"Deutsch", "1031"}}));
        QCOMPARE(table.rowCount(), 1);
        QCOMPARE(table.text(0, 0), QStringLiteral("English"));
    }
};

QOV_TEST_GUILESS_MAIN(CLanguageTableTest)
#include "tst_languageTable.moc"
