/*
 * Exercises the mask list model by itself, with no view: the ids it hands out, the limit of 100
 * masks, duplicating, restoring from a map, strokes on inverted masks and the signals of setData.
 * Each test builds its own model on the stack, fills it through createNewItem and reads it back
 * through items(), data() or signal spies, so no state passes from one test to the next. Rows
 * count from 0 and ids from 1, so row 9 of a freshly filled list holds id 10.
 */
#include <qovTestSupport.h>

#include <luminosityMask/LuminosityModel.h>

#include <QSignalSpy>
#include <QtTest>

namespace {

// Keeps the row order, so a comparison with the result checks the order of the masks as well as
// their ids.
QList<int> ids(const LuminosityModel& model)
{
    QList<int> result;
    for (const LuminosityMaskItem& item : model.items())
        result.append(item.id);
    return result;
}

// Drops the index that createNewItem returns: a count above 100 would leave the model at 100 masks
// without a failure here.
void fill(LuminosityModel& model, int count)
{
    for (int i = 0; i < count; ++i)
        model.createNewItem();
}

} // namespace

class CMaskListTest : public QObject
{
    Q_OBJECT

private slots:
    void idsAfterDeleting_data();
    void idsAfterDeleting();
    void limitBlocksCreateAndDuplicate();
    void limitAfterResetCountsTheMasks_data();
    void limitAfterResetCountsTheMasks();
    void duplicateOfInactiveMaskIsActiveAtTheEnd();
    void fromMapOrdersIdsNumerically();
    void strokeOnInvertedMaskFlips_data();
    void strokeOnInvertedMaskFlips();
    void setDataSignals_data();
    void setDataSignals();
    void resetKeepsTheId();
};

void CMaskListTest::idsAfterDeleting_data()
{
    QTest::addColumn<int>("deletedRow");
    QTest::addColumn<QList<int>>("after");
    // Row 2 holds id 3. With it gone the highest id left is 2, so the next mask gets 3 again.
    QTest::newRow("last deleted: its id comes back") << 2 << QList<int>{1, 2, 3};
    // Row 1 holds id 2. Id 3 is still there, so the next one is 4 and the gap at 2 stays open.
    QTest::newRow("middle deleted: a new id") << 1 << QList<int>{1, 3, 4};
}

void CMaskListTest::idsAfterDeleting()
{
    QFETCH(int, deletedRow);
    QFETCH(QList<int>, after);
    LuminosityModel model;
    fill(model, 3);
    QCOMPARE(ids(model), (QList<int>{1, 2, 3}));
    model.removeItem(model.index(deletedRow, 0));
    model.createNewItem();
    QCOMPARE(ids(model), after);
}

void CMaskListTest::limitBlocksCreateAndDuplicate()
{
    LuminosityModel model;
    // Attached before the list is filled: last() needs at least one recorded signal.
    QSignalSpy limit(&model, &LuminosityModel::maskLimitReached);
    fill(model, 99);
    QCOMPARE(limit.last().at(0).toBool(), false);
    // The 100th mask is still accepted and turns the signal to true; the 101st, created or
    // duplicated, gives an invalid index and leaves the row count alone.
    QVERIFY(model.createNewItem().isValid());
    QCOMPARE(limit.last().at(0).toBool(), true);
    QVERIFY(!model.createNewItem().isValid());
    QVERIFY(!model.duplicateItem(0).isValid());
    QCOMPARE(model.rowCount(), 100);
    // Going from 100 to 99 has to emit false, or whoever follows the signal would go on refusing
    // new masks.
    model.removeItem(model.index(5, 0));
    QCOMPARE(limit.last().at(0).toBool(), false);
}

void CMaskListTest::limitAfterResetCountsTheMasks_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("reached");
    QTest::newRow("99 restored") << 99 << false;
    QTest::newRow("100 restored") << 100 << true;
}

void CMaskListTest::limitAfterResetCountsTheMasks()
{
    // An undo restores the list through a reset: Add stays disabled at 100.
    QFETCH(int, count);
    QFETCH(bool, reached);
    LuminosityModel source;
    fill(source, count);
    LuminosityModel model;
    QSignalSpy limit(&model, &LuminosityModel::maskLimitReached);
    model.fromMap(source.toMap());
    // One signal for the whole restore, not one for each mask.
    QCOMPARE(limit.size(), 1);
    QCOMPARE(limit.last().at(0).toBool(), reached);
    QSignalSpy cleaned(&model, &LuminosityModel::modelCleaned);
    model.clear();
    // In the row with 100 masks the last value was true, so false here shows that clear() reported
    // the limit again.
    QCOMPARE(limit.last().at(0).toBool(), false);
    QCOMPARE(cleaned.size(), 1);
}

void CMaskListTest::duplicateOfInactiveMaskIsActiveAtTheEnd()
{
    LuminosityModel model;
    fill(model, 3);
    // Moves the source away from its defaults, so that a copy made of default values would not
    // pass.
    model.setData(0, false, LuminosityModel::MaskActiveRole);
    model.setData(0, 35.f, LuminosityModel::MaskShadowsRole);
    BrushStroke stroke;
    stroke.points = {{0.1, 0.2}};
    model.addStroke(0, stroke);
    const QModelIndex copy = model.duplicateItem(0);
    QCOMPARE(copy.row(), 3);
    // Taken from the source after duplicating: the copy may differ from it in two fields only, the
    // active flag, which is switched on, and the id, which follows 1, 2 and 3.
    LuminosityMaskItem expected = model.items().at(0);
    expected.active = true;
    expected.id = 4;
    QVERIFY(model.items().at(3) == expected);
}

void CMaskListTest::fromMapOrdersIdsNumerically()
{
    LuminosityModel source;
    // Two-digit ids are the point: a QVariantMap sorts its keys as text, so reading it in key
    // order would give 1, 10, 11, 12, 2 and so on.
    fill(source, 12);
    source.setData(9, 0.25f, LuminosityModel::MaskOpacityRole); // id 10
    QVariantMap map = source.toMap();
    // A key that is no number must be passed over without adding a mask.
    map.insert(QStringLiteral("not an id"), QVariantMap());
    LuminosityModel model;
    model.fromMap(map);
    QCOMPARE(ids(model), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // The opacity was set on id 10, so finding it in row 9 shows that the values moved together
    // with their ids.
    QCOMPARE(model.data(9, LuminosityModel::MaskOpacityRole).toFloat(), 0.25f);
    model.createNewItem();
    QCOMPARE(ids(model).last(), 13);
}

void CMaskListTest::strokeOnInvertedMaskFlips_data()
{
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<int>("painted");
    QTest::addColumn<int>("stored");
    QTest::newRow("plain mask, add") << false << int(Add) << int(Add);
    QTest::newRow("inverted mask, add") << true << int(Add) << int(Erase);
    QTest::newRow("inverted mask, erase") << true << int(Erase) << int(Add);
}

void CMaskListTest::strokeOnInvertedMaskFlips()
{
    QFETCH(bool, inverted);
    QFETCH(int, painted);
    QFETCH(int, stored);
    LuminosityModel model;
    fill(model, 1);
    model.setData(0, inverted, LuminosityModel::MaskInvertedRole);
    // Created after the inversion was set, so that change is not counted.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    BrushStroke stroke;
    stroke.type = BrushType(painted);
    model.addStroke(0, stroke);
    model.addStroke(4, stroke); // no such row
    // Two calls, one signal: the stroke for row 4 of a one-mask list changes nothing.
    QCOMPARE(changed.size(), 1);
    const auto strokes = model.data(0, LuminosityModel::MaskStrokesRole).value<QList<BrushStroke>>();
    QCOMPARE(strokes.size(), 1);
    QCOMPARE(int(strokes.first().type), stored);
}

void CMaskListTest::setDataSignals_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("value");
    // Left empty for roles that have no signal of their own and announce a change through
    // dataChanged alone.
    QTest::addColumn<QByteArray>("roleSignal");
    // Every value in this table must differ from what a new mask holds, since setData emits
    // nothing for an unchanged one.
    QTest::newRow("active") << int(LuminosityModel::MaskActiveRole) << QVariant(false) << QByteArray("maskActivated");
    QTest::newRow("inverted") << int(LuminosityModel::MaskInvertedRole) << QVariant(true) << QByteArray("maskInverted");
    QTest::newRow("opacity") << int(LuminosityModel::MaskOpacityRole) << QVariant(0.5f) << QByteArray("opacityChanged");
    QTest::newRow("contrast") << int(LuminosityModel::MaskContrastRole) << QVariant(12)
                              << QByteArray("contrastChanged");
    QTest::newRow("micro-contrast") << int(LuminosityModel::MaskMicroContrastRole) << QVariant(-3)
                                    << QByteArray("microContrastChanged");
    QTest::newRow("range") << int(LuminosityModel::MaskRangeRole) << TrapezoidPoints(0.0, 0.1, 0.2, 0.3).toVariant()
                           << QByteArray();
    QTest::newRow("tint") << int(LuminosityModel::MaskTintRole) << QVariant(7.5f) << QByteArray();
}

void CMaskListTest::setDataSignals()
{
    // A new value: the role's own signal, then dataChanged; the same value
    // again: true, and nothing emitted.
    QFETCH(int, role);
    QFETCH(QVariant, value);
    QFETCH(QByteArray, roleSignal);
    LuminosityModel model;
    fill(model, 2);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // All five signals write to one list, so a signal belonging to another role fails the
    // comparison too.
    QStringList emitted;
    connect(&model, &LuminosityModel::maskActivated, &model, [&] { emitted << "maskActivated"; });
    connect(&model, &LuminosityModel::maskInverted, &model, [&] { emitted << "maskInverted"; });
    connect(&model, &LuminosityModel::opacityChanged, &model, [&] { emitted << "opacityChanged"; });
    connect(&model, &LuminosityModel::contrastChanged, &model, [&] { emitted << "contrastChanged"; });
    connect(&model, &LuminosityModel::microContrastChanged, &model, [&] { emitted << "microContrastChanged"; });
    QVERIFY(model.setData(1, value, role));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
    QCOMPARE(emitted, roleSignal.isEmpty() ? QStringList() : QStringList{QString::fromLatin1(roleSignal)});
    QCOMPARE(model.data(1, role), value);
    QVERIFY(model.setData(1, value, role));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(emitted.size(), roleSignal.isEmpty() ? 0 : 1);
    // The id cannot be written through setData, and row 5 does not exist in a list of two.
    QVERIFY(!model.setData(1, value, LuminosityModel::MaskIdRole));
    QVERIFY(!model.setData(5, value, role));
}

void CMaskListTest::resetKeepsTheId()
{
    LuminosityModel model;
    fill(model, 2);
    model.setData(1, false, LuminosityModel::MaskActiveRole);
    model.setData(1, 40.f, LuminosityModel::MaskExposureRole);
    model.resetItem(model.index(1, 0));
    // A default-constructed item with id 2 is what a reset must leave: the mask is active again
    // and its exposure is back at the default.
    LuminosityMaskItem fresh;
    fresh.id = 2;
    QVERIFY(model.items().at(1) == fresh);
}

QOV_TEST_GUILESS_MAIN(CMaskListTest)
#include "tst_maskList.moc"
