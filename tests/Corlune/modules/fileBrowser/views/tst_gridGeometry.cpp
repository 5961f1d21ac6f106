// The thumbnail grid's cell arithmetic: cells between a tenth and a half of
// the available width, grown to spread the leftover width, never 0 px.

#include <fileBrowser/views/gridGeometry.h>
#include <qovTestSupport.h>

#include <QtTest>

// One table drives all the checks: each row gives an available width and a requested cell size,
// then the expected cell side and column count.
class CGridGeometryTest final : public QObject
{
    Q_OBJECT

private slots:
    void cellsFitTheWidth_data();
    void cellsFitTheWidth();
};

void CGridGeometryTest::cellsFitTheWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("columns");
    // 1000 / 150 gives 6 columns, and 1000 / 6 gives a side of 166.
    QTest::newRow("leftover spread over the columns") << 1000 << 150 << 166 << 6;
    QTest::newRow("at most half the width") << 1000 << 600 << 500 << 2;
    QTest::newRow("at least a tenth") << 1000 << 0 << 100 << 10;
    QTest::newRow("fits exactly") << 1000 << 250 << 250 << 4;
    // Half of 9 is 4 in whole numbers, so the request of 50 drops to 4 and 9 / 4 gives 2 columns.
    QTest::newRow("narrower than 10 px") << 9 << 50 << 4 << 2;
    // A tenth of 9 rounds down to 0 and is raised to 1 px.
    QTest::newRow("narrower than 10 px, smallest cell") << 9 << 0 << 1 << 9;
    QTest::newRow("no width") << 0 << 150 << 1 << 0;
}

void CGridGeometryTest::cellsFitTheWidth()
{
    QFETCH(int, width);
    QFETCH(int, requested);
    QFETCH(int, side);
    QFETCH(int, columns);
    QCOMPARE(FileBrowserGrid::fittedVignetteSize(width, requested), side);
    QCOMPARE(FileBrowserGrid::columnsCount(width, requested), columns);
    QVERIFY(FileBrowserGrid::minVignetteSize(width) >= 1);
}

QOV_TEST_GUILESS_MAIN(CGridGeometryTest)
#include "tst_gridGeometry.moc"
